// SPDX-License-Identifier: GPL-3.0-or-later
// After start-up: memory is locked when "Lock memory" in section Settings
// asks for it (the default) and the limit allows it, and each refusal is
// one line for the user. The system's calls are replaced.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "realtime_setup.h"
#include "temp_profile.h"

namespace {

rlim_t g_memlock = RLIM_INFINITY;
int g_locks = 0;

int FakeLimit(int, rlimit* limit) {
  limit->rlim_cur = limit->rlim_max = g_memlock;
  return 0;
}
int FakeLockAll(int flags) {
  g_locks += flags == (MCL_CURRENT | MCL_FUTURE);
  return 0;
}
constexpr CMemoryLockCalls kFake{&FakeLimit, &FakeLockAll};

struct Case {
  const char* profile;
  rlim_t memlock;
  int locks;   // mlockall calls
  bool noted;  // a line for the user
};
constexpr Case kCases[] = {
    {"", RLIM_INFINITY, 1, false},                             // on by default
    {"[Settings]\nLock memory=1\n", RLIM_INFINITY, 1, false},  //
    {"[settings]\nlock MEMORY=0\n", RLIM_INFINITY, 0, false},  // off: nothing said
    {"", 65536, 0, true},                                      // not allowed: said
    {"[Settings]\nLock memory=0\n", 65536, 0, false},
};

}  // namespace

TEST(RealtimeSetup, LocksMemoryAsTheProfileAsksWhereTheLimitAllows) {
  for (const Case& c : kCases) {
    CTempProfile profile(c.profile);
    g_memlock = c.memlock;
    g_locks = 0;
    // The loopback backend's threads need no note; only the lock speaks.
    const std::vector<std::string> notes = SetUpRealtime(profile.Profile(), kFake);
    EXPECT_EQ(g_locks, c.locks) << c.profile;
    EXPECT_EQ(notes.size(), c.noted ? 1u : 0u) << c.profile;
    if (c.noted) {
      EXPECT_NE(notes[0].find("Memory not locked"), std::string::npos);
    }
  }
}
