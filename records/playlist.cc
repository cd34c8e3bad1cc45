// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist.h"

#include <algorithm>

// Holds the playlist and its song texts; entries start at -1 because 0 is a valid patch index.
std::array<int32_t, kPlaylistSize> g_playlist = [] {
  std::array<int32_t, kPlaylistSize> entries{};
  entries.fill(-1);
  return entries;
}();
std::array<PlaylistSongText, kPlaylistSize> g_playlistSongs;
int32_t g_playlistCount = 0;
int32_t g_playlistPos = -1;

void EmptyPlaylist() {
  g_playlist.fill(-1);
  g_playlistSongs.fill({});
  g_playlistPos = -1;
}

void SetPlaylist(const std::vector<int32_t>& entries) {
  EmptyPlaylist();
  const size_t count = std::min(entries.size(), g_playlist.size());
  // An invalid entry keeps its place and is counted: {5, 200} gives 5, -1 and a count of 2.
  for (size_t i = 0; i < count; ++i)
    g_playlist[i] = entries[i] >= 0 && entries[i] < kPlaylistSize ? entries[i] : -1;
  g_playlistCount = int32_t(count);
}
