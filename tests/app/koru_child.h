// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru program as a child process of a test: started with a
// command line, a working folder and an environment of the test's choice
// (the inherited one without the variables that would change KORU's
// behaviour or reach a display or a session manager), its standard output
// and error kept in files of the folder, ended with SIGTERM.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class CKoruChild {
 public:
  struct Setup {
    std::vector<std::string> arguments;    // without the program
    std::filesystem::path folder;          // working folder; the output files go here
    std::vector<std::string> environment;  // NAME=VALUE added to the inherited ones
    std::string program;                   // empty: the koru of the build tree
    std::string outputName = "koru";       // <folder>/<name>.out and .err
  };

  CKoruChild() = default;
  // Ends a child that still runs with SIGTERM and waits for it.
  ~CKoruChild();
  CKoruChild(const CKoruChild&) = delete;
  CKoruChild& operator=(const CKoruChild&) = delete;

  // Inherited variables that are never passed on: the display, the Qt
  // platform, a session manager, and KORU's own.
  static bool IsDropped(const std::string& entry);

  bool Start(const Setup& setup);
  pid_t Pid() const { return m_pid; }
  bool Running() const { return m_pid > 0; }

  // Sends SIGTERM, as the desktop session, systemd or a session manager do.
  bool Terminate();
  // Waits until the child ended and returns its wait status; -1 when it was
  // still running after 'timeout' (only a safety net).
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(60));
  // Waits until standard error holds 'text'; false when the child ended or
  // the timeout (a safety net) passed first.
  bool WaitForError(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(60));

  std::string Output() const;  // standard output so far
  std::string Error() const;   // standard error so far

 private:
  std::filesystem::path m_out;
  std::filesystem::path m_err;
  pid_t m_pid = -1;
};

// Runs koru to its end with 'arguments' in 'folder': exit status (or -1 when
// it did not end normally), standard output and error.
struct CKoruRun {
  int status = -1;
  std::string output;
  std::string error;
};
CKoruRun RunKoru(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::vector<std::string>& environment = {});
