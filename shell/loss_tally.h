// SPDX-License-Identifier: GPL-3.0-or-later
// What KORU has lost, by kind, in one place: the MIDI system's counters, the
// releases the record of followed notes could not note, the
// window-message queue's drops and the notes played on the screen that
// found their queue full. The window's lost-message pane and the
// headless run's report read the same tally.
#pragma once

#include <array>
#include <cstdint>

namespace note_follow {
class CNoteFollow;
}

class CLossTally {
 public:
  // The kinds of loss, in the order of the pane's tool tip.
  static constexpr int kKinds = 12;
  using Counts = std::array<uint64_t, kKinds>;
  // The last three: the followed notes' releases, the window messages and
  // the notes played on the screen.
  static constexpr int kFollowKind = kKinds - 3;
  static constexpr int kWindowKind = kKinds - 2;
  static constexpr int kScreenKind = kKinds - 1;

  // What the pane's tool tip calls a kind.
  static const char* KindText(int kind);
  // Whether a kind counts messages (the xruns are overrun cycles).
  static bool CountsMessages(int kind);

  // 'follow' (may be null) is the record of followed notes.
  explicit CLossTally(const note_follow::CNoteFollow* follow = nullptr) : m_follow(follow) {}
  void CountReleasesOf(const note_follow::CNoteFollow* follow) { m_follow = follow; }

  // Every counter as it stands now. Any thread; wait-free.
  Counts Read() const;
  // The MIDI messages lost among 'counts': every message kind but the
  // window messages'.
  static uint64_t MidiMessages(const Counts& counts);

 private:
  const note_follow::CNoteFollow* m_follow;
};
