// SPDX-License-Identifier: GPL-3.0-or-later
// Frames to milliseconds for the time stamp of every input message, without
// a division per message: 1000/rate is kept as a fraction of 2^64, rounded
// up, once per sample rate. For every frame count below 2^32 the product's
// top half is frames * 1000 / rate rounded down, exactly: the rounding adds
// less than frames / 2^64 <= 1/rate, and a quotient by the rate is never
// closer than 1/rate below the next whole number. Rates of 1000 and less
// (none a sound card runs at) keep the division. Any thread; wait-free.
#pragma once

#include <cstdint>

struct CFrameMilliseconds {
  uint32_t rate = 0;
  uint64_t scale = 0;  // 0: divide

  explicit CFrameMilliseconds(uint32_t sampleRate = 48000) { SetRate(sampleRate); }
  void SetRate(uint32_t sampleRate) {
    rate = sampleRate == 0 ? 1 : sampleRate;
    scale = rate > 1000 ? uint64_t((static_cast<unsigned __int128>(1000) << 64) / rate) + 1 : 0;
  }
  uint32_t operator()(uint32_t frames) const {
    if (scale != 0) [[likely]]
      return uint32_t((static_cast<unsigned __int128>(frames) * scale) >> 64);
    return uint32_t(uint64_t(frames) * 1000 / rate);
  }
};
