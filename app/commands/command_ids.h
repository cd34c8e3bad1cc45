// SPDX-License-Identifier: GPL-3.0-or-later
// Command ids of the menus, the accelerators and the toolbar, and the ids of
// the status-bar panes. The numbers are those of the program's resources.
#pragma once

namespace Cmd {
inline constexpr int kSeparator = 0;

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kCreatePatchList = 32788;
inline constexpr int kRecentFile1 = 57616;  // to 57619
inline constexpr int kRecentFileCount = 4;
inline constexpr int kAppExit = 57665;
// The setlist around the playlist: KORU's own.
inline constexpr int kSetlistNew = 32820;
inline constexpr int kSetlistOpen = 32821;
inline constexpr int kSetlistSave = 32822;
inline constexpr int kSetlistSaveAs = 32823;
inline constexpr int kRecentSetlist1 = 32824;  // to 32827
inline constexpr int kRecentSetlistCount = 4;
static_assert(kRecentSetlistCount == kRecentFileCount, "the File menu builds both recent lists alike");

// Edit
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kCopyFilter = 57634;
inline constexpr int kPasteFilter = 57637;
inline constexpr int kResetNotes = 32782;
inline constexpr int kSolo = 32772;
inline constexpr int kDecrementFilter = 32781;
inline constexpr int kIncrementFilter = 32779;
inline constexpr int kCopyPatch = 32771;
inline constexpr int kPlaylist = 32790;
inline constexpr int kPlaylistIncrement = 32791;
inline constexpr int kPlaylistDecrement = 32792;

// Midi
inline constexpr int kRefreshPatch = 32784;
inline constexpr int kPanic = 32785;
inline constexpr int kCcRouter = 32789;

// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kStageView = 32810;
inline constexpr int kLeaveStageView = 32811;  // Esc while the stage view is shown; in no menu
inline constexpr int kMidiMonitor = 32812;

// Setup
inline constexpr int kMidiPorts = 32768;
inline constexpr int kMasterChannel = 32769;
inline constexpr int kController = 32787;
inline constexpr int kVoiceNames = 32783;
inline constexpr int kReleaseWherePlayed = 32813;

// Help
inline constexpr int kHelp = 57669;
inline constexpr int kAbout = 57664;
}  // namespace Cmd

// Status-bar panes.
namespace Pane {
inline constexpr int kMessage = 0;
inline constexpr int kSolo = 59142;
inline constexpr int kCapsLock = 59137;
inline constexpr int kNumLock = 59138;
inline constexpr int kScrollLock = 59139;
// KORU's own: the MIDI connection (system, server, ports).
inline constexpr int kMidi = 59200;
// KORU's own: the live patch sends to a port that is not open.
inline constexpr int kPortWarning = 59201;
}  // namespace Pane
