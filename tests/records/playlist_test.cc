// SPDX-License-Identifier: GPL-3.0-or-later
// A playlist given as a whole: entries in order, the rest empty, stepping
// starts from the beginning, and nothing beyond the table is written.
#include <gtest/gtest.h>

#include "playlist.h"

namespace {

TEST(PlaylistTest, SetPlaylistFillsInOrderAndStartsFromTheBeginning) {
  g_playlistPos = 5;
  g_playlist.fill(7);
  SetPlaylist({9, 19, 29});
  EXPECT_EQ(g_playlistCount, 3);
  EXPECT_EQ(g_playlistPos, -1);
  EXPECT_EQ(g_playlist[0], 9);
  EXPECT_EQ(g_playlist[1], 19);
  EXPECT_EQ(g_playlist[2], 29);
  for (size_t i = 3; i < g_playlist.size(); ++i) EXPECT_EQ(g_playlist[i], -1) << i;
}

TEST(PlaylistTest, SetPlaylistKeepsToTheTableAndToPatchIndexes) {
  std::vector<int32_t> entries(200, 4);
  entries[1] = 128;
  entries[2] = -3;
  SetPlaylist(entries);
  EXPECT_EQ(g_playlistCount, kPlaylistSize);
  EXPECT_EQ(g_playlist[0], 4);
  EXPECT_EQ(g_playlist[1], -1);
  EXPECT_EQ(g_playlist[2], -1);
  EXPECT_EQ(g_playlist[kPlaylistSize - 1], 4);
  SetPlaylist({});
  EXPECT_EQ(g_playlistCount, 0);
  EXPECT_EQ(g_playlist[0], -1);
}

}  // namespace
