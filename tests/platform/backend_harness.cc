// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend_harness.h"

#include <chrono>
#include <thread>

// Logs input callbacks in the CPassThrough behind the instance value until the log is full,
// forwards data and error messages even after that, then waits while a test holds it. The factory
// below picks the harness for a backend kind.
void PassThroughProc(uint32_t handle, uint32_t code, uintptr_t instance, uintptr_t param1, uintptr_t) {
  auto* pass = reinterpret_cast<CPassThrough*>(instance);
  const size_t n = pass->count.load(std::memory_order_relaxed);
  if (n < CPassThrough::kCapacity) {
    pass->calls[n] = CPassThrough::Call{handle, code, uint32_t(param1)};
    // Stored after the slot is filled, so a reader that loads the count finds complete entries;
    // the separate load and store allow one writer at a time.
    pass->count.store(n + 1, std::memory_order_release);
  }
  if (code == MIM_DATA || code == MIM_ERROR) MidiOutShortMsg(pass->outHandle.load(), uint32_t(param1));
  if (pass->hold.load()) {
    pass->holding.store(true);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pass->hold.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    pass->holding.store(false);
  }
}

std::unique_ptr<CBackendHarness> CBackendHarness::Make(BackendKind kind) {
  switch (kind) {
    case BackendKind::kJack:
      return std::make_unique<CJackHarness>();
    case BackendKind::kAlsa:
      return std::make_unique<CAlsaHarness>();
    case BackendKind::kLoopback:
      break;
  }
  return std::make_unique<CLoopbackHarness>();
}
