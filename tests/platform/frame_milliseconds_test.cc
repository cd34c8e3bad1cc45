// SPDX-License-Identifier: GPL-3.0-or-later
// Frames to milliseconds without a division gives what the division gives,
// for the usual sample rates and odd ones, at the edges of every
// millisecond and across the whole range of frame counts.
#include "frame_milliseconds.h"

#include <gtest/gtest.h>

#include <random>

namespace {

uint32_t Divided(uint32_t frames, uint32_t rate) { return uint32_t(uint64_t(frames) * 1000 / rate); }

TEST(FrameMillisecondsTest, EqualsTheDivisionEverywhere) {
  const uint32_t rates[] = {1,     999,   1000,  1001,   8000,   11025,  22050,    32000,      44100,
                            48000, 88200, 96000, 176400, 192000, 384000, 12345677, 4294967295u};
  std::mt19937 random(28);
  for (const uint32_t rate : rates) {
    const CFrameMilliseconds toMs(rate);
    std::vector<uint32_t> frames = {0, 1, 2, 4294967295u, 4294967294u, 2147483648u};
    // Both sides of every millisecond's first frame near the start and the end.
    for (uint64_t ms : {1ull, 2ull, 999ull, 1000ull, 89478485ull, 4294967ull}) {
      const uint64_t first = (ms * rate + 999) / 1000;
      for (int64_t d = -2; d <= 2; ++d)
        if (first + d <= 4294967295u && int64_t(first) + d >= 0) frames.push_back(uint32_t(first + d));
    }
    for (int i = 0; i < 20000; ++i) frames.push_back(uint32_t(random()));
    for (const uint32_t f : frames)
      ASSERT_EQ(toMs(f), Divided(f, rate)) << f << " frames at " << rate << " Hz";
  }
}

TEST(FrameMillisecondsTest, ANewRateIsTakenAndZeroIsHarmless) {
  CFrameMilliseconds toMs(48000);
  EXPECT_EQ(toMs(48000), 1000u);
  toMs.SetRate(44100);
  EXPECT_EQ(toMs(44100), 1000u);
  EXPECT_EQ(toMs(44099), 999u);
  toMs.SetRate(0);  // no server rate yet: no division by zero
  EXPECT_EQ(toMs(5), 5000u);
}

}  // namespace
