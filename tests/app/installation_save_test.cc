// SPDX-License-Identifier: GPL-3.0-or-later
// KORU never writes into its installation: the example bank opened from the
// installation's data folder (a folder of the test standing in for
// /usr/share/koru) is saved elsewhere through Save As, after a message, and
// a Save As into that folder is refused. The file there stays as it was.
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "doc_framework.h"
#include "file_bytes.h"
#include "temp_folder.h"

class InstallationSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_data.Path())); }
  void cleanup() { qunsetenv("XDG_DATA_HOME"); }
  void SaveOfTheExampleBankAsksWhereElse();
  void CancellingTheSaveAsWritesNothing();
  void SaveAsIntoTheInstallationIsRefused();
  void ABankOutsideIsSavedInPlace();

 private:
  // The installation's data folder with its example bank, opened and edited.
  void OpenExample(CAppFixture& f) {
    // A bank written by KORU itself, as the package's is, before the folder
    // is known as the installation.
    QCOMPARE(f.app->Framework()->SaveQuietly(QString::fromStdString(m_install.File("KORU.PBK"))),
             FileError::kNone);
    m_example = ReadBytes(m_install.File("KORU.PBK"));
    QCOMPARE(m_example.size(), size_t(174080));
    f.app->Framework()->SetProtectedFolder(QString::fromStdString(m_install.Path()));
    QVERIFY(f.app->Framework()->OpenDocumentFile(QString::fromStdString(m_install.File("KORU.PBK"))));
    f.SwitchOn(0);
    QVERIFY(f.Doc().IsModified());
    CScriptedPrompts::messages.clear();
    CScriptedPrompts::proposedSavePaths.clear();
  }
  QString InstallationText() const {
    return QString::fromStdString(m_install.File("KORU.PBK")) +
           " belongs to KORU's installation, which KORU never changes.\n"
           "Choose another name or folder for your patchbank.";
  }

  CTempFolder m_install{"koru-installation"};
  CTempFolder m_data{"koru-user-data"};
  std::vector<uint8_t> m_example;
};

void InstallationSaveTest::SaveOfTheExampleBankAsksWhereElse() {
  CAppFixture f;
  OpenExample(f);
  const QString mine = f.Path("mine.pbk");
  CScriptedPrompts::savePath = mine;
  f.Frame().Action(Cmd::kFileSave)->trigger();
  QCOMPARE(CScriptedPrompts::messages, std::vector<QString>{InstallationText()});
  // The user's data folder is proposed, under the bank's own name.
  QCOMPARE(CScriptedPrompts::proposedSavePaths,
           QStringList{QString::fromStdString(m_data.File("koru/KORU.PBK"))});
  QCOMPARE(ReadBytes(m_install.File("KORU.PBK")), m_example);
  QCOMPARE(QFileInfo(mine).size(), qint64(174080));
  QVERIFY(!f.Doc().IsModified());
  QCOMPARE(QString::fromStdString(f.Doc().GetPathName()), mine);
  // From now on the bank is the user's: Save writes it without a question.
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  CScriptedPrompts::messages.clear();
  f.Frame().Action(Cmd::kFileSave)->trigger();
  QVERIFY(CScriptedPrompts::messages.empty());
  QCOMPARE(CScriptedPrompts::proposedSavePaths.size(), 1);
  QVERIFY(!f.Doc().IsModified());
}

void InstallationSaveTest::CancellingTheSaveAsWritesNothing() {
  CAppFixture f;
  OpenExample(f);
  CScriptedPrompts::savePath.clear();  // Cancel
  QVERIFY(!f.app->Framework()->OnFileSave());
  QCOMPARE(ReadBytes(m_install.File("KORU.PBK")), m_example);
  QVERIFY(f.Doc().IsModified());
  // The save question at the end takes the same way.
  CScriptedPrompts::answer = SaveAnswer::kYes;
  QVERIFY(!f.app->Framework()->SaveModified());
  QCOMPARE(ReadBytes(m_install.File("KORU.PBK")), m_example);
}

void InstallationSaveTest::SaveAsIntoTheInstallationIsRefused() {
  CAppFixture f;
  OpenExample(f);
  for (const std::string name : {"KORU.PBK", "new.pbk"}) {
    CScriptedPrompts::messages.clear();
    CScriptedPrompts::savePath = QString::fromStdString(m_install.File(name));
    QVERIFY(!f.app->Framework()->OnFileSaveAs());
    QCOMPARE(CScriptedPrompts::messages.size(), size_t(1));
    QVERIFY(CScriptedPrompts::messages[0].contains("belongs to KORU's installation"));
  }
  QCOMPARE(ReadBytes(m_install.File("KORU.PBK")), m_example);
  QVERIFY(!Exists(m_install.File("new.pbk")));
  QVERIFY(f.Doc().IsModified());
}

void InstallationSaveTest::ABankOutsideIsSavedInPlace() {
  CAppFixture f;
  f.app->Framework()->SetProtectedFolder(QString::fromStdString(m_install.Path()));
  CScriptedPrompts::savePath = f.Path("set.pbk");
  QVERIFY(f.app->Framework()->OnFileSaveAs());
  f.SwitchOn(0);
  CScriptedPrompts::proposedSavePaths.clear();
  QVERIFY(f.app->Framework()->OnFileSave());
  QVERIFY(CScriptedPrompts::messages.empty());
  QVERIFY(CScriptedPrompts::proposedSavePaths.isEmpty());
  QVERIFY(!f.Doc().IsModified());
}

QTEST_MAIN(InstallationSaveTest)
#include "installation_save_test.moc"
