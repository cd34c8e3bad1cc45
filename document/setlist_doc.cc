// SPDX-License-Identifier: GPL-3.0-or-later
#include "setlist_doc.h"

#include <algorithm>

#include "patch_record.h"
#include "playlist.h"

// Converts between the global playlist and a setlist value, and keeps the file state around it.
// Open and New put songs into the playlist through Apply; Save and IsModified read them back
// through Current, which skips entries that name no patch. Once a setlist is in use, a change is
// found by comparing Current with m_saved, so edits to the playlist need not report themselves.
Setlist CSetlistDoc::Current() {
  Setlist setlist;
  const int count = std::clamp<int>(g_playlistCount, 0, kPlaylistSize);
  for (int i = 0; i < count; ++i) {
    const int32_t entry = g_playlist[size_t(i)];
    if (entry < 0 || entry >= kPatches) continue;  // an empty entry selects nothing and is no song
    const PlaylistSongText& text = g_playlistSongs[size_t(i)];
    setlist.songs.push_back({text.title, entry, text.note});
  }
  return setlist;
}

void CSetlistDoc::Apply(const Setlist& setlist) {
  EmptyPlaylist();
  // Songs beyond kPlaylistSize are left out, which keeps both arrays within bounds.
  const size_t count = std::min(setlist.songs.size(), size_t(kPlaylistSize));
  for (size_t i = 0; i < count; ++i) {
    const SetlistSong& song = setlist.songs[i];
    g_playlist[i] = song.patchIndex >= 0 && song.patchIndex < kPatches ? song.patchIndex : -1;
    g_playlistSongs[i] = {song.title, song.note};
  }
  g_playlistCount = int32_t(count);
}

void CSetlistDoc::New() {
  Apply({});
  m_path.clear();
  m_saved = {};
  m_inUse = true;
}

SetlistError CSetlistDoc::Open(const std::string& path) {
  Setlist setlist;
  SetlistError error = ReadSetlist(path, setlist);
  if (!error.Ok()) return error;
  Apply(setlist);
  m_path = path;
  // Taken from the playlist and not from the file's songs: where Apply shortened the list or
  // Current skips an entry, the two differ, and a setlist just opened would count as modified.
  m_saved = Current();
  m_inUse = true;
  return error;
}

SetlistError CSetlistDoc::Save(const std::string& path) {
  // One snapshot is both written and remembered, so m_saved matches the file.
  const Setlist current = Current();
  SetlistError error = WriteSetlist(path, current);
  if (!error.Ok()) return error;
  m_path = path;
  m_saved = current;
  m_inUse = true;
  return error;
}

std::string CSetlistDoc::Title() const {
  if (m_path.empty()) return kUntitledSetlist;
  const size_t slash = m_path.find_last_of('/');
  return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

bool CSetlistDoc::IsModified() const {
  const Setlist current = Current();
  if (m_inUse) return current != m_saved;
  // A plain playlist is no setlist: only songs' texts would be lost.
  return std::any_of(current.songs.begin(), current.songs.end(),
                     [](const SetlistSong& song) { return !song.title.empty() || !song.note.empty(); });
}

std::string CSetlistDoc::SaveQuestionText() const {
  return "Save changes to the setlist " + (m_path.empty() ? Title() : m_path) + "?";
}
