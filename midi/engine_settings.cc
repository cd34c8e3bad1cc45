// SPDX-License-Identifier: GPL-3.0-or-later
// The patch-independent settings: master channel and the panic, increment
// and decrement controllers, and the release of notes where they were
// played, kept in the profile.
#include "engine_settings.h"

#include "live_patch_table.h"
#include "note_follow.h"
#include "private_profile.h"

namespace {

// Profile value of a setting byte: a controller that is OFF is saved as -1.
int ProfileValue(uint8_t value, bool noneAsMinusOne) {
  return noneAsMinusOne && value == kNone ? -1 : int(value);
}

}  // namespace

// Table first, then the profile; a failed profile write is ignored.
void CEngineSettings::StoreSetting(LiveSetting setting, const char* key, uint8_t value, bool noneAsMinusOne) {
  if (!m_writer.IsValid()) return;
  m_writer.StoreSetting(setting, value);
  m_profile.WriteInt(kSettingsSection, key, ProfileValue(value, noneAsMinusOne));
}

void CEngineSettings::SetMasterChannel(uint8_t channel) {
  StoreSetting(LiveSetting::MasterChannel, kMasterChannelKey, channel, false);
}

void CEngineSettings::SetPanicController(uint8_t controller) {
  StoreSetting(LiveSetting::PanicController, kPanicControllerKey, controller, true);
}

void CEngineSettings::SetIncrementController(uint8_t controller) {
  StoreSetting(LiveSetting::IncrementController, kIncrementControllerKey, controller, true);
}

void CEngineSettings::SetDecrementController(uint8_t controller) {
  StoreSetting(LiveSetting::DecrementController, kDecrementControllerKey, controller, true);
}

// The low 8 bits of each value, so -1 becomes 0xFF (none).
void CEngineSettings::ReadSettings() {
  if (!m_writer.IsValid()) return;
  struct Setting {
    LiveSetting field;
    const char* key;
    int defaultValue;
  };
  static constexpr Setting kSettings[] = {
      {LiveSetting::MasterChannel, kMasterChannelKey, kDefaultMasterChannel},
      {LiveSetting::PanicController, kPanicControllerKey, kDefaultPanicController},
      {LiveSetting::DecrementController, kDecrementControllerKey, kDefaultDecrementController},
      {LiveSetting::IncrementController, kIncrementControllerKey, kDefaultIncrementController},
  };
  for (const Setting& setting : kSettings)
    m_writer.StoreSetting(setting.field,
                          uint8_t(m_profile.GetInt(kSettingsSection, setting.key, setting.defaultValue)));
  // Absent is on: a key held through a patch change is released where it
  // sounds, never left hanging; 0 asks for the plain rule.
  const bool release = m_profile.GetInt(kSettingsSection, kReleaseWherePlayedKey, 1) != 0;
  m_writer.MutableNoteFollow()->SetEnabled(release);
}

void CEngineSettings::SetReleaseWherePlayed(bool on) {
  if (!m_writer.IsValid()) return;
  m_writer.MutableNoteFollow()->SetEnabled(on);
  m_profile.WriteInt(kSettingsSection, kReleaseWherePlayedKey, on ? 1 : 0);
}

bool CEngineSettings::ReleaseWherePlayed() const {
  const CNoteFollow* follow = m_writer.NoteFollow();
  return follow && follow->Enabled();
}

uint8_t CEngineSettings::MasterChannel() const { return m_writer.LoadSetting(LiveSetting::MasterChannel); }

uint8_t CEngineSettings::PanicController() const {
  return m_writer.LoadSetting(LiveSetting::PanicController);
}

uint8_t CEngineSettings::IncrementController() const {
  return m_writer.LoadSetting(LiveSetting::IncrementController);
}

uint8_t CEngineSettings::DecrementController() const {
  return m_writer.LoadSetting(LiveSetting::DecrementController);
}
