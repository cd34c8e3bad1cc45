// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping KORU's memory from being paged out during a show: mlockall of what
// is mapped now and of everything mapped later. Only where RLIMIT_MEMLOCK is
// unlimited: with a finite limit every later allocation would count against
// it and fail once it is reached, so KORU then locks nothing and says so.
// The system calls go through a table that tests replace.
#pragma once

#include <sys/resource.h>

#include <string>

struct CMemoryLockCalls {
  int (*getLimit)(int resource, rlimit* limit);
  int (*lockAll)(int flags);  // 0, or -1 with errno set
};
const CMemoryLockCalls& SystemMemoryLockCalls();

enum class MemoryLock { kLocked, kLimited, kFailed };

struct MemoryLockResult {
  MemoryLock state = MemoryLock::kFailed;
  uint64_t limitBytes = 0;  // the soft limit, when kLimited
  int error = 0;            // when kFailed
};

// UI thread, after start-up.
MemoryLockResult LockMemory(const CMemoryLockCalls& calls = SystemMemoryLockCalls());

// What the status bar says when memory is not locked ("" when it is).
std::string MemoryLockText(const MemoryLockResult& result);
