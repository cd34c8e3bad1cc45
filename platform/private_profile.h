// The program's private profile: an INI file that users also edit by hand,
// so it keeps their layout. Section and key names are compared without
// regard to case; a written key replaces its value where it stands, a new
// key is appended to its section and a new section to the file; comments and
// unknown lines are kept; an integer is read from a leading sign and digits
// (else the default); every write is saved atomically. UTF-8, with a
// Latin-1 fallback for other files.
#pragma once

#include <string>

class CPrivateProfile {
 public:
  // A profile on the given file; it need not exist yet.
  explicit CPrivateProfile(std::string path);

  // KORU_INI when set, else $XDG_CONFIG_HOME/koru/KORU.INI, else
  // ~/.config/koru/KORU.INI.
  static std::string DefaultPath();

  const std::string& Path() const { return m_path; }

  // UI thread. Reads the file as it is now.
  int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& defaultValue = {}) const;

  // UI thread. False when the file could not be saved; the old file is kept.
  bool WriteInt(const std::string& section, const std::string& key, int value);
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string m_path;
};
