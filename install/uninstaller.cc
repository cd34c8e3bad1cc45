// SPDX-License-Identifier: GPL-3.0-or-later
#include "uninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "copy_table.h"
#include "desktop_entry.h"
#include "group_commands.h"
#include "program_manager.h"

namespace {

// koru writes it in its working directory, the program directory.
constexpr const char* kConfigName = "koru.cfg";

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as existing
// and gets removed.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Removes an existing file and notes the outcome; a missing one is no news.
void Remove(const std::string& path, UninstallResult& result) {
  if (!Exists(path)) return;
  if (::unlink(path.c_str()) == 0)
    result.removed.push_back(path);
  else
    result.failed.push_back(path);
}

// A folder goes only when nothing is left in it.
void RemoveFolderIfEmpty(const std::string& path, UninstallResult& result) {
  // rmdir itself refuses a folder that still has entries. That refusal is not put in 'failed',
  // since a folder with other files in it is meant to stay.
  if (Exists(path) && ::rmdir(path.c_str()) == 0) result.removed.push_back(path);
}

// An item named "My Item" gives my-item.desktop in the group's folder.
std::string EntryPath(const std::string& applicationsDir, const char* itemName) {
  return applicationsDir + "/" + kGroupId + "/" + MenuFileName(itemName) + ".desktop";
}

}  // namespace

CUninstaller::CUninstaller(InstallLocations locations) : m_locations(std::move(locations)) {}

std::vector<std::string> CUninstaller::UserFiles(const std::string& programDir) const {
  std::vector<std::string> files;
  // The copy table decides which files belong to the user: a step marked kOnlyIfMissing is listed
  // here, and one marked kAlways is removed by Uninstall. koru.cfg is appended separately below.
  for (const CopyStep& step : kCopyTable) {
    if (step.rule != CopyRule::kOnlyIfMissing) continue;
    const std::string& folder =
        step.destination == CopyDestination::kProgramDir ? programDir : m_locations.settingsDir;
    files.push_back(folder + "/" + step.name);
  }
  files.push_back(programDir + "/" + kConfigName);
  return files;
}

// The program item names its working directory, which is the program
// directory it starts.
bool CUninstaller::MenuStarts(const std::string& programDir) const {
  // If the entry is missing, the first getline fails and the answer is false.
  std::ifstream entry(EntryPath(m_locations.applicationsDir, kGroupItemNames[0]));
  // Compared as a whole line and in escaped form, so /opt/koru does not match an entry for
  // /opt/koru2.
  const std::string wanted = "Path=" + EscapeKeyFileValue(programDir);
  for (std::string line; std::getline(entry, line);)
    if (line == wanted) return true;
  return false;
}

std::vector<std::string> CUninstaller::MenuFiles() const {
  std::vector<std::string> files;
  for (const char* item : kGroupItemNames) files.push_back(EntryPath(m_locations.applicationsDir, item));
  files.push_back(m_locations.directoriesDir + "/" + kGroupId + ".directory");
  files.push_back(m_locations.mergedMenusDir + "/" + kGroupId + ".menu");
  return files;
}

UninstallResult CUninstaller::Uninstall(const std::string& programDir, bool removeUserFiles) const {
  UninstallResult result;
  // Must be settled before anything is removed: the entry it reads is itself one of MenuFiles.
  const bool ourMenu = MenuStarts(programDir);
  // No entry at all is a third case: neither ourMenu nor otherMenuKept is set, so the icon goes
  // but the menu files are not touched.
  result.otherMenuKept = !ourMenu && Exists(EntryPath(m_locations.applicationsDir, kGroupItemNames[0]));
  for (const CopyStep& step : kCopyTable) {
    if (step.rule != CopyRule::kAlways) continue;
    const bool icon = step.destination == CopyDestination::kIconDir;
    // The icon stays while another installation's menu shows it.
    if (icon && result.otherMenuKept) continue;
    Remove((icon ? m_locations.iconsDir : programDir) + "/" + step.name, result);
  }
  // The files go first, as the group's folder can only be removed once it is empty.
  if (ourMenu) {
    for (const std::string& file : MenuFiles()) Remove(file, result);
    RemoveFolderIfEmpty(m_locations.applicationsDir + "/" + kGroupId, result);
  }
  for (const std::string& file : UserFiles(programDir)) {
    if (removeUserFiles)
      Remove(file, result);
    else if (Exists(file))
      result.kept.push_back(file);
  }
  // Comes after the user's files: a kept KORU.PBK or koru.cfg leaves the folder in place, and so
  // does any other file in it.
  RemoveFolderIfEmpty(programDir, result);
  if (removeUserFiles) RemoveFolderIfEmpty(m_locations.settingsDir, result);
  return result;
}
