// SPDX-License-Identifier: GPL-3.0-or-later
#include "wait_for.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// Polls a condition against a steady clock, and numbers client names per process.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    // Reached only after a failed check, so even a limit of 0 tests the condition once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::string UniqueClientName(const std::string& base) {
  static std::atomic<int> serial{0};
  return base + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}
