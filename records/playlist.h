// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist: patch indexes to step through live. Global for the run;
// emptied by the document's constructor, edited by the Playlist dialog,
// stepped by the editor view. It is the running order of the open setlist:
// each entry's song title and note stand beside it, at the same index, and
// the setlist document (document/setlist_doc.h) reads and writes them with
// the entries as a setlist file. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPlaylistSize = 128;

// Patch indexes 0-127 in playing order; -1 = empty.
extern std::array<int32_t, kPlaylistSize> g_playlist;
// Entries in use.
extern int32_t g_playlistCount;
// The entry stepped to last; -1 = none yet.
extern int32_t g_playlistPos;

// What a setlist adds to an entry: the song's title (one line) and its note
// (lines joined by '\n'); both empty for an entry of a plain playlist.
struct PlaylistSongText {
  std::string title;
  std::string note;
  bool operator==(const PlaylistSongText&) const = default;
};
// The song of each entry of g_playlist, index for index.
extern std::array<PlaylistSongText, kPlaylistSize> g_playlistSongs;

// All entries to -1, their songs' texts cleared and the position to -1;
// the count is left alone.
void EmptyPlaylist();

// A playlist given as a whole (koru --playlist): its first 128 entries in
// order, the rest -1, the position -1 so the first step goes to the first
// entry. Entries that are no patch index are kept as -1 (empty). No entry
// has a title or note.
void SetPlaylist(const std::vector<int32_t>& entries);
