// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_keys.h"

#include <algorithm>

#include "engine_sends.h"
#include "midi_message.h"

namespace {
constexpr uint8_t kReleaseVelocity = 64;
}  // namespace

void CScreenKeys::Press(int key, int velocity, int channel) {
  Release();
  if (key < 0 || key > 127) return;
  m_key = key;
  m_channel = channel & 0x0F;
  m_sends.PlayFromScreen(PackShortMessage(uint8_t(MidiStatus::kNoteOn | m_channel), uint8_t(key),
                                          uint8_t(std::clamp(velocity, 1, 127))));
}

// A note-off even when its note-on found the queue full: a note-off more
// is harmless, a note that hangs is not.
void CScreenKeys::Release() {
  if (m_key < 0) return;
  m_sends.PlayFromScreen(
      PackShortMessage(uint8_t(MidiStatus::kNoteOff | m_channel), uint8_t(m_key), kReleaseVelocity));
  m_key = -1;
}
