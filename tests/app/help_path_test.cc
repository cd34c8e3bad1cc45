// SPDX-License-Identifier: GPL-3.0-or-later
// Where F1 finds the help: beside the program (the build tree, the
// installer's program directory) or in the documentation folder of an
// installed package, relative to the program.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "help_viewer.h"

class HelpPathTest : public QObject {
  Q_OBJECT

 private slots:
  void FindsTheHelpOfEachLayout_data();
  void FindsTheHelpOfEachLayout();
};

void HelpPathTest::FindsTheHelpOfEachLayout_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QString>("found");
  QTest::newRow("build tree") << QStringList{"bin/koru.html"} << "bin/koru.html";
  QTest::newRow("installer") << QStringList{"bin/KORU.HLP"} << "bin/KORU.HLP";
  QTest::newRow("package") << QStringList{"share/doc/koru/koru.html"} << "share/doc/koru/koru.html";
  QTest::newRow("beside wins") << QStringList{"bin/KORU.HLP", "share/doc/koru/koru.html"} << "bin/KORU.HLP";
  QTest::newRow("none") << QStringList{"share/doc/koru/README.md", "share/koru/KORU.PBK"} << "";
}

void HelpPathTest::FindsTheHelpOfEachLayout() {
  QFETCH(QStringList, files);
  QFETCH(QString, found);
  QTemporaryDir root;
  QVERIFY(QDir(root.path()).mkpath("bin"));
  for (const QString& name : files) {
    QVERIFY(QDir(root.path()).mkpath(QFileInfo(name).path()));
    QFile file(root.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const QString expected = found.isEmpty() ? QString() : QFileInfo(root.filePath(found)).absoluteFilePath();
  QCOMPARE(HelpFilePathIn(root.filePath("bin")), expected);
}

QTEST_GUILESS_MAIN(HelpPathTest)
#include "help_path_test.moc"
