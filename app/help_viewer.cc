#include "help_viewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app_prompts.h"

QString HelpFilePath() {
  const QDir folder(QCoreApplication::applicationDirPath());
  for (const char* name : {"koru.html", "KORU.HLP"}) {
    const QFileInfo file(folder.filePath(QString::fromLatin1(name)));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

void OpenHelp(QWidget* parent) {
  const QString path = HelpFilePath();
  if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    AppPrompts().showMessage(parent, QStringLiteral("Unable to open the KORU help."));
  }
}
