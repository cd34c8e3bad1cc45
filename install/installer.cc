// SPDX-License-Identifier: GPL-3.0-or-later
#include "installer.h"

#include <sys/stat.h>

#include "copy_table.h"
#include "expand_copy.h"
#include "group_commands.h"
#include "program_manager.h"
#include "text_file.h"

namespace {

// Carries out the installation and reports each stage as text at fixed rows. InstallFiles makes
// the path absolute, checks its length, creates the folders, then runs CopyFiles and RegisterGroup
// in that order. Copy failures gather in the shared InstallResult and do not stop the later steps.
// Fits and CopyFiles both get their folders from FolderOf, so the paths checked are the paths
// written.
constexpr int kTextX = 40;
constexpr int kWaitY = 10;
constexpr int kProgressY = 50;
constexpr int kNoticeY = 70;

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

CInstaller::CInstaller(InstallLocations locations, DrawTextFunction draw)
    : m_locations(std::move(locations)), m_draw(std::move(draw)) {}

// Returns a reference to programDir or to a member, so the caller's string must outlive its use.
const std::string& CInstaller::FolderOf(const CopyStep& step, const std::string& programDir) const {
  switch (step.destination) {
    case CopyDestination::kProgramDir:
      return programDir;
    case CopyDestination::kIconDir:
      return m_locations.iconsDir;
    case CopyDestination::kSettingsDir:
      break;
  }
  return m_locations.settingsDir;
}

bool CInstaller::Fits(const std::string& programDir) const {
  for (const CopyStep& step : kCopyTable) {
    const std::string& folder = FolderOf(step, programDir);
    // One byte is for the slash and one for the terminating zero: a folder of 200 bytes and a name
    // of 8 need 210.
    if (folder.size() + 1 + std::char_traits<char>::length(step.name) + 1 > kPathBufferSize) return false;
  }
  return true;
}

InstallResult CInstaller::InstallFiles(const std::string& installDir) {
  InstallResult result;
  // Resolved once, so the copies and the menu entries name the same place.
  const std::string programDir = AbsoluteDirectory(installDir);
  // Must come before the first mkdir, since a refusal promises that nothing was done.
  if (!Fits(programDir)) {
    result.refused = true;
    m_draw(kTextX, kProgressY, "Directory name too long !");
    return result;
  }
  m_draw(kTextX, kWaitY, "Please wait !");
  m_draw(kTextX, kProgressY, "Creating directory  ");
  // One level only, as typed; a failure shows in the copies.
  if (!Exists(programDir)) ::mkdir(programDir.c_str(), 0777);
  // The settings folder is koru's own place, the icon theme's folder the
  // desktop's; either may not exist yet.
  MakeFolders(m_locations.settingsDir);
  MakeFolders(m_locations.iconsDir);
  CopyFiles(programDir, result);
  RegisterGroup(programDir, result);
  if (result.failed.empty()) {
    m_draw(kTextX, kProgressY, kDoneText);
  } else {
    std::string names;
    for (const std::string& name : result.failed) names += (names.empty() ? "" : ", ") + name;
    m_draw(kTextX, kProgressY, "Not copied: " + names + "  ");
  }
  return result;
}

void CInstaller::CopyFiles(const std::string& programDir, InstallResult& result) {
  for (const CopyStep& step : kCopyTable) {
    m_draw(kTextX, kProgressY, ProgressText(step));
    const std::string destination = FolderOf(step, programDir) + "/" + step.name;
    // A file that is already there is kept and is not counted as failed.
    if (step.rule == CopyRule::kOnlyIfMissing && Exists(destination)) continue;
    if (!CopyExpanded(m_locations.medium + "/" + step.name, destination)) result.failed.push_back(step.name);
  }
}

void CInstaller::RegisterGroup(const std::string& programDir, InstallResult& result) {
  CProgramManager programManager(
      {m_locations.applicationsDir, m_locations.directoriesDir, m_locations.mergedMenusDir});
  if (!programManager.Connect()) {
    // Has its own row because the closing text is drawn over the progress row afterwards.
    m_draw(kTextX, kNoticeY, kNoProgramManagerText);
    return;
  }
  result.groupRegistered = true;
  // The group counts as registered once the program manager answers; the
  // outcome of the single commands is not looked at.
  programManager.Execute(BuildGroupCommands(programDir, m_locations.settingsDir));
}
