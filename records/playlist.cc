#include "playlist.h"

std::array<int32_t, kPlaylistSize> g_playlist = [] {
  std::array<int32_t, kPlaylistSize> entries{};
  entries.fill(-1);
  return entries;
}();
int32_t g_playlistCount = 0;
int32_t g_playlistPos = -1;

void EmptyPlaylist() {
  g_playlist.fill(-1);
  g_playlistPos = -1;
}
