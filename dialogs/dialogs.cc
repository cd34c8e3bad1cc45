// The entry points: each builds its dialog, runs it modally and leaves the
// committing to the dialog itself.
#include "dialogs.h"

#include "copy_patch_dlg.h"
#include "patch_name_dlg.h"
#include "playlist_dlg.h"
#include "voice_names_dlg.h"

void RunVoiceNamesDialog(QWidget* parent, CKoruDoc& doc, int* changed) {
  (void)doc;  // the dialog edits the document's tables, not the document
  if (changed) *changed = 0;
  CVoiceNamesDlg dlg(changed, parent);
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

bool RunPatchNameDialog(QWidget* parent, QString* name) {
  CPatchNameDlg dlg(name, parent);
  return dlg.exec() == QDialog::Accepted;
}
