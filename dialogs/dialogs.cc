// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points: each builds its dialog, runs it modally and leaves the
// committing to the dialog itself.
#include "dialogs.h"

#include "cc_router_dlg.h"
#include "copy_patch_dlg.h"
#include "effect_pg_dlg.h"
#include "ext_controller_dlg.h"
#include "master_channel_dlg.h"
#include "midi_ports_dlg.h"
#include "patch_name_dlg.h"
#include "playlist_dlg.h"
#include "voice_names_dlg.h"

// Each entry point keeps its dialog on the stack and blocks in exec() until it closes, so what the
// caller passes by reference or pointer has to stay valid just for the call. exec() runs its own
// event loop, which keeps other events flowing meanwhile.
void RunMidiPortsDialog(QWidget* parent, CPortManager& ports, CDeviceWatcher* devices) {
  CMidiPortsDlg dlg(ports, parent, devices);
  dlg.exec();
}

void RunMasterChannelDialog(QWidget* parent, CEngineSettings& settings, CLiveTableWriter& learning) {
  CMasterChannelDlg dlg(settings, learning, parent);
  dlg.exec();
}

void RunExtControllerDialog(QWidget* parent, CEngineSettings& settings, CLiveTableWriter& learning) {
  CExtControllerDlg dlg(settings, learning, parent);
  dlg.exec();
}

void RunVoiceNamesDialog(QWidget* parent, CKoruDoc& doc, int* changed) {
  (void)doc;  // the dialog edits the document's tables, not the document
  if (changed) *changed = 0;
  CVoiceNamesDlg dlg(changed, parent);
  dlg.exec();
}

void RunEffectPGDialog(QWidget* parent, CKoruDoc& doc, CEngineSends& sends, PatchRecord* patch,
                       uint32_t* windowSlot) {
  // The constructor writes *windowSlot, so the id is there before exec() starts; the destructor
  // leaves it in place.
  CEffectPGDlg dlg(doc, sends, patch, windowSlot, parent);
  dlg.exec();
}

void RunCcRouterDialog(QWidget* parent, CLiveTableWriter& writer) {
  CCcRouterDlg dlg(writer, parent);
  dlg.exec();
}

void RunPlaylistDialog(QWidget* parent) {
  CPlaylistDlg dlg(parent);
  dlg.exec();
}

void RunCopyPatchDialog(QWidget* parent, int currentPatch, int* changed) {
  CCopyPatchDlg dlg(currentPatch, changed, parent);
  dlg.exec();
}

// Here the result of exec() counts: Cancel, Escape and the close box all end as Rejected and give
// false.
bool RunPatchNameDialog(QWidget* parent, QString* name) {
  CPatchNameDlg dlg(name, parent);
  return dlg.exec() == QDialog::Accepted;
}
