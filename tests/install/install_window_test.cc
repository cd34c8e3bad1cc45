// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's window and dialog, driven in-process on the offscreen
// platform.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "directory_dialog.h"
#include "install_window.h"
#include "medium_fixture.h"
#include "progress_view.h"

namespace {

// Runs action on the modal widget as soon as one is open; zero timers only,
// so nothing depends on how fast the machine is.
void WhenModal(std::function<void(QWidget*)> action, int triesLeft = 100000) {
  // Each try waits for one turn of whichever event loop is running, including the nested loop of a
  // modal dialog. The call therefore has to come before the one that opens the dialog, which
  // blocks until the dialog closes. The action is copied into the next try, because the captures
  // of this lambda are const.
  QTimer::singleShot(0, [action = std::move(action), triesLeft] {
    if (QWidget* modal = QApplication::activeModalWidget())
      action(modal);
    else if (triesLeft > 0)
      WhenModal(action, triesLeft - 1);
    else
      qWarning("no modal widget appeared");
  });
}

// The installation posted by Create runs; gives the exit code.
int RunUntilFinished(CInstallWindow& window) {
  // The connection has to be made before exec starts, since an exit sent to a loop that is not yet
  // running is lost and the test would hang. The int carried by Finished becomes the value that
  // exec returns.
  QEventLoop loop;
  QObject::connect(&window, &CInstallWindow::Finished, &loop, &QEventLoop::exit);
  window.show();
  return loop.exec();
}

// Only arranges the answer and returns at once, so call it before Create opens the dialog. The
// button pointer is kept until the timer fires; the callers pass string literals, which live long
// enough.
void AnswerDialog(const QString& directory, const char* button) {
  WhenModal([directory, button](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("1000")->setText(directory);
    dialog->findChild<QPushButton*>(button)->click();
  });
}

// The comparison is exact, trailing spaces included. findChildren searches all levels, so labels
// inside group boxes are found too.
bool HasLabel(const QWidget* parent, const QString& text) {
  for (const QLabel* label : parent->findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

}  // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it; a slot
// ending in _data supplies the rows of its namesake. The plain private methods are helpers and are
// not run by themselves.
class InstallWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CTestHome> m_home;
  std::unique_ptr<CTestMedium> m_medium;

  QString ProgramDir() const { return QString::fromStdString(m_home->Home()) + "/KORU20"; }
  bool NothingInstalled() const {
    return !Exists(ProgramDir().toStdString()) && !Exists(m_home->SettingsDir() + "/KORU.INI") &&
           !Exists(m_home->ApplicationsDir());
  }
  // The locations are read from the environment at this call, so the window sees the temporary
  // home only while m_home is alive.
  std::unique_ptr<CInstallWindow> MakeWindow() const {
    return std::make_unique<CInstallWindow>(m_medium->Locations());
  }

 private slots:
  // Each test gets a new home and medium, so nothing installed by one test can satisfy the checks
  // of the next.
  void init() {
    m_home = std::make_unique<CTestHome>();
    m_medium = std::make_unique<CTestMedium>();
  }
  // Taken down in reverse order: the old environment comes back last, after the medium is gone.
  void cleanup() {
    m_medium.reset();
    m_home.reset();
  }

  void windowHasItsTitlePlaceAndMenu() {
    auto window = MakeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("KORU Install"));
    QCOMPARE(window->pos(), QPoint(50, 50));
    QCOMPARE(window->size(), QSize(350, 200));
    const QList<QAction*> menu = window->menuBar()->actions();
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu[0]->text(), QStringLiteral("&Exit KORU Install"));
    QCOMPARE(menu[0]->objectName(), QStringLiteral("40002"));
    QCOMPARE(window->Progress()->palette().color(QPalette::Window), QColor(Qt::white));
  }

  void menuExitEndsTheProgram() {
    auto window = MakeWindow();
    QSignalSpy finished(window.get(), &CInstallWindow::Finished);
    // Create is not called and no event loop turns here, so Finished has to be emitted directly
    // from the trigger.
    window->menuBar()->actions()[0]->trigger();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), 0);
  }

  void dialogShowsItsTextsAndTheDefaultDirectory() {
    CDirectoryDialog dialog(QString::fromStdString(DefaultProgramDirectory()), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KORU MIDI Master Keyboard  Controller"));
    const auto* edit = dialog.findChild<QLineEdit*>("1000");
    QVERIFY(edit);
    QCOMPARE(edit->text(), ProgramDir());
    // 259 characters and a terminating zero make 260, the same total that the installer's length
    // check works with.
    QCOMPARE(edit->maxLength(), 259);
    const auto* install = dialog.findChild<QPushButton*>("1");
    const auto* abort = dialog.findChild<QPushButton*>("2");
    QVERIFY(install && abort);
    QCOMPARE(install->text(), QStringLiteral("Install"));
    QVERIFY(install->isDefault());
    QCOMPARE(abort->text(), QStringLiteral("Abort"));
    QVERIFY(install->geometry().left() < abort->geometry().left());
    QVERIFY(dialog.findChild<QLabel*>("1002") && !dialog.findChild<QLabel*>("1002")->pixmap().isNull());
    QVERIFY(
        HasLabel(&dialog, QStringLiteral("KORU - MIDI Master Keyboard Controller Version 2.01 / 32 Bit")));
    QVERIFY(HasLabel(&dialog, QStringLiteral("Enter a directory name ore accept the default name ! ")));
    QVERIFY(HasLabel(&dialog, QStringLiteral("Program &Directory :")));
    QStringList boxes;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) boxes << box->title();
    // Compared as an ordered list, so a further group box or another order fails here as well as a
    // changed title.
    QCOMPARE(boxes, (QStringList{QStringLiteral("Support"), QStringLiteral("Installation")}));
    QVERIFY(dialog.grab().save("directory-dialog.png"));
  }

  // The number selects the branch in the test below: 0 clicks the button, 1 sends the key, and
  // anything else closes the dialog.
  void leavingTheDialogWithoutInstallInstallsNothing_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Abort") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
  }
  void leavingTheDialogWithoutInstallInstallsNothing() {
    QFETCH(int, way);
    auto window = MakeWindow();
    WhenModal([way](QWidget* dialog) {
      if (way == 0)
        dialog->findChild<QPushButton*>("2")->click();
      else if (way == 1)
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        dialog->close();
    });
    QVERIFY(!window->Create());
    // An installation posted in spite of the refusal would run here, so the check after it would
    // notice.
    QCoreApplication::processEvents();
    QVERIFY(NothingInstalled());
  }

  void installRunsFromThePostedMessageAndEndsWithDone() {
    auto window = MakeWindow();
    AnswerDialog(ProgramDir(), "1");
    QVERIFY(window->Create());
    QVERIFY(NothingInstalled());  // posted, not yet run
    QCOMPARE(RunUntilFinished(*window), 0);
    QCOMPARE(window->Progress()->TextAt({40, 10}), QStringLiteral("Please wait !"));
    // Several texts are drawn at this position during a run, so this also shows that the last one
    // is what remains. The empty text at y 70 means that no menu failure was reported.
    QCOMPARE(window->Progress()->TextAt({40, 50}), QStringLiteral("Installation done.  "));
    QCOMPARE(window->Progress()->TextAt({40, 70}), QString());
    // Contents holds the plain bytes, so the files stored compressed on the medium must arrive
    // expanded to compare equal.
    for (const auto& [name, bytes] : m_medium->Contents()) {
      const std::string folder = name == "KORU.INI"   ? m_home->SettingsDir()
                                 : name == "koru.svg" ? m_home->IconsDir()
                                                      : ProgramDir().toStdString();
      QVERIFY2(ReadBytes(folder + "/" + name) == bytes, name.c_str());
    }
    QVERIFY(Exists(m_home->ApplicationsDir() + "/koru/midi-controller.desktop"));
    QVERIFY(window->grab().save("install-window.png"));
  }

  void dialogAnsweredWithEnterInstallsTheDefaultDirectory() {
    auto window = MakeWindow();
    // The field is left untouched: Return has to reach the default button and install into the
    // directory the dialog proposed.
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    QVERIFY(window->Create());
    QCOMPARE(RunUntilFinished(*window), 0);
    QVERIFY(Exists(ProgramDir().toStdString() + "/koru"));
  }

  void failedCopyIsShownAndEndsWithExitCode1() {
    auto window = MakeWindow();
    // The parent folder "missing" does not exist and is not created by the installer, so every
    // file meant for the program directory fails. Create still succeeds, because the copying
    // happens later.
    AnswerDialog(QString::fromStdString(m_home->Home()) + "/missing/KORU20", "1");
    QVERIFY(window->Create());
    QString told;
    // Arranged after Create has returned, so it cannot catch the directory dialog. The message box
    // opens inside RunUntilFinished and must be accepted, or that loop would never end; told
    // outlives it, so capturing by reference works.
    WhenModal([&told](QWidget* box) {
      told = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    QCOMPARE(RunUntilFinished(*window), 1);
    QVERIFY2(told.contains("koru") && told.contains("README.ASC"), qPrintable(told));
    QVERIFY(window->Progress()->TextAt({40, 50}).startsWith("Not copied: koru, KORU.HLP"));
  }

  void tooLongDirectoryIsRefusedWithAMessage() {
    auto window = MakeWindow();
    // The field cuts this text at 259 characters, which is still more than the 240 bytes the
    // installer takes. The refusal therefore comes from the installer and not from the field.
    const QString tooLong = QString::fromStdString(m_home->Home()) + "/" + QString(250, 'k');
    AnswerDialog(tooLong, "1");
    QVERIFY(window->Create());
    QString told;
    WhenModal([&told](QWidget* box) {
      told = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    QCOMPARE(RunUntilFinished(*window), 1);
    QVERIFY2(told.contains("too long"), qPrintable(told));
    QVERIFY(!Exists(tooLong.toStdString()));
    QVERIFY(NothingInstalled());
  }

  void unwritableApplicationsFolderDrawsNotAvail() {
    // The parent folder must exist before the empty file can be written in the place of the
    // applications folder. That file keeps the menu folder from being created.
    QDir().mkpath(QString::fromStdString(m_home->DataHome()));
    WriteBytes(m_home->ApplicationsDir(), {});
    auto window = MakeWindow();
    AnswerDialog(ProgramDir(), "1");
    QVERIFY(window->Create());
    // A menu that cannot be written does not count as a failed installation: the exit code stays
    // 0, and the two texts stand at different heights, so both remain visible.
    QCOMPARE(RunUntilFinished(*window), 0);
    QCOMPARE(window->Progress()->TextAt({40, 70}), QStringLiteral("PROGMAN.EXE : DDE not avail !"));
    QCOMPARE(window->Progress()->TextAt({40, 50}), QStringLiteral("Installation done.  "));
    QVERIFY(Exists(ProgramDir().toStdString() + "/README.ASC"));
    QVERIFY(window->grab().save("install-window-no-menu.png"));
  }
};

QTEST_MAIN(InstallWindowTest)
#include "install_window_test.moc"
