// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_status.h"

#include <QStringList>
#include <array>
#include <string_view>
#include <utility>

#include "midi_engine.h"

namespace {

// The backends' names as musicians know them.
constexpr std::array<std::pair<std::string_view, const char*>, 3> kSystemNames{{
    {"jack", "JACK"},
    {"alsa", "ALSA"},
    {"loopback", "Loopback"},
}};

QString SystemName(const std::string& system) {
  for (const auto& [name, shown] : kSystemNames)
    if (system == name) return QString::fromLatin1(shown);
  return QString::fromStdString(system);
}

QStringList NotConnected(const MidiConnectionState& state) {
  QStringList lines;
  for (const auto* names : {&state.absentOutputs, &state.absentInputs})
    for (const std::string& name : *names)
      lines << QString::fromLatin1(kNotConnectedPrefix) + QString::fromStdString(name);
  return lines;
}

}  // namespace

MidiStatusText DescribeMidiStatus(const MidiConnectionState& state) {
  const QStringList absent = NotConnected(state);
  if (state.system.empty()) return {QStringLiteral("No MIDI system"), QString::fromLatin1(kNoMidiSystemNote)};
  const QString system = SystemName(state.system);
  if (!state.serverRunning)
    return {system + QStringLiteral(": server stopped"),
            (QStringList{QString::fromLatin1(kServerStoppedText)} + absent).join('\n')};
  QString pane = QStringLiteral("%1: %2 out, %3 in").arg(system).arg(state.outputs).arg(state.inputs);
  if (!absent.isEmpty()) pane += QStringLiteral(", %1 absent").arg(absent.size());
  return {pane, absent.isEmpty() ? QStringLiteral("Every saved port is connected.") : absent.join('\n')};
}
