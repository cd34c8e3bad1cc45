// SPDX-License-Identifier: GPL-3.0-or-later
// CEngineSettings: the patch-independent settings kept in the profile's
// section "Settings": the master channel, the panic, increment and decrement
// controllers (bytes of the live table, written through its writer) and
// whether notes are released where they were played. Each setter stores the
// live value first, then the profile; without a live table it does nothing
// and the getters answer 0 (false).
#pragma once

#include <cstdint>

#include "live_table_writer.h"

class CPrivateProfile;

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kMasterChannelKey = "Prog. Change Channel";
inline constexpr const char* kPanicControllerKey = "Panic Control Change";
inline constexpr const char* kIncrementControllerKey = "Increment Control Change";
inline constexpr const char* kDecrementControllerKey = "Decrement Control Change";
// 1: note-offs and pedal releases go where their note-on and press went.
inline constexpr const char* kReleaseWherePlayedKey = "Release Notes Where Played";

// Start-up defaults of the patch-independent settings.
inline constexpr int kDefaultMasterChannel = 0;
inline constexpr int kDefaultPanicController = 123;
inline constexpr int kDefaultIncrementController = 96;
inline constexpr int kDefaultDecrementController = 97;

class CEngineSettings {
 public:
  // 'writer' and 'profile' must outlive the settings.
  CEngineSettings(CLiveTableWriter& writer, CPrivateProfile& profile)
      : m_writer(writer), m_profile(profile) {}
  CEngineSettings(const CEngineSettings&) = delete;
  CEngineSettings& operator=(const CEngineSettings&) = delete;

  // UI thread; may block (profile reads). At start-up, after the ports are
  // open: master channel, panic, decrement and increment controllers and
  // the release setting from the profile (absent keys: the defaults; the
  // release setting on).
  void ReadSettings();

  // Controllers 0xFF (OFF) are written as -1.
  // UI thread; may block (profile write). "Prog. Change Channel".
  void SetMasterChannel(uint8_t channel);
  // UI thread; may block (profile write). "Panic Control Change".
  void SetPanicController(uint8_t controller);
  // UI thread; may block (profile write). "Increment Control Change".
  void SetIncrementController(uint8_t controller);
  // UI thread; may block (profile write). "Decrement Control Change".
  void SetDecrementController(uint8_t controller);
  // UI thread; never blocks. Master channel of the table, 0-15.
  uint8_t MasterChannel() const;
  // UI thread; never blocks. Panic controller of the table, 0xFF for none.
  uint8_t PanicController() const;
  // UI thread; never blocks. Increment controller, 0xFF for none.
  uint8_t IncrementController() const;
  // UI thread; never blocks. Decrement controller, 0xFF for none.
  uint8_t DecrementController() const;

  // UI thread; may block (profile write). Notes and pedals follow through
  // patch changes: every note-off, key aftertouch and pedal release goes
  // where its note-on or press went, whatever the live patch is now (see
  // note_follow.h). On is the default (a profile without the key); off is
  // the plain rule: every message takes the live patch's route. Turning it
  // on forgets what was recorded before. Stored as "Release Notes Where
  // Played" (1 or 0) in "Settings".
  void SetReleaseWherePlayed(bool on);
  // UI thread; never blocks.
  bool ReleaseWherePlayed() const;

  // The profile the settings are kept in, for a dialog whose OK makes
  // several writes in one batch. UI thread.
  CPrivateProfile& Profile() { return m_profile; }

 private:
  void StoreSetting(LiveSetting setting, const char* key, uint8_t value, bool noneAsMinusOne);

  CLiveTableWriter& m_writer;
  CPrivateProfile& m_profile;
};
