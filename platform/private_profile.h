// SPDX-License-Identifier: GPL-3.0-or-later
// The program's private profile: an INI file that users also edit by hand,
// so it keeps their layout. Section and key names are compared without
// regard to case; a written key replaces its value where it stands, a new
// key is appended to its section and a new section to the file; comments and
// unknown lines are kept; an integer is read from a leading sign and digits
// (else the default); every write is saved atomically. UTF-8, with a
// Latin-1 fallback for other files.
//
// The file is read whole once while it is unchanged, into an index of its
// sections and keys, so reading many keys costs no more than reading the
// file. A file that cannot be read (a pipe or device of that name, one
// larger than kMaxProfileSize, one without read permission) reads as empty
// and is never written, so it stays as the user has it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "file_error.h"

// A profile holds some kilobytes; this holds thousands of voice-name sets
// and keeps a huge file from stalling the start.
inline constexpr uint64_t kMaxProfileSize = uint64_t(16) << 20;

// What the program adds to the file's error message when the profile cannot
// be read (a box in the window, a line on standard error without one).
inline constexpr const char* kProfileNotReadText =
    "\nKORU runs with its default settings until the file can be read.";
// What the program adds to the file's error message when a setting could
// not be saved to the profile.
inline constexpr const char* kProfileNotSavedText =
    "\nThe settings chosen now are not kept until the file can be written.";

class CPrivateProfile {
 public:
  // The writes of one action (a dialog's OK, the start-up), saved in one
  // atomic rewrite of the file when the outermost batch of the profile ends
  // (Commit, or the destructor): reads meanwhile see the values written.
  // Batches nest. UI thread.
  class CBatch {
   public:
    explicit CBatch(CPrivateProfile& profile);
    ~CBatch() { Commit(); }
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;
    // Ends the batch now: false when the outermost batch's save failed
    // (told to the save-failure listener as any failed write); an inner
    // batch, or one ended already, reports true.
    bool Commit();

   private:
    CPrivateProfile* m_profile;
  };

  // A profile on the given file; it need not exist yet.
  explicit CPrivateProfile(std::string path);
  ~CPrivateProfile();
  CPrivateProfile(const CPrivateProfile&) = delete;
  CPrivateProfile& operator=(const CPrivateProfile&) = delete;

  // KORU_INI when set, else $XDG_CONFIG_HOME/koru/KORU.INI, else
  // ~/.config/koru/KORU.INI.
  static std::string DefaultPath();

  const std::string& Path() const { return m_path; }

  // UI thread. Why the file as it is now cannot be read (kNotRegularFile,
  // kTooLarge, kAccessDenied, ...); kNone when it can or does not exist yet.
  FileError ReadError() const;

  // UI thread. Reads the file as it is now.
  int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& defaultValue = {}) const;

  // UI thread. False when the file could not be saved or cannot be read
  // (ReadError); the old file is kept. Inside a batch, the save waits for
  // the batch's end and the result tells only whether the write was taken.
  bool WriteInt(const std::string& section, const std::string& key, int value);
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);

  // UI thread. Hears of a write the file system refused (not of a refused
  // value, nor of a file that cannot be read, which is kept on purpose):
  // once, until a write succeeds again.
  void SetSaveFailureListener(std::function<void(FileError)> listener) { m_failed = std::move(listener); }

  // Test seam: how often this profile has rewritten its file.
  uint64_t Rewrites() const { return m_rewrites; }

 private:
  struct CPending;
  bool Save(const std::string& before, const std::string& after);
  bool EndBatch();

  std::string m_path;
  std::function<void(FileError)> m_failed;
  bool m_failureTold = false;
  int m_batchDepth = 0;
  // While a batch runs and has written: the file's text as it will be saved.
  std::unique_ptr<CPending> m_pending;
  uint64_t m_rewrites = 0;
};

// Test seam: the lines of profile files looked at so far, by the index and
// by the writes' searches.
uint64_t ProfileLinesExamined();
