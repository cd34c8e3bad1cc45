// SPDX-License-Identifier: GPL-3.0-or-later
#include "install_locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Works out the current user's folders from the environment, with the password database and then
// "/" standing in for a missing or empty HOME. BaseDirectory builds the XDG folders on top of
// that, and AbsoluteDirectory completes a typed path from the current directory.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string BaseDirectory(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return HomeDirectory() + "/" + fallbackUnderHome;
}

}  // namespace

InstallLocations LocationsFromEnvironment(std::string medium) {
  const std::string config = BaseDirectory("XDG_CONFIG_HOME", ".config");
  const std::string data = BaseDirectory("XDG_DATA_HOME", ".local/share");
  return {std::move(medium),
          config + "/koru",
          data + "/applications",
          data + "/desktop-directories",
          config + "/menus/applications-merged",
          data + "/icons/hicolor/scalable/apps"};
}

std::string DefaultProgramDirectory() { return HomeDirectory() + "/KORU20"; }

std::string AbsoluteDirectory(const std::string& typed) {
  if (!typed.empty() && typed[0] == '/') return typed;
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::string base = error ? std::string() : current.string();
  if (typed.empty()) return base.empty() ? std::string(1, '/') : base;
  // A base of "/" is dropped so the result has no double slash: KORU20 typed in "/" gives /KORU20,
  // in /home/u it gives /home/u/KORU20. An unknown current directory is treated like "/".
  return (base.size() > 1 ? base : std::string()) + "/" + typed;
}
