// SPDX-License-Identifier: GPL-3.0-or-later
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app_prompts.h"
#include "device_watcher.h"
#include "dialog_fixture.h"
#include "engine_fixture.h"
#include "midi_ports_dlg.h"
#include "port_list_widget.h"
#include "window_messages.h"

namespace {

// Exercises the MIDI ports dialog from the saved profile to the opened devices. A test builds a
// loopback engine from device names and profile text, opens the dialog on it, changes selection or
// order in the two lists, and presses a button. It then compares the list lines, the Out_n and
// In_n keys and the engine's handles. The position of a line is its port index, so much of the
// checking is about which position a device keeps, gains or loses. Where OK may ask about gaps in
// the numbering, a scripted answer stands in for the user.
struct Line {
  QString text;
  bool selected;
  // QCOMPARE on a QList of lines needs this comparison.
  bool operator==(const Line&) const = default;
};

// Each line as the device name with the absent mark, or the free text of
// an empty line; the port numbers are checked on their own.
QList<Line> Lines(QListWidget* list) {
  // Reads name, absence and selection through the adapter, since the item's own text also carries
  // the port number and the state.
  const CListWidgetPortList lines(list);
  QList<Line> result;
  for (int i = 0; i < lines.Count(); ++i) {
    QString text = QString::fromStdString(lines.Text(i));
    // A free line has an empty name; the substitute makes it recognisable in the expected lists.
    if (text.isEmpty()) text = kFreePortText;
    if (lines.IsAbsent(i)) text += kAbsentMark;
    result.append({text, lines.IsSelected(i)});
  }
  return result;
}

// The complete text the user sees, with port number and state, in contrast to Lines().
QStringList Shown(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The numbering question OK asks, answered as the test says.
struct CNumberingAnswers {
  // These are static because the callback below captures nothing and still has to reach them. Two
  // instances alive at once would therefore share one answer and one question list.
  static inline QStringList questions;
  static inline NumberingAnswer answer = NumberingAnswer::kKeepNumbers;
  static inline QWidget* visibleParent = nullptr;  // the dialog, shown while asked
  explicit CNumberingAnswers(NumberingAnswer given) {
    // Clears what an earlier test left behind, since static members outlive the instance.
    questions.clear();
    answer = given;
    visibleParent = nullptr;
    CAppPrompts prompts{};
    prompts.askNumbering = [](QWidget* parent, const QString& question) {
      questions << question;
      // Visibility is taken at the moment of asking. By the time the test looks, OK may have
      // closed the dialog, and the pointer alone would not tell.
      visibleParent = parent && parent->isVisible() ? parent : nullptr;
      return answer;
    };
    SetAppPrompts(prompts);
  }
  // Puts the default prompts back, also when a failed check ends the test early.
  ~CNumberingAnswers() { SetAppPrompts(DefaultAppPrompts()); }
};

// The wording expected when Synth is selected on the second line and the first is not selected.
// fromUtf8 is needed for the ellipsis character.
const QString kQuestionSynth = QString::fromUtf8(
    "Port 1 stays empty and Synth becomes port 2. Move the selected ports up, so they are numbered 1, 2, "
    "\u2026?");

// NoUpdate moves the current line without touching the selection, which the tests set separately.
// Row -1 leaves no current line.
void Focus(QListWidget* list, int row) { list->setCurrentRow(row, QItemSelectionModel::NoUpdate); }

// The ids used here are 1 for OK, 2 for Cancel and 248 for the move-to-top button.
void Click(QDialog& dlg, int id) { QTest::mouseClick(Control<QPushButton>(&dlg, id), Qt::LeftButton); }

// B before A is the reverse of the device order in the fixtures, so a list that ignored the saved
// order would show up.
const QByteArray kSavedBA = "[Opend Ports]\nOut_0=B\nOut_1=A\nIn_0=Keys\n";

}  // namespace

class MidiPortsDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void showsEveryDeviceWithTheSavedPortsOnTop() {
    CDialogEngine fixture({"Pads", "Keys"}, {"A", "B", "C"}, kSavedBA);
    CMidiPortsDlg dlg(*fixture.engine);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Midi Ports"));
    // The device order is Pads, Keys. Keys comes first because it is saved as In_0, and the
    // unsaved Pads follows unselected.
    QCOMPARE(Lines(Control<QListWidget>(&dlg, 242)), (QList<Line>{{"Keys", true}, {"Pads", false}}));
    QCOMPARE(Lines(Control<QListWidget>(&dlg, 243)), (QList<Line>{{"B", true}, {"A", true}, {"C", false}}));
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
    QCOMPARE(Control<QPushButton>(&dlg, 248)->text(), QStringLiteral("&Move selected port to top"));
    // In this mode a click toggles one line and leaves the others selected, so several ports can
    // be chosen without a modifier key.
    QCOMPARE(Control<QListWidget>(&dlg, 243)->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(Control<QListWidget>(&dlg, 242)->selectionMode(), QAbstractItemView::MultiSelection);
  }

