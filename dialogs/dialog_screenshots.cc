// SPDX-License-Identifier: GPL-3.0-or-later
// PNGs of every dialog as it opens now, for the application's screenshot
// command. The dialogs are shown off screen and closed untouched.
#include <QDir>
#include <QPixmap>
#include <QString>

#include "cc_router_dlg.h"
#include "copy_patch_dlg.h"
#include "dialogs.h"
#include "editor_state.h"
#include "effect_pg_dlg.h"
#include "ext_controller_dlg.h"
#include "master_channel_dlg.h"
#include "midi_ports_dlg.h"
#include "patch_name_dlg.h"
#include "patch_text.h"
#include "patchbank.h"
#include "playlist_dlg.h"
#include "voice_names_dlg.h"

namespace {

// Shows the dialog so that it is laid out and polished as on a real opening, then grabs the widget
// into a pixmap. The attribute has to be set before show(), or the window would appear on the
// desktop. hide() ends the display without accept() or reject(), so no commit code that hangs on
// OK is run.
void Save(QDialog& dlg, const QString& folder, const char* name) {
  dlg.setAttribute(Qt::WA_DontShowOnScreen);
  dlg.show();
  dlg.grab().save(QDir(folder).filePath(QStringLiteral("dialog_%1.png").arg(QLatin1String(name))));
  dlg.hide();
}

}  // namespace

void RenderDialogScreenshots(const QString& folder, CPortManager& ports, CEngineSettings& settings,
                             CLiveTableWriter& writer, CEngineSends& sends, CKoruDoc& doc) {
  // mkpath also creates missing parents and accepts a folder that exists; saving a pixmap creates
  // no folder.
  QDir().mkpath(folder);
  {
    CMidiPortsDlg dlg(ports);
    Save(dlg, folder, "midi_ports");
  }
  {
    CMasterChannelDlg dlg(settings, writer);
    Save(dlg, folder, "master_channel");
  }
  {
    CExtControllerDlg dlg(settings, writer);
    Save(dlg, folder, "ext_controller");
  }
  {
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    Save(dlg, folder, "voice_names");
  }
  {
    // An index outside 0 to kPatches - 1 must not reach the array. The dialog then gets a null
    // patch and opens with no selection in its combos; the null after it means that no window id
    // is recorded.
    PatchRecord* patch =
        (g_currentPatch >= 0 && g_currentPatch < kPatches) ? g_patchbank[g_currentPatch] : nullptr;
    CEffectPGDlg dlg(doc, sends, patch, nullptr);
    Save(dlg, folder, "effect_pg");
  }
  {
    CCcRouterDlg dlg(writer);
    Save(dlg, folder, "cc_router");
  }
  {
    CPlaylistDlg dlg;
    Save(dlg, folder, "playlist");
  }
  {
    int changed = 0;
    CCopyPatchDlg dlg(g_currentPatch, &changed);
    Save(dlg, folder, "copy_patch");
  }
  {
    QString name = PatchNameText(g_currentPatch);
    CPatchNameDlg dlg(&name);
    Save(dlg, folder, "patch_name");
  }
}
