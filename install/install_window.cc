// SPDX-License-Identifier: GPL-3.0-or-later
#include "install_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>

#include "copy_table.h"
#include "directory_dialog.h"
#include "koru_icon.h"
#include "progress_view.h"
#include "snapshot.h"

namespace {

// Shows the installer window and drives one installation from it. Create asks for the directory
// and posts an event; once the event loop runs, event() passes it to OnInstall, which runs a
// CInstaller and draws its texts in the progress view. The result decides between a message box
// and a quiet end. Installing, closing and the Exit menu entry all end in Finished, which carries
// the exit code.
constexpr QRect kWindowPlace{50, 50, 350, 200};
constexpr const char* kCaption = "KORU Install";

}  // namespace

CInstallWindow::CInstallWindow(InstallLocations locations, QWidget* parent)
    : QMainWindow(parent), m_locations(std::move(locations)) {
  setObjectName("InstallerClass");
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowIcon(KoruIcon());
  QAction* exit = menuBar()->addAction(QStringLiteral("&Exit KORU Install"));
  exit->setObjectName("40002");
  connect(exit, &QAction::triggered, this, &CInstallWindow::OnExit);
  m_view = new CProgressView(this);
  setCentralWidget(m_view);
  move(kWindowPlace.topLeft());
  resize(kWindowPlace.size());
}

bool CInstallWindow::Create() {
  CDirectoryDialog dialog(QString::fromStdString(DefaultProgramDirectory()), this);
  SaveSnapshotWhenShown(&dialog, "directory-dialog.png");
  if (dialog.exec() == 0) return false;
  m_installDir = dialog.Directory();
  // Posted rather than called, so the installation waits for the event loop; by then the caller
  // has connected Finished and shown the window. The event queue owns and deletes the event.
  QCoreApplication::postEvent(this, new QEvent(kInstallEvent));
  return true;
}

bool CInstallWindow::event(QEvent* event) {
  if (event->type() != kInstallEvent) return QMainWindow::event(event);
  OnInstall();
  return true;
}

void CInstallWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit Finished(0);
}

void CInstallWindow::OnExit() { emit Finished(0); }

void CInstallWindow::OnInstall() {
  // Capturing this is enough, as the installer lives no longer than this call and draws while
  // InstallFiles runs.
  CInstaller installer(m_locations, [this](int x, int y, const std::string& text) {
    m_view->DrawText(QPoint(x, y), QString::fromStdString(text));
  });
  m_result = installer.InstallFiles(m_installDir.toStdString());
  SaveSnapshot(this, "install-window.png");
  // A program manager that could not be reached is not a failure here: groupRegistered is not
  // looked at and the exit code stays 0.
  const bool failed = m_result.refused || !m_result.failed.empty();
  if (failed) ReportFailure();
  emit Finished(failed ? 1 : 0);
}

// The window closes as soon as the installation has run, so a failure is
// also told in a message box the user has to acknowledge.
void CInstallWindow::ReportFailure() {
  QString text;
  // A refused directory stops before the copying, so there are no file names to list in that case.
  if (m_result.refused) {
    text = QStringLiteral(
               "The program directory\n%1\nis too long: every file path in it must fit in %2 bytes.\n"
               "Nothing was installed. Please choose a shorter directory.")
               .arg(m_installDir)
               .arg(kPathBufferSize - 1);
  } else {
    QStringList names;
    for (const std::string& name : m_result.failed) names << QString::fromStdString(name);
    text = QStringLiteral("These files could not be installed:\n%1").arg(names.join(QStringLiteral("\n")));
  }
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kCaption), text, QMessageBox::Ok, this);
  box.setObjectName("failure");
  box.exec();
}
