#include "help_viewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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

namespace {

// The installed help is called KORU.HLP; a desktop viewer knows a page by its
// extension, so such a file is shown from a copy named .html.
QString ViewableHelpPath(const QString& path) {
  // The test is case-sensitive, so KORU.HLP goes on to be copied while koru.html is used in place.
  // An empty path stays empty, which the caller takes as failure.
  if (path.isEmpty() || path.endsWith(QLatin1String(".html"))) return path;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!QDir().mkpath(folder)) return {};
  const QString copy = QDir(folder).filePath(QStringLiteral("koru-help.html"));
  // QFile::copy does not overwrite, so a copy left from an earlier call has to go first; otherwise
  // the copy would fail.
  QFile::remove(copy);
  return QFile::copy(path, copy) ? copy : QString();
}

}  // namespace

void OpenHelp(QWidget* parent) {
  const QString path = ViewableHelpPath(HelpFilePath());
  if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    AppPrompts().showMessage(parent, QStringLiteral("Unable to open the KORU help."));
  }
}
