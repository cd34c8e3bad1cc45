// SPDX-License-Identifier: GPL-3.0-or-later
// F1 shows the help in KORU's own window, also where no desktop viewer
// exists: the page with its links, back and forward, find, and "Open in
// browser" as an extra.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "help_viewer.h"

namespace {

// Clicks the link of the page whose target is 'href'.
bool ClickLink(QTextBrowser* browser, const QString& href) {
  // Goes through the document block by block and fragment by fragment, and clicks the first anchor
  // whose target equals 'href' exactly, "#" included. False means that no such link is on the
  // page.
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
      QTextCursor cursor(browser->document());
      // One past the fragment's start puts the cursor behind the link's first character, so the
      // point to click is not on the border with the text before it.
      cursor.setPosition(fragment.position() + 1);
      browser->ensureCursorVisible();
      browser->setTextCursor(cursor);
      browser->ensureCursorVisible();
      // cursorRect() gives viewport coordinates, which depend on the scroll position: the link is
      // scrolled into view first, and the click goes to the viewport.
      const QPoint at = browser->cursorRect(cursor).center();
      browser->setTextCursor(QTextCursor(browser->document()));  // no selection left behind
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      return true;
    }
  }
  return false;
}

// Looks the action up by its object name; the result is null when no child action has that name.
QAction* HelpAction(CHelpWindow* window, const char* name) { return window->findChild<QAction*>(name); }

}  // namespace

// Each test builds its own CAppFixture and opens the help anew, so no page history or search
// position carries over.
class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void F1ShowsThePageInKorusOwnWindow() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(!HelpFilePath().isEmpty());
    f.Frame().Action(Cmd::kHelp)->trigger();
    auto* window = f.Frame().findChild<CHelpWindow*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The window is a child of the frame, which is how findChild reaches it, and still a top-level
    // window.
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QString("KORU Help"));
    QVERIFY(window->Browser()->toPlainText().contains("Getting started"));
    QVERIFY(CScriptedPrompts::messages.empty());
    // A second F1 raises the same window.
    f.Frame().Action(Cmd::kHelp)->trigger();
    QCOMPARE(f.Frame().findChildren<CHelpWindow*>().size(), qsizetype(1));
    QVERIFY(HelpAction(window, "helpOpenInBrowser"));
  }

  void LinksBackAndForward() {
    CAppFixture f;
    f.Frame().show();
    CHelpWindow* window = OpenHelp(&f.Frame());
    QVERIFY(window);
    // ClickLink needs real text positions, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTextBrowser* browser = window->Browser();
    QAction* back = HelpAction(window, "helpBack");
    QAction* forward = HelpAction(window, "helpForward");
    QVERIFY(!back->isEnabled() && !forward->isEnabled());
    QVERIFY(ClickLink(browser, "#editor"));
    QCOMPARE(browser->source().fragment(), QString("editor"));
    QVERIFY(back->isEnabled());
    back->trigger();
    // The page opened at its top has no fragment, so an empty one means the start of the help.
    QCOMPARE(browser->source().fragment(), QString());
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(browser->source().fragment(), QString("editor"));
    HelpAction(window, "helpContents")->trigger();
    QCOMPARE(browser->source().fragment(), QString());
  }

  void FindSelectsEachPlaceAndRoundsTheEnd() {
    CAppFixture f;
    CHelpWindow* window = OpenHelp(&f.Frame());
    QVERIFY(window);
    QTextBrowser* browser = window->Browser();
    const int places = browser->toPlainText().count("transpose", Qt::CaseInsensitive);
    // With a single place the next Find could not land further down.
    QVERIFY(places >= 2);
    window->FindField()->setText("Transpose");
    QVERIFY(window->Find());
    const int first = browser->textCursor().selectionStart();
    QCOMPARE(browser->textCursor().selectedText().toLower(), QString("transpose"));
    QVERIFY(window->Find());
    QVERIFY(browser->textCursor().selectionStart() > first);
    QVERIFY(window->Find(true));
    QCOMPARE(browser->textCursor().selectionStart(), first);
    // The cursor is on the first place again, so places - 1 steps reach the last: with 3 places,
    // two steps.
    for (int i = 1; i < places; ++i) QVERIFY(window->Find());
    QVERIFY(window->Find());  // round the end: the first place again
    QCOMPARE(browser->textCursor().selectionStart(), first);
    // Return in the field finds too; a word that is not there says so.
    window->FindField()->setText("zebra crossing");
    // The key press tests the field's own connection to the search, which the direct Find() calls
    // above bypass.
    QTest::keyClick(window->FindField(), Qt::Key_Return);
    QCOMPARE(window->findChild<QLabel*>("helpFindResult")->text().trimmed(), QString("Not found"));
  }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
