// SPDX-License-Identifier: GPL-3.0-or-later
// A libjack double for LD_PRELOAD: the first jack_connect of the process
// stops the server named by KORU_TEST_FREEZE_PID (SIGSTOP) just before the
// request goes, so the request is in flight on a frozen server, past every
// check of the server's silence the client makes. Later ones pass.
#include <dlfcn.h>
#include <jack/jack.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<bool> g_frozen{false};
}

extern "C" __attribute__((visibility("default"))) int jack_connect(jack_client_t* client, const char* source,
                                                                   const char* destination) {
  using Connect = int (*)(jack_client_t*, const char*, const char*);
  static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "jack_connect"));
  const char* pid = std::getenv("KORU_TEST_FREEZE_PID");
  if (pid && !g_frozen.exchange(true)) ::kill(pid_t(std::atol(pid)), SIGSTOP);
  return real(client, source, destination);
}
