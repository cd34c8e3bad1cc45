// SPDX-License-Identifier: GPL-3.0-or-later
// A slot of the ALSA backend's ports, of either direction: what the slot
// table holds for every backend (midi_slots.h), KORU's sequencer port, the
// input's callback, the device's port it is subscribed to, and an output's
// pacing (alsa_sends.h).
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "alsa_pace.h"
#include "midi_slots.h"
#include "midi_system.h"

struct CAlsaSlot : CMidiSlotBase {
  int port = -1;  // KORU's port, created on first use
  std::atomic<bool> started{false};
  MidiInProc callback = nullptr;  // set before the handle is published
  uintptr_t instance = 0;
  snd_seq_addr_t address{};  // UI thread: the device's port when connected
  CAlsaPace pace;            // outputs: under the held sends' lock
  size_t credit = 0;         // sends the receivers take before 'pace' is asked again; the same
};
