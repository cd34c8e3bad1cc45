// SPDX-License-Identifier: GPL-3.0-or-later
// Find in the editor's patch list: every patch shows its number beside its
// name; typing a part of a name or a number into the list shows only the
// patches found, choosing one makes it the current and live patch, Enter
// takes the number typed or the first found, and Escape changes nothing.
// The menus' accelerators keep working while the list has the focus.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "patch_list_find.h"

namespace {

// Every patch "Empty", but for a few whose names the finds look for.
void NamePatches(CAppFixture& f) {
  for (int p = 0; p < kPatches; ++p) std::snprintf(f.Patch(p).name, sizeof f.Patch(p).name, "Empty");
  std::snprintf(f.Patch(2).name, sizeof f.Patch(2).name, "Grand Piano");
  std::snprintf(f.Patch(11).name, sizeof f.Patch(11).name, "E Piano");
  std::snprintf(f.Patch(39).name, sizeof f.Patch(39).name, "Strings");
  std::snprintf(f.Patch(111).name, sizeof f.Patch(111).name, "Pad 12");
  f.View().FillPatchList(0);
}

QComboBox& List(CAppFixture& f) { return *f.List(Ctl::kPatchList); }
QLineEdit& Field(CAppFixture& f) { return *List(f).lineEdit(); }
CPatchListFind& Find(CAppFixture& f) { return *List(f).findChild<CPatchListFind*>(); }

// A click into the list, then typing: the click's cursor does not keep
// the shown patch's text in front of what is typed.
void ShowAndType(CAppFixture& f, const QString& text) {
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QTest::mouseClick(&Field(f), Qt::LeftButton, Qt::NoModifier, Field(f).rect().center());
  QVERIFY(List(f).hasFocus());
  QTRY_COMPARE(Field(f).selectedText(), Field(f).text());
  QTest::keyClicks(&Field(f), text);
  QCOMPARE(Field(f).text(), text);
}

}  // namespace

class PatchListFindTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryPatchShowsItsNumberBesideItsName() {
    CAppFixture f;
    NamePatches(f);
    QCOMPARE(List(f).count(), kPatches);
    QCOMPARE(List(f).itemText(0), QString("1 - Empty"));
    QCOMPARE(List(f).itemText(39), QString("40 - Strings"));
    QCOMPARE(List(f).itemText(127), QString("128 - Empty"));
    QCOMPARE(Field(f).text(), QString("1 - Empty"));
  }

  // The list has the focus at the start: a click into it gives no FocusIn,
  // and the click's cursor must not keep the patch's text either.
  void AClickIntoTheFocusedListStillReplacesThePatchShown() {
    CAppFixture f;
    NamePatches(f);
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    List(f).setFocus();
    QTRY_VERIFY(List(f).hasFocus());
    Field(f).deselect();
    QTest::mouseClick(&Field(f), Qt::LeftButton, Qt::NoModifier, Field(f).rect().center());
    QTest::keyClicks(&Field(f), "pad");
    QCOMPARE(Field(f).text(), QString("pad"));
  }

  void TypingShowsThePatchesFound_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("a part of names, any capitals") << "PIANO" << QList<int>{2, 11};
    QTest::newRow("a number, and the names that hold it") << "12" << QList<int>{11, 111};
    QTest::newRow("blanks around") << " strings " << QList<int>{39};
    QTest::newRow("nothing found") << "xyz" << QList<int>{};
  }
  void TypingShowsThePatchesFound() {
    QFETCH(QString, typed);
    QFETCH(QList<int>, found);
    CAppFixture f;
    NamePatches(f);
    ShowAndType(f, typed);
    QCOMPARE(Find(f).Found(), found);
    QCOMPARE(List(f).completer()->popup()->isVisible(), !found.isEmpty());
    if (!found.isEmpty()) QCOMPARE(List(f).completer()->popup()->model()->rowCount(), found.size());
    QCOMPARE(f.View().CurrentPatchIndex(), 0);  // nothing chosen yet
  }

  void ChoosingAPatchFoundMakesItCurrentAndLive() {
    CAppFixture f;
    NamePatches(f);
    ShowAndType(f, "piano");
    QAbstractItemView* popup = List(f).completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    const QRect second = popup->visualRect(popup->model()->index(1, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(f.View().CurrentPatchIndex(), 11);
    QCOMPARE(f.View().LivePatchIndex(), 11);
    QCOMPARE(Field(f).text(), QString("12 - E Piano"));
    QVERIFY(!popup->isVisible());
  }

  void EnterTakesTheNumberTypedOrTheFirstFound_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("current");
    QTest::newRow("a number") << "112" << 111;
    QTest::newRow("a part of a name") << "piano" << 2;
    QTest::newRow("nothing found") << "xyz" << 0;
    QTest::newRow("a number beyond the bank") << "129" << 0;
  }
  void EnterTakesTheNumberTypedOrTheFirstFound() {
    QFETCH(QString, typed);
    QFETCH(int, current);
    CAppFixture f;
    NamePatches(f);
    ShowAndType(f, typed);
    List(f).completer()->popup()->hide();  // no choice made in the list
    QTest::keyClick(&Field(f), Qt::Key_Return);
    QCOMPARE(f.View().CurrentPatchIndex(), current);
    QCOMPARE(f.View().LivePatchIndex(), current);
    QCOMPARE(Field(f).text(), List(f).itemText(current));
  }

  // On a desktop the list of matches takes the keyboard, and its focus
  // makes its first row current without choosing it: Enter there is Enter
  // alone, and a row chosen with the arrows is taken.
  void EnterInTheListOfMatches_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("current");
    QTest::newRow("a number, nothing chosen") << "2" << 0 << 1;
    QTest::newRow("a name, nothing chosen") << "piano" << 0 << 2;
    QTest::newRow("the second match chosen") << "piano" << 2 << 11;
  }
  void EnterInTheListOfMatches() {
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(int, current);
    CAppFixture f;
    NamePatches(f);
    ShowAndType(f, typed);
    QAbstractItemView* popup = List(f).completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    popup->selectionModel()->setCurrentIndex(popup->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(f.View().CurrentPatchIndex(), current);
    QCOMPARE(f.View().LivePatchIndex(), current);
    QCOMPARE(Field(f).text(), List(f).itemText(current));
    QVERIFY(!popup->isVisible());
  }

  void EscapeGivesTheCurrentPatchBack() {
    CAppFixture f;
    NamePatches(f);
    ShowAndType(f, "str");
    List(f).completer()->popup()->hide();
    QTest::keyClick(&Field(f), Qt::Key_Escape);
    QCOMPARE(Field(f).text(), QString("1 - Empty"));
    QCOMPARE(f.View().CurrentPatchIndex(), 0);
    QVERIFY(Find(f).Found().size() == kPatches);  // the next find starts from all
  }

  // The field's own undo would take Ctrl+Z from Edit -> Undo.
  void UndoStillUndoesWhileTheListHasTheFocus() {
    CAppFixture f;
    f.SwitchOn(0);
    QVERIFY(f.Doc().CanUndo());
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    Field(f).setFocus(Qt::TabFocusReason);
    QTest::keyClick(&Field(f), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.Doc().CanUndo());
    QCOMPARE(int(f.Patch(0).filterOn[0]), 0);
  }
};

QTEST_MAIN(PatchListFindTest)
#include "patch_list_find_test.moc"
