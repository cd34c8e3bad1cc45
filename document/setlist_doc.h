// SPDX-License-Identifier: GPL-3.0-or-later
// The open setlist: the playlist (g_playlist, g_playlistCount and the songs'
// texts beside the entries, records/playlist.h) is its running order, and
// this keeps the file around it: its path, whether it changed since it was
// opened or saved, and the open, save and new that read and write it whole.
// The playlist's stepping knows nothing of it; any change to the playlist,
// through the dialog or the command line, is a change of the setlist.
//
// A KORU that never opened or made a setlist keeps the playlist as it
// always did: it is never "modified" for a playlist of patches alone, only
// once a song has a title or a note. UI thread.
#pragma once

#include <string>

#include "setlist_file.h"

inline constexpr const char* kSetlistExtension = ".setlist";
inline constexpr const char* kSetlistFilterName = "Setlists (*.setlist)";
inline constexpr const char* kUntitledSetlist = "Untitled";

class CSetlistDoc {
 public:
  // The running order as a setlist: the entries in use that name a patch,
  // each with its title and note.
  static Setlist Current();
  // Makes 'setlist' the running order; the next step goes to its first song.
  static void Apply(const Setlist& setlist);

  // A new, empty setlist without a file.
  void New();
  // Reads 'path' and makes it the running order; on failure nothing changes.
  SetlistError Open(const std::string& path);
  // Writes the running order to 'path', which becomes the setlist's file;
  // on failure the setlist stays as it was (and the file too).
  SetlistError Save(const std::string& path);

  // The setlist's file; empty before it has one.
  const std::string& Path() const { return m_path; }
  // Its file's name, or kUntitledSetlist.
  std::string Title() const;
  // A setlist was opened, made or saved in this run: its changes count.
  bool InUse() const { return m_inUse; }
  // Changes since the open or the last save that would be lost at exit.
  bool IsModified() const;
  // "Save changes to the setlist <path or title>?"
  std::string SaveQuestionText() const;

 private:
  std::string m_path;
  Setlist m_saved;  // the running order as opened or saved last
  bool m_inUse = false;
};
