// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_status.h"

#include <QStringList>

#include "midi_backends.h"
#include "port_manager.h"

namespace {

// The backend's name as musicians know it.
QString SystemName(const std::string& system) {
  // A system without a known backend is shown under its raw name.
  if (const MidiBackendKind* kind = FindMidiBackend(system))
    return QString::fromLatin1(kind->shown.data(), qsizetype(kind->shown.size()));
  return QString::fromStdString(system);
}

QStringList NotConnected(const MidiConnectionState& state) {
  QStringList lines;
  // Absent outputs are listed before absent inputs, one line for each name.
  for (const auto* names : {&state.absentOutputs, &state.absentInputs})
    for (const std::string& name : *names)
      lines << QString::fromLatin1(kNotConnectedPrefix) + QString::fromStdString(name);
  return lines;
}

}  // namespace

MidiStatusText DescribeMidiStatus(const MidiConnectionState& state) {
  const QStringList absent = NotConnected(state);
  // Without a system there is no server or port count to report, so this test comes first and
  // absent ports are left out.
  if (state.system.empty()) return {QStringLiteral("No MIDI system"), QString::fromLatin1(kNoMidiSystemNote)};
  const QString system = SystemName(state.system);
  // The counts are dropped while the server is stopped; the tool tip gives the reason first, then
  // the absent ports.
  if (!state.serverRunning)
    return {system + QStringLiteral(": server stopped"),
            (QStringList{QString::fromLatin1(kServerStoppedText)} + absent).join('\n')};
  QString pane = QStringLiteral("%1: %2 out, %3 in").arg(system).arg(state.outputs).arg(state.inputs);
  // Two outputs, one input and one absent port on JACK read "JACK: 2 out, 1 in, 1 absent".
  if (!absent.isEmpty()) pane += QStringLiteral(", %1 absent").arg(absent.size());
  return {pane, absent.isEmpty() ? QStringLiteral("Every saved port is connected.") : absent.join('\n')};
}
