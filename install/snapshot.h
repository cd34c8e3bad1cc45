// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the installer for its documentation and the medium's trial
// run: when KORU_INSTALL_SNAPSHOT names a folder, the dialog and the window
// are saved there as PNG files. Without it nothing happens.
#pragma once

class QWidget;

// Saves the widget as it looks now.
void SaveSnapshot(QWidget* widget, const char* fileName);
// Saves the widget once it has been shown (a dialog about to run).
void SaveSnapshotWhenShown(QWidget* widget, const char* fileName);
