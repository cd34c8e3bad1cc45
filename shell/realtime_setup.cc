// SPDX-License-Identifier: GPL-3.0-or-later
#include "realtime_setup.h"

#include "engine_settings.h"
#include "midi_system.h"
#include "private_profile.h"

std::vector<std::string> SetUpRealtime(const CPrivateProfile& profile, const CMemoryLockCalls& calls) {
  std::vector<std::string> notes;
  // An empty text means there is nothing to tell, so the result holds none, one or two lines,
  // scheduling first. Memory is locked unless the profile holds 0.
  if (std::string note = MidiSystem().SchedulingNote(); !note.empty()) notes.push_back(std::move(note));
  if (profile.GetInt(kSettingsSection, kLockMemoryKey, 1) != 0) {
    if (std::string note = MemoryLockText(LockMemory(calls)); !note.empty()) notes.push_back(std::move(note));
  }
  return notes;
}
