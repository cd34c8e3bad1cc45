// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of JACK tests: when a test fails while JACK
// servers of other test runs are up on this machine (this run's own are the
// run's server and its restart server), the output names them and says
// what they can do to this run, rather than leaving a failed open
// unexplained. A machine of one run (CI) never shows the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jack_server.h"

#ifndef KORU_TEST_JACK_SERVER
#error "KORU_TEST_JACK_SERVER must name the private server"
#endif

namespace {

std::vector<std::string> OtherServers() {
  const std::string run = KORU_TEST_JACK_SERVER;
  std::vector<std::string> others;
  for (const std::string& name : RunningJackServers())
    if (name != run && name != run + "-restart") others.push_back(name);
  return others;
}

class CJackFailureNote final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { m_atStart = OtherServers(); }
  void OnTestEnd(const testing::TestInfo& test) override {
    if (!test.result()->Failed()) return;
    std::vector<std::string> others = m_atStart;
    for (const std::string& name : OtherServers())
      if (std::find(others.begin(), others.end(), name) == others.end()) others.push_back(name);
    if (!others.empty()) std::printf("%s\n", OtherJackServersNote(others).c_str());
  }

  std::vector<std::string> m_atStart;
};

// Before main; the list of listeners owns what it is given.
const bool g_noteAdded = [] {
  testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<CJackFailureNote>().release());
  return true;
}();

}  // namespace
