// SPDX-License-Identifier: GPL-3.0-or-later
// The input a real-time thread keeps while a patch load runs: handed over
// in order once the load has ended, before the next message; a message of
// an input closed meanwhile, or beyond the buffer, is dropped and counted;
// the thread is never inside the gate while a load runs.
#include "kept_input.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "wait_for.h"

namespace {

using CKept = CKeptInput<4>;

TEST(KeptInput, WhatArrivesDuringALoadIsHandedOverInOrderAfterIt) {
  CLiveLoadGate gate;
  CKept kept(gate);
  std::vector<uint32_t> delivered;
  const auto deliver = [&](const CKept::Message& m) { delivered.push_back(m.message); };

  kept.Begin();
  kept.HandOver({1, 0x10, 0}, deliver);
  kept.End();
  gate.BeginLoad();  // no reader inside: the cycle has ended
  kept.Begin();  // a load runs: not inside, everything is kept
  for (uint32_t m = 0x11; m <= 0x16; ++m) kept.HandOver({m == 0x12 ? 2u : 1u, m, 0}, deliver);
  kept.End();
  EXPECT_EQ(delivered, std::vector<uint32_t>{0x10});
  EXPECT_EQ(kept.Lost(), 2u) << "two beyond the four kept";
  gate.EndLoad();

  kept.Begin();
  // The message of input 2 finds its input closed since.
  kept.Release([&](const CKept::Message& m) {
    if (m.handle == 2) return false;
    deliver(m);
    return true;
  });
  kept.HandOver({1, 0x20, 0}, deliver);
  kept.End();
  EXPECT_EQ(delivered, (std::vector<uint32_t>{0x10, 0x11, 0x13, 0x14, 0x20}));
  EXPECT_EQ(kept.Lost(), 3u);
}

TEST(KeptInput, ALoadSeenMidCycleLeavesTheGateAndKeepsTheRest) {
  CLiveLoadGate gate;
  CKept kept(gate);
  std::vector<uint32_t> delivered;
  const auto deliver = [&](const CKept::Message& m) { delivered.push_back(m.message); };
  kept.Begin();
  kept.HandOver({1, 0x30, 0}, deliver);
  // The load starts on another thread and waits for the reader to leave;
  // the reader sees the odd counter at its next message.
  std::thread loader([&gate] { gate.BeginLoad(); });
  ASSERT_TRUE(WaitFor([&gate] { return gate.LoadRunning(); }));
  kept.HandOver({1, 0x31, 0}, deliver);
  loader.join();  // the reader has left
  kept.HandOver({1, 0x32, 0}, deliver);
  kept.End();
  EXPECT_EQ(delivered, std::vector<uint32_t>{0x30});
  // While the load still runs, a new cycle releases nothing.
  kept.Begin();
  kept.Release([&](const CKept::Message& m) {
    deliver(m);
    return true;
  });
  kept.End();
  EXPECT_EQ(delivered, std::vector<uint32_t>{0x30});
  gate.EndLoad();
  kept.Begin();
  kept.Release([&](const CKept::Message& m) {
    deliver(m);
    return true;
  });
  kept.End();
  EXPECT_EQ(delivered, (std::vector<uint32_t>{0x30, 0x31, 0x32}));
  EXPECT_EQ(kept.Lost(), 0u);
}

}  // namespace
