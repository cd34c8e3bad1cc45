// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshot.h"

#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

QString SnapshotFolder() { return qEnvironmentVariable("KORU_INSTALL_SNAPSHOT"); }

}  // namespace

void SaveSnapshot(QWidget* widget, const char* fileName) {
  const QString folder = SnapshotFolder();
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  widget->grab().save(QDir(folder).filePath(QString::fromUtf8(fileName)), "PNG");
}

void SaveSnapshotWhenShown(QWidget* widget, const char* fileName) {
  if (SnapshotFolder().isEmpty()) return;
  // Runs in the dialog's own event loop, after it was shown.
  QTimer::singleShot(0, widget, [widget, fileName] { SaveSnapshot(widget, fileName); });
}
