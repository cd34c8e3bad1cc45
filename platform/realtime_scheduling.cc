// SPDX-License-Identifier: GPL-3.0-or-later
#include "realtime_scheduling.h"

#include <algorithm>
#include <cstring>

namespace {

// Works out a SCHED_FIFO priority, asks for it once through the call table and turns a refusal's
// error number into status text.
int SetScheduling(pthread_t thread, int policy, const sched_param* param) {
  return pthread_setschedparam(thread, policy, param);
}

constexpr CSchedulingCalls kSystemCalls{&getrlimit, &SetScheduling, &sched_get_priority_max};

}  // namespace

const CSchedulingCalls& SystemSchedulingCalls() { return kSystemCalls; }

RealtimeGrant RequestRealtime(pthread_t thread, const CSchedulingCalls& calls) {
  RealtimeGrant grant;
  // The floor of 1 keeps the request positive when priorityMax fails with -1; a maximum of 99
  // gives 60, which a soft limit of 50 then lowers to 50.
  int priority = std::min(kInputThreadPriority, std::max(1, calls.priorityMax(SCHED_FIFO)));
  rlimit limit{};
  // A limit of 0 may still be passed by a privileged process (CAP_SYS_NICE):
  // then the asking decides.
  if (calls.getLimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0)
    priority = std::min<int>(priority, int(limit.rlim_cur));
  grant.priority = priority;
  sched_param param{};
  param.sched_priority = priority;
  // pthread_setschedparam returns its error number and does not set errno, so the result is kept
  // for strerror.
  grant.error = calls.setScheduling(thread, SCHED_FIFO, &param);
  grant.granted = grant.error == 0;
  return grant;
}

std::string RealtimeRefusedText(const RealtimeGrant& grant) {
  if (grant.granted) return {};
  return "MIDI input runs without real-time priority (" + std::string(std::strerror(grant.error)) +
         "): see Help, Real-time.";
}
