// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor_decode.h"

#include <array>
#include <utility>

#include "controller_names.h"
#include "short_message.h"

namespace {

QString Note(uint8_t key) { return QString::fromStdString(FormatNoteName(key)); }

struct ChannelType {
  MonitorKind kind;
  const char* name;
};
// By the status's high nibble, 0x8 to 0xE.
constexpr std::array<ChannelType, 7> kChannelTypes{{
    {MonitorKind::Note, "Note Off"},
    {MonitorKind::Note, "Note On"},
    {MonitorKind::KeyPressure, "Key Pressure"},
    {MonitorKind::Controller, "Control Change"},
    {MonitorKind::Program, "Program Change"},
    {MonitorKind::ChannelPressure, "Channel Pressure"},
    {MonitorKind::PitchBend, "Pitch Bend"},
}};

// By status - 0xF0.
constexpr std::array<const char*, 16> kSystemTypes{
    "System Exclusive",
    "MTC Quarter Frame",
    "Song Position",
    "Song Select",
    "System (F4)",
    "System (F5)",
    "Tune Request",
    "End of Exclusive",
    "Clock",
    "Tick (F9)",
    "Start",
    "Continue",
    "Stop",
    "System (FD)",
    "Active Sensing",
    "Reset",
};

// In MonitorKind's order, since MonitorKindName indexes by the enum's value. The size comes from
// Count: a name too many fails to compile, but a missing one leaves a null pointer at the end.
constexpr std::array<const char*, int(MonitorKind::Count)> kKindNames{
    "Notes", "Key pressure", "Controllers", "Program changes", "Channel pressure", "Pitch bend", "System",
};

// Expects a channel status, 0x80 to 0xEF, and data bytes already cut to seven bits, as
// DecodeMessage passes them. The mask drops the channel, which is decoded separately.
QString ChannelValues(uint8_t status, uint8_t data1, uint8_t data2) {
  switch (status & 0xF0) {
    case 0x80:
      return QStringLiteral("%1  velocity %2").arg(Note(data1)).arg(data2);
    case 0x90:
      // MIDI lets a note on with velocity 0 stand for a note off. The text says so, while the type
      // stays "Note On", as sent.
      return data2 == 0 ? QStringLiteral("%1  velocity 0 (off)").arg(Note(data1))
                        : QStringLiteral("%1  velocity %2").arg(Note(data1)).arg(data2);
    case 0xA0:
      return QStringLiteral("%1  pressure %2").arg(Note(data1)).arg(data2);
    case 0xB0:
      return QStringLiteral("%1 = %2").arg(ControllerName(data1).trimmed()).arg(data2);
    case 0xC0:
      return QStringLiteral("%1 (program %2)").arg(data1).arg(data1 + 1);
    case 0xD0:
      return QStringLiteral("pressure %1").arg(data1);
    default:  // 0xE0
      // Two seven-bit halves, data2 the upper, with the centre moved to 0: data1 0 and data2 64
      // give 64 * 128 - 8192 = 0. The range is -8192 to 8191.
      return QStringLiteral("%1").arg((int(data2) << 7 | data1) - 8192);
  }
}

QString SystemValues(uint8_t status, uint8_t data1, uint8_t data2) {
  switch (status) {
    case 0xF1:
      return QStringLiteral("%1").arg(data1);
    case 0xF2:
      return QStringLiteral("%1 beats").arg(int(data2) << 7 | data1);
    case 0xF3:
      return QStringLiteral("song %1").arg(data1);
    default:
      return QString();
  }
}

}  // namespace

// The status is the lowest byte, then data1 and data2; the top byte is ignored. So 0x00643C90 is a
// Note On on channel 1, key 60, velocity 100.
DecodedMessage DecodeMessage(uint32_t message) {
  const auto status = uint8_t(message);
  const auto data1 = uint8_t(message >> 8);
  const auto data2 = uint8_t(message >> 16);
  DecodedMessage decoded;
  // Must come before the table lookups: a status below 0x80 would give a negative index into
  // kChannelTypes. The kind stays System and the channel 0, from the defaults.
  if (status < 0x80) {
    decoded.type = QStringLiteral("Data without status");
    decoded.values = QStringLiteral("%1").arg(status);
    return decoded;
  }
  if (status >= 0xF0) {
    decoded.type = QString::fromLatin1(kSystemTypes[status - 0xF0]);
    decoded.values = SystemValues(status, data1, data2);
    return decoded;
  }
  // Here the status is 0x80 to 0xEF, so the index is 0 to 6: 0xB3 gives 11 - 8 = 3, Control
  // Change, on channel 4.
  const ChannelType& type = kChannelTypes[(status >> 4) - 8];
  decoded.kind = type.kind;
  decoded.type = QString::fromLatin1(type.name);
  decoded.channel = (status & 0x0F) + 1;
  decoded.values = ChannelValues(status, data1 & 0x7F, data2 & 0x7F);
  return decoded;
}

QString MonitorKindName(MonitorKind kind) {
  return int(kind) < int(MonitorKind::Count) ? QString::fromLatin1(kKindNames[size_t(kind)]) : QString();
}
