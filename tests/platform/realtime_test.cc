// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA input thread's request for real-time scheduling and the memory
// lock, with the system calls replaced: what is asked for under each limit,
// and what is said when it is refused.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "memory_lock.h"
#include "realtime_scheduling.h"

namespace {

// What the fake system grants, and what it was asked.
struct FakeSystem {
  rlim_t rtprio = 0;
  rlim_t memlock = 0;
  int refuse = 0;  // errno of the scheduling call, 0: granted
  int lockError = 0;
  // The -1 here and below means that the system was not asked.
  int askedPolicy = -1;
  int askedPriority = -1;
  int lockFlags = -1;
  int calls = 0;
};
// The call tables hold plain function pointers, which carry no state, so the fakes share this
// object. Each test that uses them resets it first.
FakeSystem g_fake;

// Any resource other than RLIMIT_RTPRIO gets the memory limit. The soft and the hard limit are the
// same.
int FakeLimit(int resource, rlimit* limit) {
  limit->rlim_cur = limit->rlim_max = resource == RLIMIT_RTPRIO ? g_fake.rtprio : g_fake.memlock;
  return 0;
}
// Returns the error number itself, as pthread_setschedparam does; errno is not used.
int FakeScheduling(pthread_t, int policy, const sched_param* param) {
  ++g_fake.calls;
  g_fake.askedPolicy = policy;
  g_fake.askedPriority = param->sched_priority;
  return g_fake.refuse;
}
int FakeMax(int) { return 99; }
// Follows mlockall instead: -1 on failure, with the reason in errno.
int FakeLockAll(int flags) {
  ++g_fake.calls;
  g_fake.lockFlags = flags;
  errno = g_fake.lockError;
  return g_fake.lockError ? -1 : 0;
}

constexpr CSchedulingCalls kFakeScheduling{&FakeLimit, &FakeScheduling, &FakeMax};
constexpr CMemoryLockCalls kFakeLock{&FakeLimit, &FakeLockAll};

struct SchedulingCase {
  const char* what;
  rlim_t rtprio;
  int refuse;
  bool granted;
  int priority;
};

// A limit below the wish lowers the request: with 40 allowed, 40 is asked for. With limit 0 the
// full priority is still tried, because a privileged process is not bound by the limit and only
// the call can tell.
constexpr SchedulingCase kSchedulingCases[] = {
    {"the audio group's limit", 95, 0, true, kInputThreadPriority},
    {"no limit", RLIM_INFINITY, 0, true, kInputThreadPriority},
    {"a limit below the wish", 40, 0, true, 40},
    {"limit 0, privileged", 0, 0, true, kInputThreadPriority},
    {"limit 0, refused", 0, EPERM, false, kInputThreadPriority},
    {"refused within the limit", 50, EPERM, false, 50},
};

}  // namespace

TEST(RealtimeScheduling, AsksForFifoBelowJackWithinTheLimitAndFallsBack) {
  static_assert(kInputThreadPriority < 70, "below JACK's own threads");
  for (const SchedulingCase& c : kSchedulingCases) {
    g_fake = {};
    g_fake.rtprio = c.rtprio;
    g_fake.refuse = c.refuse;
    const RealtimeGrant grant = RequestRealtime(pthread_self(), kFakeScheduling);
    // One call also when refused: there is no second try with a lower priority.
    EXPECT_EQ(g_fake.calls, 1) << c.what;
    EXPECT_EQ(g_fake.askedPolicy, SCHED_FIFO) << c.what;
    EXPECT_EQ(g_fake.askedPriority, c.priority) << c.what;
    EXPECT_EQ(grant.granted, c.granted) << c.what;
    EXPECT_EQ(RealtimeRefusedText(grant).empty(), c.granted) << c.what;
    if (!c.granted) {
      EXPECT_EQ(grant.error, c.refuse) << c.what;
      EXPECT_NE(RealtimeRefusedText(grant).find("without real-time priority"), std::string::npos);
    }
  }
}

// The real call: a thread that may not have SCHED_FIFO keeps its policy.
TEST(RealtimeScheduling, ARefusedThreadRunsOnAsItWas) {
  std::atomic<bool> done{false};
  // Keeps the thread alive while its policy is read through its handle. If done is already true,
  // wait returns at once.
  std::thread thread([&] { done.wait(false); });
  const RealtimeGrant grant = RequestRealtime(thread.native_handle());
  int policy = -1;
  sched_param param{};
  const int got = pthread_getschedparam(thread.native_handle(), &policy, &param);
  // The thread is released and joined before the first ASSERT. Returning early with a joinable
  // thread would end the whole program through std::terminate.
  done = true;
  done.notify_all();
  thread.join();
  ASSERT_EQ(got, 0);
  // Whether the call is granted depends on the machine's limits, so both outcomes are checked.
  if (grant.granted) {
    EXPECT_EQ(policy, SCHED_FIFO);
    EXPECT_EQ(param.sched_priority, grant.priority);
  } else {
    EXPECT_EQ(policy, SCHED_OTHER);
  }
}

TEST(MemoryLock, LocksOnlyWhereTheLimitIsUnlimited) {
  g_fake = {};
  g_fake.memlock = RLIM_INFINITY;
  EXPECT_EQ(LockMemory(kFakeLock).state, MemoryLock::kLocked);
  EXPECT_EQ(g_fake.lockFlags, MCL_CURRENT | MCL_FUTURE);
  EXPECT_EQ(MemoryLockText(LockMemory(kFakeLock)), "");

  g_fake = {};
  // The limit is in bytes, while the message gives it as 8192 KiB.
  g_fake.memlock = 8192 * 1024;
  const MemoryLockResult limited = LockMemory(kFakeLock);
  EXPECT_EQ(limited.state, MemoryLock::kLimited);
  EXPECT_EQ(g_fake.calls, 0);  // later allocations would fail against the limit
  EXPECT_NE(MemoryLockText(limited).find("8192 KiB"), std::string::npos);

  g_fake = {};
  // The limit allows the lock here, so the failure comes from the call itself and its errno has to
  // reach the result.
  g_fake.memlock = RLIM_INFINITY;
  g_fake.lockError = ENOMEM;
  const MemoryLockResult failed = LockMemory(kFakeLock);
  EXPECT_EQ(failed.state, MemoryLock::kFailed);
  EXPECT_EQ(failed.error, ENOMEM);
  EXPECT_NE(MemoryLockText(failed).find("Memory not locked"), std::string::npos);
}
