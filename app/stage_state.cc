// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage_state.h"

#include <algorithm>

#include "patch_text.h"
#include "patchbank.h"
#include "playlist.h"

// An entry outside 0 to kPatches - 1 names no patch and gives an empty text.
QString PlaylistEntryText(int32_t entry) {
  if (entry < 0 || entry >= kPatches) return QString();
  return PatchNumberedText(entry);
}

// The same walk as the playlist steps, without moving.
void GatherPlaylist(StageState& state) {
  const int count = std::clamp<int>(g_playlistCount, 0, kPlaylistSize);
  state.playlistCount = count;
  state.playlistPos = count > 0 && g_playlistPos >= 0 && g_playlistPos < count ? g_playlistPos : -1;
  state.previousEntry.clear();
  state.nextEntry.clear();
  if (count == 0) return;
  const int pos = state.playlistPos;
  // Both ends wrap. With 3 entries, position 2 leads on to 0 and back to 1; position -1 (none)
  // leads on to 0 and back to 2.
  const int next = pos < count - 1 ? pos + 1 : 0;
  const int previous = pos > 0 ? pos - 1 : count - 1;
  state.nextEntry = PlaylistEntryText(g_playlist[size_t(next)]);
  state.previousEntry = PlaylistEntryText(g_playlist[size_t(previous)]);
}
