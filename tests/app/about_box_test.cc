// SPDX-License-Identifier: GPL-3.0-or-later
// The About box names the program, its version and its licence.
#include <QLabel>
#include <QtTest>

#include "about_dlg.h"

// Builds the About dialog without showing it and reads two labels found by object name, so
// renaming a label breaks the test even when its text is right.
class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void NamesTheVersionAndTheLicence();
};

void AboutBoxTest::NamesTheVersionAndTheLicence() {
  CAboutDlg box;
  QCOMPARE(box.objectName(), QStringLiteral("id100"));
  const auto* version = box.findChild<QLabel*>(QStringLiteral("version"));
  const auto* licence = box.findChild<QLabel*>(QStringLiteral("licence"));
  // findChild gives null for a name or type that does not match, and the lines below read through
  // both pointers.
  QVERIFY(version && licence);
  QVERIFY2(version->text().contains(QStringLiteral("Version 2.01")), qPrintable(version->text()));
  QVERIFY2(licence->text().contains(QStringLiteral("GNU General Public License, version 3 or later")),
           qPrintable(licence->text()));
  QVERIFY2(licence->text().contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(licence->text()));
}

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
