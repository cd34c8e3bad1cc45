// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own sends: voices, volumes, pans, effect program changes and
// the panic sequence. Each message is handed whole to the MIDI system; the
// callback may send to the same ports at the same time.
#include "engine_sends.h"

#include <array>

#include "midi_message.h"
#include "midi_system.h"
#include "midi_traffic.h"
#include "note_follow.h"
#include "port_manager.h"
#include "screen_input.h"

namespace {

using MidiStatus::kController, MidiStatus::kNoteOff, MidiStatus::kNoteOn, MidiStatus::kPitchBend,
    MidiStatus::kProgramChange;
constexpr uint8_t kResetAllControllers = 121, kAllNotesOff = 123;

// OFF (0xFF) suppresses a send; so does any other value that is no data byte.
bool IsDataByte(uint8_t value) { return value <= 0x7F; }

struct Controller {
  uint8_t number;
  uint8_t value;
};
// After the note-offs: pitch bend goes to the centre separately, then
// modulation, sustain and portamento time return to 0.
constexpr std::array<Controller, 3> kPanicTail = {{{1, 0}, {64, 0}, {5, 0}}};

}  // namespace

// A send to a port that is not open is noted all the same, so the monitor
// shows where it went nowhere.
void CEngineSends::SendToPort(int port, uint32_t message) {
  const uint32_t handle = m_ports.OutHandle(port);
  if (handle != 0) m_ports.System().SendShort(handle, message);
  if (port >= 0 && port < kPortIndexes) CTrafficBatch(/*own sends*/).Out(handle, message, uint8_t(port));
}

bool CEngineSends::PlayFromScreen(uint32_t message) {
  if (!ScreenInput().Queue(message)) return false;
  m_ports.System().ScreenInputQueued();
  return true;
}

// Slot sends take the slot's channel as the callback does, so they reach the
// same output as the notes the slot forwards.
void CEngineSends::SendFilterProgram(int filter, uint8_t program) {
  const std::optional<SlotRoute> route = m_writer.RouteOfFilter(filter);
  if (!route || !IsDataByte(program)) return;
  const uint8_t channel = route->channel & 0x0F;
  if (route->port < uint32_t(kPortIndexes))
    SendToPort(int(route->port), PackShortMessage(kProgramChange | channel, program));
}

void CEngineSends::SendFilterController(int filter, uint8_t controller, uint8_t value) {
  const std::optional<SlotRoute> route = m_writer.RouteOfFilter(filter);
  if (!route || !IsDataByte(controller) || !IsDataByte(value)) return;
  const uint8_t channel = route->channel & 0x0F;
  if (route->port < uint32_t(kPortIndexes))
    SendToPort(int(route->port), PackShortMessage(kController | channel, controller, value));
}

void CEngineSends::SendPortProgram(int port, uint8_t channel, uint8_t program) {
  if (channel > 0x0F || !IsDataByte(program)) return;
  SendToPort(port, PackShortMessage(kProgramChange | channel, program));
}

bool CEngineSends::Panic(int port, int channel, bool withNotes) {
  const uint32_t handle = m_ports.OutHandle(port);
  if (handle == 0 || channel < 0 || channel > 0x0F) return false;
  CTrafficBatch traffic;
  const auto send = [&](uint32_t message) {
    m_ports.System().SendShort(handle, message);
    traffic.Out(handle, message, uint8_t(port));
  };
  const auto controlChange = uint8_t(kController | channel);
  send(PackShortMessage(controlChange, kResetAllControllers, 0));
  send(PackShortMessage(controlChange, kAllNotesOff, 0));
  if (!withNotes) return true;
  for (int note = 0; note < 128; ++note) send(PackShortMessage(uint8_t(kNoteOn | channel), uint8_t(note), 0));
  send(PackShortMessage(uint8_t(kPitchBend | channel), 0, 64));
  for (const Controller& c : kPanicTail) send(PackShortMessage(controlChange, c.number, c.value));
  return true;
}

void CEngineSends::PanicAll(std::span<const int32_t, kPanicFlagEntries> withNotes) {
  for (int port = 0; port < kPortIndexes; ++port)
    for (int channel = 0; channel < 16; ++channel)
      if (!Panic(port, channel, withNotes[size_t(port * 16 + channel)] != 0)) break;
  ReleaseFollowedNotes();
}

// After the panic sequence, for synthesizers that ignore "all notes off":
// each note still sounding gets its own note-off where it went, each held
// pedal its release. Then nothing sounds any more.
void CEngineSends::ReleaseFollowedNotes() {
  CNoteFollow* follow = m_writer.MutableNoteFollow();
  if (!follow) return;
  // Each entry is released and emptied in one step: a key pressed while
  // the pass runs keeps its own note-off.
  if (follow->Enabled()) {
    follow->ReleaseHeld(
        [this](int, int, uint16_t target) {
          SendToPort(int(note_follow::PortOf(target)), note_follow::MessageTo(target, kNoteOff, 0));
        },
        [this](int, int, uint16_t target) {
          SendToPort(int(note_follow::PortOf(target)), note_follow::MessageTo(target, kController, 0));
        });
  } else {
    follow->Clear();
  }
}
