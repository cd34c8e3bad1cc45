// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist: patch indexes to step through live. Global for the run, kept
// in no file; emptied by the document's constructor, edited by the Playlist
// dialog, stepped by the editor view. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kPlaylistSize = 128;

// Patch indexes 0-127 in playing order; -1 = empty.
extern std::array<int32_t, kPlaylistSize> g_playlist;
// Entries in use.
extern int32_t g_playlistCount;
// The entry stepped to last; -1 = none yet.
extern int32_t g_playlistPos;

// All entries to -1 and the position to -1; the count is left alone.
void EmptyPlaylist();

// A playlist given as a whole (koru --playlist): its first 128 entries in
// order, the rest -1, the position -1 so the first step goes to the first
// entry. Entries that are no patch index are kept as -1 (empty).
void SetPlaylist(const std::vector<int32_t>& entries);