  // Opening the dialog (the keys of the ports not saved yet) and its OK
  // (every port's key) each rewrite the profile once, with every key.
  void openingAndOkEachRewriteTheProfileOnce() {
    // Deselecting A below leaves a gap between B and C; should the numbering question come up,
    // this answer keeps C on port 3.
    CNumberingAnswers keep(NumberingAnswer::kKeepNumbers);
    CDialogEngine fixture({"Keys", "Pads"}, {"A", "B", "C"}, kSavedBA);
    // The counter is read after the fixture is built and before the dialog exists, so that filling
    // the lists is the only work counted next.
    const uint64_t before = fixture.profile->Rewrites();
    CMidiPortsDlg dlg(*fixture.engine);
    // One rewrite covers both lists, although Out_2 and In_1 are both new keys.
    QCOMPARE(fixture.profile->Rewrites(), before + 1);
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("Out_2=\n")));
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("In_1=\n")));
    dlg.show();
    // The selection becomes B, nothing, C: the deselected A keeps its line, so C stays at index 2.
    dlg.OutList()->item(1)->setSelected(false);
    dlg.OutList()->item(2)->setSelected(true);
    dlg.InList()->item(1)->setSelected(true);
    Click(dlg, 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.profile->Rewrites(), before + 2);
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("B"));
    // The deselected port's key is emptied, and C does not slide down into it.
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string());
    QCOMPARE(fixture.Setting("Opend Ports", "Out_2"), std::string("C"));
    QCOMPARE(fixture.Setting("Opend Ports", "In_0"), std::string("Keys"));
    QCOMPARE(fixture.Setting("Opend Ports", "In_1"), std::string("Pads"));
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("Out_2=C")));
  }

  void withoutDevicesOkRecordsAndOpensNothing() {
    CDialogEngine fixture({}, {});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    QCOMPARE(dlg.InList()->count(), 0);
    QCOMPARE(dlg.OutList()->count(), 0);
    Click(dlg, 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // No lines means no keys: not even empty ones are written.
    QVERIFY(!fixture.ProfileText().contains(QStringLiteral("Out_")));
    QVERIFY(!fixture.ProfileText().contains(QStringLiteral("In_")));
    QCOMPARE(fixture.midi->OpenOutCount(), 0);
    QCOMPARE(fixture.midi->OpenInCount(), 0);
  }

  // The port index is the list position, not the count of selected lines.
  void okOpensEachSelectedPortAtItsListPosition() {
    CNumberingAnswers keep(NumberingAnswer::kKeepNumbers);
    CDialogEngine fixture({"Keys", "Pads"}, {"A", "B"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    dlg.OutList()->item(1)->setSelected(true);
    dlg.InList()->item(0)->setSelected(true);
    Click(dlg, 1);
    // A handle of 0 means the port is not open.
    QCOMPARE(fixture.engine->OutHandle(0), 0u);
    // The left index is the port, the right one the device; both are 1 here because nothing was
    // reordered.
    QCOMPARE(fixture.engine->OutHandle(1), fixture.midi->OutHandleOf(1));
    // Without this the comparison above would also pass if neither side had opened anything.
    QVERIFY(fixture.engine->OutHandle(1) != 0);
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string());
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("B"));
    QCOMPARE(fixture.engine->InHandle(0), fixture.midi->InHandleOf(0));
    // An input must be started as well as opened.
    QVERIFY(fixture.midi->IsInStarted(0));
    QCOMPARE(fixture.Setting("Opend Ports", "In_0"), std::string("Keys"));
    QCOMPARE(fixture.Setting("Opend Ports", "In_1"), std::string());
    QCOMPARE(keep.questions,
             QStringList{QString::fromUtf8(
                 "Port 1 stays empty and B becomes port 2. Move the selected ports up, so they "
                 "are numbered 1, 2, \u2026?")});
  }

  void moveToTopKeepsTheMovedLinesSelection_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<Line>>("after");
    // Saved: B and A selected at the top, C unselected below.
    QTest::newRow("unselected") << 2 << QList<Line>{{"C", false}, {"B", true}, {"A", true}};
    QTest::newRow("selected") << 1 << QList<Line>{{"A", true}, {"B", true}, {"C", false}};
    // The current line is already on top, so the order stays as it is.
    QTest::newRow("top line") << 0 << QList<Line>{{"B", true}, {"A", true}, {"C", false}};
    // Without a current line, and with the selected lines already on top, the button changes
    // nothing.
    QTest::newRow("no focus") << -1 << QList<Line>{{"B", true}, {"A", true}, {"C", false}};
  }
  void moveToTopKeepsTheMovedLinesSelection() {
    QFETCH(int, focused);
    QFETCH(QList<Line>, after);
    CDialogEngine fixture({}, {"A", "B", "C"}, kSavedBA);
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    // Building the dialog has set the lists up already; the current line is set last so that the
    // button sees exactly this row.
    Focus(dlg.OutList(), focused);
    Click(dlg, 248);
    QCOMPARE(Lines(dlg.OutList()), after);
  }

  void movedPortGetsPortIndexZeroOnOk() {
    CDialogEngine fixture({}, {"A", "B", "C"}, kSavedBA);
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    dlg.OutList()->item(2)->setSelected(true);
    Focus(dlg.OutList(), 2);
    Click(dlg, 248);
    Click(dlg, 1);
    // The list now reads C, B, A with all three selected, so the former first port B becomes index
    // 1.
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("C"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("B"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_2"), std::string("A"));
    // Port index 0 now leads to device 2, which is C in the fixture's device order.
    QCOMPARE(fixture.engine->OutHandle(0), fixture.midi->OutHandleOf(2));
  }

  void cancelAfterReorderingChangesNothing() {
    CDialogEngine fixture({"Keys"}, {"A", "B", "C"}, kSavedBA);
    // Opens the saved ports, so that there is something open that Cancel could wrongly close or
    // swap.
    fixture.StartUp();
    const uint32_t port0 = fixture.engine->OutHandle(0);
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    Focus(dlg.OutList(), 2);
    Click(dlg, 248);
    // After the move the list reads C, B, A, so this deselects B, the port at index 0 in the
    // profile.
    dlg.OutList()->item(1)->setSelected(false);
    Click(dlg, 2);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Filling writes back empty keys; the recorded choice is unchanged.
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("B"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("A"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_2"), std::string());
    QCOMPARE(fixture.Setting("Opend Ports", "In_0"), std::string("Keys"));
    // The same handle as before, so port 0 was not closed and given another device.
    QCOMPARE(fixture.engine->OutHandle(0), port0);
    // A and B, as opened at start-up.
    QCOMPARE(fixture.midi->OpenOutCount(), 2);
  }

  void escapeAppliesNothing() {
    CDialogEngine fixture({"Keys"}, {"A"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    // Both lines are selected so that an OK would have opened one output and one input.
    dlg.OutList()->item(0)->setSelected(true);
    dlg.InList()->item(0)->setSelected(true);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(fixture.midi->OpenOutCount(), 0);
    QCOMPARE(fixture.midi->OpenInCount(), 0);
  }

  // A saved device that is absent (a synthesizer switched off) keeps its
  // place and its key: opening the dialog, Cancel and OK leave it saved;
  // only deselecting it erases it.
  void absentDeviceStaysSavedAndMarkedUntilDeselected() {
    // The last round deselects the line above A. This answer keeps A on port 2, where moving up
    // would put it into Out_0.
    CNumberingAnswers keep(NumberingAnswer::kKeepNumbers);
    CDialogEngine fixture({"Keys"}, {"A"}, "[Opend Ports]\nOut_0=Gone\nIn_0=Keys\n");
    {
      CMidiPortsDlg dlg(*fixture.engine);
      // The absent device holds index 0, and the present but unsaved A comes after it.
      QCOMPARE(Lines(dlg.OutList()), (QList<Line>{{QString("Gone") + kAbsentMark, true}, {"A", false}}));
      dlg.reject();
    }
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("Gone"));
    QCOMPARE(fixture.Setting("Opend Ports", "In_0"), std::string("Keys"));
    {
      CMidiPortsDlg dlg(*fixture.engine);
      dlg.show();
      // A is added while Gone stays selected, so this OK has to save a device that it cannot open.
      dlg.OutList()->item(1)->setSelected(true);
      Click(dlg, 1);
    }
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("Gone"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("A"));
    QCOMPARE(fixture.engine->OutHandle(1), fixture.midi->OutHandleOf(0));
    // The key is kept, but no handle exists for a device that is not there.
    QCOMPARE(fixture.engine->OutHandle(0), 0u);
    {
      CMidiPortsDlg dlg(*fixture.engine);
      dlg.show();
      QCOMPARE(Lines(dlg.OutList()), (QList<Line>{{QString("Gone") + kAbsentMark, true}, {"A", true}}));
      // Row 0 is still Gone, as the previous OK saved it there.
      dlg.OutList()->item(0)->setSelected(false);
      Click(dlg, 1);
    }
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string());
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("A"));
  }

  // Moving an absent port to the top keeps its mark, and OK saves it at
  // its new index.
  void anAbsentPortMovesWithItsMark() {
    CDialogEngine fixture({}, {"A"}, "[Opend Ports]\nOut_0=A\nOut_1=Gone\n");
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    // Gone is on row 1 and selected, because it is saved as Out_1.
    Focus(dlg.OutList(), 1);
    Click(dlg, 248);
    QCOMPARE(Lines(dlg.OutList()), (QList<Line>{{QString("Gone") + kAbsentMark, true}, {"A", true}}));
    Click(dlg, 1);
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("Gone"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("A"));
  }

  // A port index that no device fills above a saved one is a free line that
  // cannot be selected, so the saved port keeps its index.
  void aFreeIndexAboveASavedPortCannotBeSelected() {
    // A on port 2 with nothing on port 1 is a gap; moving up would change the index this test
    // wants kept.
    CNumberingAnswers keep(NumberingAnswer::kKeepNumbers);
    CDialogEngine fixture({}, {"A"}, "[Opend Ports]\nOut_1=A\n");
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    // Out_0 has no key and no other device is left to fill it, so the line is free.
    QCOMPARE(Lines(dlg.OutList()), (QList<Line>{{kFreePortText, false}, {"A", true}}));
    // The request must have no effect, even when made directly on the item and not by a click.
    dlg.OutList()->item(0)->setSelected(true);
    QVERIFY(!dlg.OutList()->item(0)->isSelected());
    Click(dlg, 1);
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string());
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("A"));
    QCOMPARE(fixture.engine->OutHandle(1), fixture.midi->OutHandleOf(0));
  }

  // Devices that come and go while the dialog is open: the lists show the
  // devices present now, keep the user's order and selection, and mark a
  // selected device that went as absent.
  void listsFollowTheDevicesWhileOpen() {
    CDialogEngine fixture({"Keys"}, {"A", "B"}, "[Opend Ports]\nOut_0=A\nOut_1=Late\nIn_0=Keys\n");
    // Declared before the dialog that receives its address, so it is destroyed after it.
    CDeviceWatcher devices(*fixture.engine, *fixture.engine, nullptr);
    CMidiPortsDlg dlg(*fixture.engine, nullptr, &devices);
    dlg.show();
    // Late is saved but not yet connected; B is present but not saved, so it comes last.
    QCOMPARE(Lines(dlg.OutList()),
             (QList<Line>{{"A", true}, {QString("Late") + kAbsentMark, true}, {"B", false}}));
    dlg.OutList()->item(2)->setSelected(true);  // the user's choice, not applied yet
    fixture.midi->AddOutput("Late");
    fixture.midi->AddOutput("New");
    QVERIFY(fixture.midi->RemoveOutput("A"));
    fixture.midi->AddInput("Pads");
    // The four device changes above are handled here, in one go, before the lists are compared.
    DispatchWindowMessages();
    QCOMPARE(Lines(dlg.OutList()),
             (QList<Line>{{QString("A") + kAbsentMark, true}, {"Late", true}, {"B", true}, {"New", false}}));
    QCOMPARE(Lines(dlg.InList()), (QList<Line>{{"Keys", true}, {"Pads", false}}));
    Click(dlg, 1);
    // A was unplugged while the dialog was open, yet it remains selected and so remains saved.
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("A"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string("Late"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_2"), std::string("B"));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_3"), std::string());
    // Late was absent when the dialog opened; OK opens it on the index it had been saved under.
    QVERIFY(fixture.engine->OutHandle(1) != 0);
  }

  // Every line shows the port number it gets and its state.
  void everyLineShowsItsPortNumberAndState() {
    CDialogEngine fixture({"Keys", "Pads"}, {"A", "B", "C"},
                          "[Opend Ports]\nOut_0=B\nOut_2=Gone\nIn_0=Keys\n");
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    // Index 1 has no key, so A, the first device not saved, fills the hole between B and Gone. C
    // has no hole left and goes below.
    QCOMPARE(Shown(dlg.OutList()),
             (QStringList{"1  B  (selected)", "2  A  (free)", "3  Gone  (absent)", "4  C  (free)"}));
    QCOMPARE(Shown(dlg.InList()), (QStringList{"1  Keys  (selected)", "2  Pads  (free)"}));
    // A click selects and the line says so; moving renumbers every line.
    QListWidget* out = dlg.OutList();
    // A real mouse click, unlike setSelected elsewhere, also covers the toggling by hand.
    // visualItemRect gives viewport coordinates, so the click goes to the viewport.
    QTest::mouseClick(out->viewport(), Qt::LeftButton, {}, out->visualItemRect(out->item(3)).center());
    QCOMPARE(out->item(3)->text(), QStringLiteral("4  C  (selected)"));
    Click(dlg, 248);
    // C goes from 4 to 1 and the three lines above it slide down by one. Gone is selected too, but
    // its line names the absence instead.
    QCOMPARE(Shown(out),
             (QStringList{"1  C  (selected)", "2  B  (selected)", "3  A  (free)", "4  Gone  (absent)"}));
    CDialogEngine gap({}, {"A"}, "[Opend Ports]\nOut_1=A\n");
    CMidiPortsDlg gapDlg(*gap.engine);
    // A free line has no device name, only its number and state.
    QCOMPARE(Shown(gapDlg.OutList()), (QStringList{"1  (free)", "2  A  (selected)"}));
  }

  // The first evening: the synthesizer is the second output line. OK asks
  // once; the default answer moves it up to port 1.
  void okWithAGapAboveAskedAndMovedUp_data() {
    // The answer travels as an int and is cast back to the enumeration in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("out0");
    QTest::addColumn<QString>("out1");
    // Moving up leaves Synth in Out_0 and an empty Out_1; keeping the numbers gives the reverse.
    QTest::newRow("move up") << int(NumberingAnswer::kMoveUp) << "Synth"
                             << "";
    QTest::newRow("keep numbers") << int(NumberingAnswer::kKeepNumbers) << ""
                                  << "Synth";
  }
  void okWithAGapAboveAskedAndMovedUp() {
    QFETCH(int, answer);
    QFETCH(QString, out0);
    QFETCH(QString, out1);
    CNumberingAnswers answers{NumberingAnswer(answer)};
    CDialogEngine fixture({"Keys"}, {"Through", "Synth"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    dlg.InList()->item(0)->setSelected(true);
    // Selecting only the second of two outputs creates the gap: port 1 would stay empty.
    dlg.OutList()->item(1)->setSelected(true);
    Click(dlg, 1);
    // An exact list, so a second question would fail here as well.
    QCOMPARE(answers.questions, QStringList{kQuestionSynth});
    QCOMPARE(answers.visibleParent, &dlg);  // asked over the dialog, before it closed
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(fixture.Setting("Opend Ports", "Out_0")), out0);
    QCOMPARE(QString::fromStdString(fixture.Setting("Opend Ports", "Out_1")), out1);
    // An empty Out_0 is the row that keeps the numbers, where Synth is port index 1; in the other
    // row it is index 0.
    const int synthPort = out0.isEmpty() ? 1 : 0;
    // The device index is 1 in both rows, because only the port number changes and not the device.
    QCOMPARE(fixture.engine->OutHandle(synthPort), fixture.midi->OutHandleOf(1));
    QVERIFY(fixture.engine->IsOutPortOpen(synthPort));
    // 1 - synthPort is the other of the two ports, which must stay closed.
    QCOMPARE(fixture.engine->OutHandle(1 - synthPort), 0u);
  }

  // Closing the question without an answer changes nothing: the dialog
  // stays open and nothing is applied.
  void aQuestionClosedUnansweredAppliesNothing() {
    // kNone is the result of a question closed without a choice.
    CNumberingAnswers none(NumberingAnswer::kNone);
    CDialogEngine fixture({}, {"Through", "Synth"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    dlg.OutList()->item(1)->setSelected(true);
    Click(dlg, 1);
    QCOMPARE(none.questions.size(), 1);
    // OK was pressed but has to be taken back, so the user can still change the selection.
    QVERIFY(dlg.isVisible());
    QCOMPARE(fixture.midi->OpenOutCount(), 0);
    QCOMPARE(fixture.Setting("Opend Ports", "Out_1"), std::string());
  }

  // The selected lines already on top: no question.
  void noQuestionWithoutAGap() {
    // If a question did come up, this answer would keep the dialog open, and the result check
    // below would fail too.
    CNumberingAnswers answers(NumberingAnswer::kNone);
    CDialogEngine fixture({}, {"Synth", "Through"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    dlg.OutList()->item(0)->setSelected(true);
    Click(dlg, 1);
    QVERIFY(answers.questions.isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("Synth"));
  }

  // The arrow keys may leave the focus on another line than the one the
  // user selected: the button still moves the selected line.
  void moveToTopMovesTheSelectedLineWhenAnotherIsCurrent() {
    // Nothing is saved, so the lines start in device order and unselected.
    CDialogEngine fixture({}, {"A", "B", "C"});
    CMidiPortsDlg dlg(*fixture.engine);
    dlg.show();
    QListWidget* out = dlg.OutList();
    // The click selects C and also makes it the current line, so the focus has to be moved away
    // separately.
    QTest::mouseClick(out->viewport(), Qt::LeftButton, {}, out->visualItemRect(out->item(2)).center());
    QVERIFY(out->item(2)->isSelected());
    // Now A is current but unselected while C is selected but not current, and the button has to
    // choose C.
    Focus(out, 0);
    Click(dlg, 248);
    QCOMPARE(Lines(out), (QList<Line>{{"C", true}, {"A", false}, {"B", false}}));
  }
};

QTEST_MAIN(MidiPortsDlgTest)
#include "midi_ports_dlg_test.moc"
