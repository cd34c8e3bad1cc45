// SPDX-License-Identifier: GPL-3.0-or-later
// install: copies KORU from the installation medium into a program directory
// and puts KORU's program group into the desktop's menu.
#include <QApplication>

#include "install_locations.h"
#include "install_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The medium is the folder this program was started from.
  CInstallWindow window(LocationsFromEnvironment(QCoreApplication::applicationDirPath().toStdString()));
  if (!window.Create()) return 0;
  QObject::connect(&window, &CInstallWindow::Finished, &application, &QCoreApplication::exit,
                   Qt::QueuedConnection);
  window.show();
  return application.exec();
}
