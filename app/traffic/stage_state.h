// SPDX-License-Identifier: GPL-3.0-or-later
// What the stage view shows, gathered from the editor, the patchbank and the
// playlist: plain values, so the view only draws them and tests compare
// them. UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "patch_text.h"

struct StagePort {
  QString name;
  bool input = false;
  bool active = false;  // a message passed within the last moments
};

struct StageState {
  int livePatch = 0;  // 0-127
  QString liveName;
  int shownPatch = 0;  // the patch the editor shows
  QString shownName;
  int soloFilter = -1;    // the one filter that plays while solo is on, else -1
  int playlistCount = 0;  // entries in use; 0 = no playlist
  int playlistPos = -1;   // the entry stepped to last, -1 = none yet
  // The entries a step back and a step forward go to: the song's title,
  // or "%i - %s" for an entry without one; empty for an empty entry.
  QString previousEntry;
  QString nextEntry;
  // The song stepped to last, from the setlist: its title and its note
  // (lines joined by '\n'); empty before the first step and for an entry
  // without them.
  QString songTitle;
  QString songNote;
  uint64_t lost = 0;      // messages lost, as the status bar counts them
  std::vector<StagePort> ports;

  // The live sound is not the patch the editor shows: another patch is
  // shown, or solo plays one filter of it.
  bool Differs() const { return livePatch != shownPatch || soloFilter >= 0; }
};

// PatchNameText (the name of patch 'index' as the patch list shows it)
// comes from ui/patch_text.h.
// The playlist item text of an entry: "%i - %s", empty for an empty entry.
QString PlaylistEntryText(int32_t entry);

// The text of playlist entry 'index' (0-127) on the stage: its song's
// title, else PlaylistEntryText.
QString StageEntryText(int index);

// Fills the playlist part of a state from g_playlist, g_playlistCount,
// g_playlistPos and the songs' texts: the neighbours are the entries a step
// each way reaches, from the last round to the first.
void GatherPlaylist(StageState& state);
