// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage_state.h"

#include <algorithm>

#include "patch_text.h"
#include "patchbank.h"
#include "playlist.h"

QString PlaylistEntryText(int32_t entry) {
  if (entry < 0 || entry >= kPatches) return QString();
  return PatchNumberedText(entry);
}

QString StageEntryText(int index) {
  if (index < 0 || index >= kPlaylistSize) return QString();
  const int32_t entry = g_playlist[size_t(index)];
  const std::string& title = g_playlistSongs[size_t(index)].title;
  // A title counts only with a valid patch behind it; an entry without one stays empty, whatever
  // its song says.
  if (entry < 0 || entry >= kPatches || title.empty()) return PlaylistEntryText(entry);
  return QString::fromStdString(title);
}

// The same walk as the playlist steps, without moving.
void GatherPlaylist(StageState& state) {
  // The clamp keeps every index below within the playlist arrays.
  const int count = std::clamp<int>(g_playlistCount, 0, kPlaylistSize);
  state.playlistCount = count;
  state.playlistPos = count > 0 && g_playlistPos >= 0 && g_playlistPos < count ? g_playlistPos : -1;
  state.previousEntry.clear();
  state.nextEntry.clear();
  state.songTitle.clear();
  state.songNote.clear();
  if (count == 0) return;
  const int pos = state.playlistPos;
  // Both ways wrap round. Before the first step pos is -1, so forward reaches entry 0 and back the
  // last one. With a single entry at position 0, both neighbours are that entry itself.
  const int next = pos < count - 1 ? pos + 1 : 0;
  const int previous = pos > 0 ? pos - 1 : count - 1;
  state.nextEntry = StageEntryText(next);
  state.previousEntry = StageEntryText(previous);
  if (pos >= 0 && g_playlist[size_t(pos)] >= 0) {
    state.songTitle = QString::fromStdString(g_playlistSongs[size_t(pos)].title);
    state.songNote = QString::fromStdString(g_playlistSongs[size_t(pos)].note);
  }
}
