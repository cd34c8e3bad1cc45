// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's main window "KORU Install": runs the directory dialog when
// it is created and, when the dialog was left with Install, the installation.
#pragma once

#include <QEvent>
#include <QMainWindow>
#include <QString>

#include "install_locations.h"
#include "installer.h"

class CProgressView;

class CInstallWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit CInstallWindow(InstallLocations locations, QWidget* parent = nullptr);

  // The window's creation step: runs the directory dialog, owned by the
  // still hidden window. Install posts the installation to the window and
  // gives true; Abort gives false, and the program ends with exit code 0.
  bool Create();

  const CProgressView* Progress() const { return m_view; }

  // The event of its own type that Create posts to start the installation.
  static constexpr QEvent::Type kInstallEvent = static_cast<QEvent::Type>(QEvent::User + 1);

 signals:
  // The quit message: the program ends with this exit code.
  void Finished(int exitCode);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnInstall();
  void OnExit();
  void ReportFailure();

  InstallLocations m_locations;
  CProgressView* m_view = nullptr;
  QString m_installDir;
  InstallResult m_result;
};
