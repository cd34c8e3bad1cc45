// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory_lock.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace {

// LockMemory asks for the soft limit first and attempts the lock only if that is unlimited;
// MemoryLockText turns the result into the status message. Both system calls come from a
// replaceable table.
constexpr CMemoryLockCalls kSystemCalls{&getrlimit, &mlockall};

}  // namespace

const CMemoryLockCalls& SystemMemoryLockCalls() { return kSystemCalls; }

MemoryLockResult LockMemory(const CMemoryLockCalls& calls) {
  MemoryLockResult result;
  rlimit limit{};
  if (calls.getLimit(RLIMIT_MEMLOCK, &limit) != 0) {
    // errno is saved at once, before another call can overwrite it; the state stays at its
    // default, kFailed.
    result.error = errno;
    return result;
  }
  if (limit.rlim_cur != RLIM_INFINITY) {
    result.state = MemoryLock::kLimited;
    result.limitBytes = uint64_t(limit.rlim_cur);
    return result;
  }
  if (calls.lockAll(MCL_CURRENT | MCL_FUTURE) != 0) {
    result.error = errno;
    return result;
  }
  result.state = MemoryLock::kLocked;
  return result;
}

std::string MemoryLockText(const MemoryLockResult& result) {
  switch (result.state) {
    case MemoryLock::kLocked:
      return {};
    case MemoryLock::kLimited:
      // Whole KiB, rounded down: 65536 bytes reads as 64.
      return "Memory not locked: the limit for locked memory is " + std::to_string(result.limitBytes / 1024) +
             " KiB, not unlimited: see Help, Real-time.";
    case MemoryLock::kFailed:
      break;
  }
  return "Memory not locked (" + std::string(std::strerror(result.error)) + "): see Help, Real-time.";
}
