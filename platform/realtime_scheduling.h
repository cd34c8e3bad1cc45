// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time scheduling for a thread of KORU's own (the ALSA input thread):
// SCHED_FIFO at a priority below JACK's usual 70-80, so the sound server's
// own threads still come first, and no higher than RLIMIT_RTPRIO grants.
// Where it is not allowed the thread runs on as it was, and the text says
// what grants it. The system calls go through a table that tests replace.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <string>

// The priority asked for where the limit allows it.
inline constexpr int kInputThreadPriority = 60;

struct CSchedulingCalls {
  int (*getLimit)(int resource, rlimit* limit);
  int (*setScheduling)(pthread_t thread, int policy, const sched_param* param);  // 0 or an errno
  int (*priorityMax)(int policy);
};
// The calls of the system.
const CSchedulingCalls& SystemSchedulingCalls();

struct RealtimeGrant {
  bool granted = false;
  int priority = 0;  // asked for, and held when granted
  int error = 0;     // of the refusal
};

// Asks for SCHED_FIFO for 'thread'. Any thread; a system call.
RealtimeGrant RequestRealtime(pthread_t thread, const CSchedulingCalls& calls = SystemSchedulingCalls());

// What the status bar says of a refusal ("" when granted).
std::string RealtimeRefusedText(const RealtimeGrant& grant);
