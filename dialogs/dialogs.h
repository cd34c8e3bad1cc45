// SPDX-License-Identifier: GPL-3.0-or-later
// The setup dialogs: one entry point per dialog. Each builds its dialog,
// runs it modally and commits exactly as the dialog's own rules say, before
// it returns; callers ignore the outcome unless a changed flag is given.
// All of them run on the user-interface thread. Window messages (remote
// patch changes, panic, playlist steps) keep being handled while any of
// these dialogs is open.
#pragma once

#include <cstdint>

class QString;
class QWidget;
class CEngineSends;
class CLiveTableWriter;
class CEngineSettings;
class CPortManager;
class CDeviceWatcher;
class CKoruDoc;
struct PatchRecord;

// Setup > Midi Ports (32768). Fills both lists from the engine; on OK
// applies the input list, then the output list; Cancel applies nothing.
// With a device watcher, the lists follow the devices while it is open.
void RunMidiPortsDialog(QWidget* parent, CPortManager& ports, CDeviceWatcher* devices = nullptr);

// Setup > Master Channel (32769). Commits through SetMasterChannel on OK;
// "Learn" listens through the live table's writer.
void RunMasterChannelDialog(QWidget* parent, CEngineSettings& settings, CLiveTableWriter& learning);

// Setup > Controller (32787). Commits panic, decrement and increment
// controllers on OK; Escape and the close box commit nothing.
void RunExtControllerDialog(QWidget* parent, CEngineSettings& settings, CLiveTableWriter& learning);

// Setup > Voice Names / Panic (32783), for the document's OnVoiceNames.
// Edits g_voiceSetIndex and g_panicWithNotes at once. *changed is set to 0
// first and to 1 when a set or a panic switch was changed; the caller then
// writes koru.cfg and posts WM_VOICENAMES_CHANGED to g_filterViewWnd.
void RunVoiceNamesDialog(QWidget* parent, CKoruDoc& doc, int* changed);

// Editor button "Effect P&G" (267). Edits the four effect program changes of
// *patch at once, sends each change and sets the document's modified flag.
// While open, its window id is in *windowSlot (the editor's
// m_hEffectDialog): post WM_EFFECT_PATCH_CHANGED (0x418) to it with the new current
// PatchRecord* in lParam whenever another patch becomes current. The caller
// sets *windowSlot to 0 after the call returns.
void RunEffectPGDialog(QWidget* parent, CKoruDoc& doc, CEngineSends& sends, PatchRecord* patch,
                       uint32_t* windowSlot);

// Midi > Global CC Router (32789). Every change reaches g_routes and the
// live patch table (SetControllerRouter) at once.
void RunCcRouterDialog(QWidget* parent, CLiveTableWriter& writer);

// Edit > Playlist (32790). "&Exit" stores the playlist and sets
// g_playlistPos to -1; "&Clear" empties it at once; otherwise the stored
// playlist (entries and count) is left alone, also by Escape. A 129th item
// is refused with a beep.
void RunPlaylistDialog(QWidget* parent);

// Edit > Copy Patch (32771), for the document's OnCopyPatch. Copies patches
// of g_patchbank in place, never onto currentPatch (the live patch when it
// opens) nor onto g_currentPatch (the live one now); Undo Last waits while
// its patch is live.
// *changed is set to 0 first and to 1 after any copy; the caller then sets
// the document's modified flag and posts WM_PATCHLIST_CHANGED.
void RunCopyPatchDialog(QWidget* parent, int currentPatch, int* changed);

// Editor button "Patch Name" (253). On OK *name takes the edited text (at
// most 30 characters, each of them Latin-1) and true is returned; Cancel,
// Escape and the close box leave *name alone and return false. On OK the
// caller stores *name into the patch the dialog was opened on, refreshes
// its list and sets the document's modified flag; otherwise it changes
// nothing.
bool RunPatchNameDialog(QWidget* parent, QString* name);

// Writes one PNG per dialog into folder (created when missing), named
// dialog_<name>.png, each dialog filled as it would open now: from the
// engine's parts, the document's storage, g_patchbank and g_currentPatch.
// Nothing is committed or sent (filling the port lists erases the profile's
// names of devices that are gone, as opening the MIDI Ports dialog does).
void RenderDialogScreenshots(const QString& folder, CPortManager& ports, CEngineSettings& settings,
                             CLiveTableWriter& writer, CEngineSends& sends, CKoruDoc& doc);
