// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo in the whole program, on loopback devices: for each kind of
// edit (a field of a filter, the voice, a zone dragged, the patch name, an
// effect program change, a pasted filter, a copied patch) undo puts the
// records back byte for byte and is heard at once as the edit was (what it
// sends, and how a note played afterwards is routed); redo brings the edit
// back the same way. The title's modified mark follows; New, Open and Save As
// end the history; Ctrl+Q quits with the one save question.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <cstring>
#include <functional>

#include "app_fixture.h"
#include "command_ids.h"
#include "doc_framework.h"
#include "zone_map.h"

namespace {

using Messages = std::vector<uint32_t>;
using Action = std::function<void(CAppFixture&)>;

// Runs 'open', which shows a modal dialog, and 'inside' in its loop; the
// dialog is then accepted.
void WithDialog(const std::function<void()>& open, const std::function<void(QDialog*)>& inside) {
  // The zero timer is queued before open() runs, so it fires inside the dialog's own event loop,
  // while open() is still blocked. It holds references to this call's parameters, so open() must
  // not return before the timer has fired.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a modal dialog 'inside' never runs and no failure is reported here, so the caller
    // has to check the effect of the dialog itself.
    if (!dialog) return;
    inside(dialog);
    dialog->accept();
  });
  open();
}

// QVERIFY leaves only this helper: a missing list or text marks the test as failed, but the caller
// runs on with the list unchanged. The whole text has to match, so "12" does not pick "120".
void ChooseItem(QComboBox* list, const QString& text) {
  QVERIFY(list);
  const int index = list->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  list->setCurrentIndex(index);
}

// The rows in Cases() fill this struct by position, so a field added or moved here shifts the
// expectations of every row. Only 'probe' has a default that rows leave out.
struct EditCase {
  const char* name;
  Action setup;  // before the history starts
  Action edit;   // one step of the history
  int patch;     // the patch the edit changes
  // What the undo sends, then what playing 'probe' sends per output after
  // it; the same for the redo.
  Messages undoSent;
  // Indexed by output device, 0 and 1. An empty list is an expectation too: that output must stay
  // silent.
  std::array<Messages, 2> undoPlayed;
  Messages redoSent;
  std::array<Messages, 2> redoPlayed;
  // Key 30 at velocity 100 on the first channel. It lies below key 40, the low limit used by the
  // zone and key range rows, so those rows can tell a note let through from one held back.
  uint32_t probe = Msg(0x90, 30, 100);
};

const Action kNothing = [](CAppFixture&) {};
// Used as a setup, the switch falls before the history is cleared and is not a step. Used as the
// edit of the first row, it is the step itself.
const Action kFilterOneOn = [](CAppFixture& f) { f.SwitchOn(0); };

// Built afresh on each call. The data function and the test both call it and share only an index,
// so the order of the rows must not depend on anything that changes between calls.
std::vector<EditCase> Cases() {
  return {
      {"filter switch", kNothing, kFilterOneOn, 0, {}, {}, {Msg(0xB0, 10, 63)}, {{{Msg(0x90, 30, 100)}, {}}}},
      {"out channel",
       kFilterOneOn,
       [](CAppFixture& f) { f.List(Ctl::kOutChannel)->setCurrentIndex(2); },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{Msg(0x92, 30, 100)}, {}}}},
      {"out port",
       kFilterOneOn,
       [](CAppFixture& f) { f.List(Ctl::kOutPort)->setCurrentIndex(1); },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{}, {Msg(0x90, 30, 100)}}}},
      {"note shift",
       kFilterOneOn,
       [](CAppFixture& f) { ChooseItem(f.List(Ctl::kNoteShift), "12"); },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{Msg(0x90, 42, 100)}, {}}}},
      {"voice",
       [](CAppFixture& f) {
         // The voice is chosen in the setup so that the undo has a program to go back to. The list
         // index is one above the program sent: index 6 sends 5, and the edit's index 10 sends 9.
         f.SwitchOn(0);
         f.List(Ctl::kVoice)->setCurrentIndex(6);  // program 5
       },
       [](CAppFixture& f) { f.List(Ctl::kVoice)->setCurrentIndex(10); },
       0,
       {Msg(0xC0, 5)},
       {{{Msg(0x90, 30, 100)}, {}}},
       {Msg(0xC0, 9)},
       {{{Msg(0x90, 30, 100)}, {}}}},
      {"volume",
       [](CAppFixture& f) {
         // A volume set beforehand gives the undo a value to send: controller 7 goes back to 100,
         // and the redo sends 90.
         f.SwitchOn(0);
         ChooseItem(f.List(Ctl::kVolume), "100");
       },
       [](CAppFixture& f) { ChooseItem(f.List(Ctl::kVolume), "90"); },
       0,
       {Msg(0xB0, 7, 100)},
       {{{Msg(0x90, 30, 100)}, {}}},
       {Msg(0xB0, 7, 90)},
       {{{Msg(0x90, 30, 100)}, {}}}},
      {"velocity added",
       kFilterOneOn,
       [](CAppFixture& f) { ChooseItem(f.List(Ctl::kVelocityAdd), "20"); },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{Msg(0x90, 30, 120)}, {}}}},
      {"pitch bend passed",
       kFilterOneOn,
       [](CAppFixture& f) { f.Check(Ctl::kPitchBend)->click(); },
       0,
       {},
       {{{Msg(0xE0, 0, 64)}, {}}},
       {},
       {{{}, {}}},
       Msg(0xE0, 0, 64)},
      // Every key a drag passes is one step: the undo goes back to before it.
      {"zone dragged",
       kFilterOneOn,
       [](CAppFixture& f) {
         // The signals are emitted directly, without a mouse; 'false' moves the low limit. After
         // the drag the limit is 40 and key 30 is silent. An undo that stopped at 35 would leave
         // it silent, but one that stopped at 20 would sound right, and only the byte comparison
         // of the records catches that.
         CZoneMap& map = *f.View().ZoneMap();
         emit map.LimitDragged(0, false, 20);
         emit map.LimitDragged(0, false, 35);
         emit map.LimitDragged(0, false, 40);
         emit map.DragEnded();
       },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{}, {}}}},
      {"patch name",
       kFilterOneOn,
       [](CAppFixture& f) {
         // A rename sends nothing, so for this row the undo and the redo show in the record and in
         // the patch list's text.
         WithDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click(); },
                    [](QDialog* dialog) { dialog->findChild<QLineEdit*>()->setText("Strings"); });
       },
       0,
       {},
       {{{Msg(0x90, 30, 100)}, {}}},
       {},
       {{{Msg(0x90, 30, 100)}, {}}}},
      {"effect program change",
       [](CAppFixture& f) {
         // Written straight into the record, before the history is cleared. Channel 9 gives the
         // status byte 0xC9 and voice 7 the program that the undo has to send.
         f.SwitchOn(0);
         f.Patch().effectChannel[0] = 9;
         f.Patch().effectPort[0] = 1;
         f.Patch().effectVoice[0] = 7;
       },
       [](CAppFixture& f) {
         WithDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kEffectPG))->click(); },
                    [](QDialog* dialog) {
                      // As in the voice list, the index is one above the program: 43 is expected
                      // as program 42.
                      dialog->findChild<QComboBox*>(QStringLiteral("id266"))->setCurrentIndex(43);
                    });
       },
       0,
       {Msg(0xC9, 7)},
       {{{Msg(0x90, 30, 100)}, {}}},
       {Msg(0xC9, 42)},
       {{{Msg(0x90, 30, 100)}, {}}}},
      {"key range reset",
       [](CAppFixture& f) {
         // The low limit of 40 is written behind the editor's back, so LoadPatchLive has to put it
         // into effect. The probe on key 30 is then silent until the reset, and silent again after
         // the undo.
         f.SwitchOn(0);
         f.Patch().lowNote[0] = 40;
         f.View().LoadPatchLive();
       },
       [](CAppFixture& f) { f.View().OnResetNotes(); },
       0,
       {},
       {{{}, {}}},
       {},
       {{{Msg(0x90, 30, 100)}, {}}}},
      {"filter pasted",
       [](CAppFixture& f) {
         // The copied filter plays on channel index 3, and filter 1 is selected as the target.
         // Once pasted, both filters pass the probe, so it is expected twice as 0x93; after the
         // undo only once.
         f.SwitchOn(0);
         f.List(Ctl::kOutChannel)->setCurrentIndex(3);
         f.View().OnCopyFilter();
         f.View().SelectFilter(1);
       },
       [](CAppFixture& f) { f.View().OnPasteFilter(); },
       0,
       {},
       {{{Msg(0x93, 30, 100)}, {}}},
       {Msg(0xB3, 10, 63)},
       {{{Msg(0x93, 30, 100), Msg(0x93, 30, 100)}, {}}}},
  };
}

}  // namespace

// QtTest runs the private slots in the order they are declared. The class lives in a .cc file, so
// its moc output has to be included at the end of that file.
class UndoRedoTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and before each data row. The prompts are static and shared by
  // all tests, and the quit test counts its questions from zero.
  void init() { CScriptedPrompts::Install(); }
  void EveryKindOfEditIsUndoneAndRedoneAsItWasHeard_data();
  void EveryKindOfEditIsUndoneAndRedoneAsItWasHeard();
  void UndoOfACopiedPatchShowsThatPatch();
  void TheKeysAndTheEditMenuUndoAndRedo();
  void TheTitleMarkFollowsTheSavedState();
  void NewOpenAndSaveAsEndTheHistory();
  void AnEditAfterAnUndoEndsTheRedo();
  void CtrlQQuitsWithTheOneSaveQuestion();
};

// Only the index goes into the table, as an int, which QtTest can store without having EditCase
// registered as a meta type.
void UndoRedoTest::EveryKindOfEditIsUndoneAndRedoneAsItWasHeard_data() {
  QTest::addColumn<int>("index");
  const std::vector<EditCase> cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << int(i);
}

void UndoRedoTest::EveryKindOfEditIsUndoneAndRedoneAsItWasHeard() {
  QFETCH(int, index);
  const EditCase c = Cases()[size_t(index)];
  CAppFixture f;
  c.setup(f);
  // Setup edits must not count: with the flag and the history cleared here, the edit is the only
  // step and the state before it is the saved one. The checks that one undo empties the history
  // and clears the flag rest on this.
  f.Doc().SetModifiedFlag(false);
  f.Doc().ClearHistory();
  // A copy, since Patch() gives access to the record itself, which the edit changes in place.
  const PatchRecord before = f.Patch(c.patch);
  c.edit(f);
  const PatchRecord after = f.Patch(c.patch);
  // An edit that changed nothing would let the comparisons below pass without testing anything.
  QVERIFY(std::memcmp(&before, &after, sizeof before) != 0);
  QVERIFY(f.Doc().CanUndo());
  // Taking the messages empties the record of them, so the next Sent() holds only what the undo
  // sends.
  f.Sent();

  f.Frame().Action(Cmd::kUndo)->trigger();
  QVERIFY(std::memcmp(&f.Patch(c.patch), &before, sizeof before) == 0);
  QCOMPARE(f.Sent(), c.undoSent);
  // Played only after the undo's own messages were taken, so that the two are compared apart.
  f.Play(c.probe);
  auto played = f.SentPerDevice();
  QCOMPARE(played[0], c.undoPlayed[0]);
  QCOMPARE(played[1], c.undoPlayed[1]);
  // The editor shows it too, numbered.
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(c.patch),
           QStringLiteral("%1 - %2").arg(c.patch + 1).arg(QString::fromLatin1(before.name)));
  // One trigger has to take back the whole edit, however many signals it was made of.
  QVERIFY(!f.Doc().CanUndo());
  QVERIFY(!f.Doc().IsModified());  // back at the saved records

  f.Frame().Action(Cmd::kRedo)->trigger();
  QVERIFY(std::memcmp(&f.Patch(c.patch), &after, sizeof after) == 0);
  QCOMPARE(f.Sent(), c.redoSent);
  f.Play(c.probe);
  played = f.SentPerDevice();
  QCOMPARE(played[0], c.redoPlayed[0]);
  QCOMPARE(played[1], c.redoPlayed[1]);
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(c.patch),
           QStringLiteral("%1 - %2").arg(c.patch + 1).arg(QString::fromLatin1(after.name)));
  QVERIFY(f.Doc().IsModified());
  QVERIFY(!f.Doc().CanRedo());
}

// The Copy Patch dialog copies onto another patch than the live one; its
// undo shows that patch, made live as when it is chosen, so it is heard.
void UndoRedoTest::UndoOfACopiedPatchShowsThatPatch() {
  // The source patch is filled in directly. The record's voice is the program number itself,
  // without the offset of the list: 4 is expected as program 4 after the redo.
  CAppFixture f;
  std::strcpy(f.Patch(2).name, "Piano");
  f.Patch(2).filterOn[0] = 1;
  f.Patch(2).voice[0] = 4;
  f.Doc().ClearHistory();
  const PatchRecord before = f.Patch(9);
  WithDialog([&] { f.Frame().Action(Cmd::kCopyPatch)->trigger(); },
             [](QDialog* dialog) {
               // Rows count from zero: the third patch is copied onto the tenth.
               dialog->findChild<QListWidget*>("id250")->setCurrentRow(2);
               dialog->findChild<QListWidget*>("id251")->setCurrentRow(9);
               dialog->findChild<QPushButton*>("id252")->click();  // Copy
             });
  QCOMPARE(QString(f.Patch(9).name), QString("Piano"));
  f.Sent();
  // Shortcuts reach only an active window, so the frame is shown and activated before any key is
  // sent.
  f.Frame().show();
  f.Frame().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QVERIFY(f.Doc().CanUndo());
  QTest::keyClick(&f.Frame(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(QString(f.Patch(9).name), QString("10 Initial Patch"));
  QVERIFY(std::memcmp(&f.Patch(9), &before, sizeof before) == 0);
  QCOMPARE(f.View().CurrentPatchIndex(), 9);
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(9), QString("10 - 10 Initial Patch"));
  f.Play(Msg(0x90, 60, 100));
  QVERIFY(f.Sent().empty());  // patch 10 is live again, all its filters off
  QTest::keyClick(&f.Frame(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(QString(f.Patch(9).name), QString("Piano"));
  // The Sent() above emptied the list, so this is the redo alone: the program first, then
  // controller 10.
  QCOMPARE(f.Sent(0), (Messages{Msg(0xC0, 4), Msg(0xB0, 10, 63)}));  // the copy, live
}

void UndoRedoTest::TheKeysAndTheEditMenuUndoAndRedo() {
  CAppFixture f;
  QAction* undo = f.Frame().Action(Cmd::kUndo);
  QAction* redo = f.Frame().Action(Cmd::kRedo);
  // The text may carry the shortcut after a tab; only the part before it is compared.
  QCOMPARE(undo->text().section('\t', 0, 0), QString("&Undo"));
  QCOMPARE(redo->text().section('\t', 0, 0), QString("&Redo"));
  QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
  QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
  QVERIFY(!undo->isEnabled());
  QVERIFY(!redo->isEnabled());
  // Two steps: the switch, then the channel. The first Ctrl+Z takes back the channel and the
  // second the switch; the two redo keys then bring them back in the opposite order, one each.
  f.SwitchOn(0);
  f.List(Ctl::kOutChannel)->setCurrentIndex(4);
  QVERIFY(undo->isEnabled());
  f.Frame().show();
  f.Frame().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QTest::keyClick(&f.Frame(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(int(f.Patch().outChannel[0]), 0);
  QCOMPARE(f.List(Ctl::kOutChannel)->currentIndex(), 0);  // the form shows it
  QVERIFY(redo->isEnabled());
  QTest::keyClick(&f.Frame(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(int(f.Patch().filterOn[0]), 0);
  QVERIFY(!f.Check(Ctl::kFilterSwitch)->isChecked());
  QVERIFY(!undo->isEnabled());
  QTest::keyClick(&f.Frame(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(int(f.Patch().filterOn[0]), 1);
  QTest::keyClick(&f.Frame(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(int(f.Patch().outChannel[0]), 4);
  QVERIFY(!redo->isEnabled());
}

void UndoRedoTest::TheTitleMarkFollowsTheSavedState() {
  CAppFixture f;
  // Qt shows the modified mark only where the title holds this placeholder.
  QVERIFY(f.Frame().windowTitle().contains("[*]"));
  QVERIFY(!f.Frame().isWindowModified());
  f.SwitchOn(0);
  QVERIFY(f.Frame().isWindowModified());
  CScriptedPrompts::savePath = f.Path("set.pbk");
  QVERIFY(f.app->Framework()->OnFileSaveAs());
  QVERIFY(!f.Frame().isWindowModified());
  // Two steps away from the saved channel 0. The first undo stops at channel 1, still modified;
  // the second reaches the saved state.
  f.List(Ctl::kOutChannel)->setCurrentIndex(1);
  f.List(Ctl::kOutChannel)->setCurrentIndex(2);
  QVERIFY(f.Frame().isWindowModified());
  f.View().OnUndo();
  QVERIFY(f.Frame().isWindowModified());
  f.View().OnUndo();
  QVERIFY(!f.Frame().isWindowModified());  // the saved records again
  QVERIFY(!f.Doc().CanUndo());             // Save As started the history
  f.View().OnRedo();
  QVERIFY(f.Frame().isWindowModified());
  // A plain Save keeps the history: undo leads away from the saved state.
  QVERIFY(f.app->Framework()->OnFileSave());
  QVERIFY(!f.Frame().isWindowModified());
  // The save was made at channel 1, so going back to channel 0 is now a change, although it was
  // the saved state earlier.
  f.View().OnUndo();
  QVERIFY(f.Frame().isWindowModified());
  QCOMPARE(int(f.Patch().outChannel[0]), 0);
}

void UndoRedoTest::NewOpenAndSaveAsEndTheHistory() {
  CAppFixture f;
  // The order matters: Open reads the a.pbk that Save As wrote in the round before.
  const std::vector<std::pair<const char*, Action>> ends{
      {"New", [](CAppFixture& f) { f.Frame().Action(Cmd::kFileNew)->trigger(); }},
      {"Save As",
       [](CAppFixture& f) {
         CScriptedPrompts::savePath = f.Path("a.pbk");
         f.Frame().Action(Cmd::kFileSaveAs)->trigger();
       }},
      {"Open", [](CAppFixture& f) { QVERIFY(f.app->Framework()->OpenDocumentFile(f.Path("a.pbk"))); }},
  };
  // New and Open meet a modified document here, and the answer lets them go on without saving it.
  CScriptedPrompts::answer = SaveAnswer::kNo;
  int channel = 0;
  for (const auto& [name, end] : ends) {
    f.SwitchOn(0);
    // The channel grows by one each round because Save As leaves the document as it is: in the
    // third round it still stands at 2, and choosing 2 again would be no edit.
    f.List(Ctl::kOutChannel)->setCurrentIndex(++channel);
    QVERIFY2(f.Doc().CanUndo(), name);
    end(f);
    QVERIFY2(!f.Doc().CanUndo() && !f.Doc().CanRedo(), name);
    QVERIFY2(!f.Frame().Action(Cmd::kUndo)->isEnabled(), name);
    const PatchRecord now = f.Patch();
    f.View().OnUndo();  // nothing to undo: nothing changes
    QVERIFY2(std::memcmp(&now, &f.Patch(), sizeof now) == 0, name);
  }
}

void UndoRedoTest::AnEditAfterAnUndoEndsTheRedo() {
  CAppFixture f;
  f.SwitchOn(0);
  f.List(Ctl::kOutChannel)->setCurrentIndex(5);
  f.View().OnUndo();
  QVERIFY(f.Doc().CanRedo());
  // This new step replaces the undone change to channel 5. The OnRedo below therefore does
  // nothing: the channel stays 0 and the port 1. The undo after it takes back the port but leaves
  // the filter on.
  f.List(Ctl::kOutPort)->setCurrentIndex(1);
  QVERIFY(!f.Doc().CanRedo());
  f.View().OnRedo();
  QCOMPARE(int(f.Patch().outChannel[0]), 0);
  QCOMPARE(int(f.Patch().outPort[0]), 1);
  f.View().OnUndo();
  QCOMPARE(int(f.Patch().outPort[0]), 0);
  QCOMPARE(int(f.Patch().filterOn[0]), 1);
}

void UndoRedoTest::CtrlQQuitsWithTheOneSaveQuestion() {
  CAppFixture f;
  QAction* exit = f.Frame().Action(Cmd::kAppExit);
  QVERIFY(exit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
  // Makes the document modified; otherwise quitting would have nothing to ask about.
  f.SwitchOn(0);
  CScriptedPrompts::answer = SaveAnswer::kCancel;
  f.Frame().show();
  f.Frame().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QTest::keyClick(&f.Frame(), Qt::Key_Q, Qt::ControlModifier);
  QCOMPARE(int(CScriptedPrompts::questions.size()), 1);
  QVERIFY(!f.app->QuitRequested());  // Cancel: KORU goes on
  // The refused quit must leave KORU able to ask again: the second Ctrl+Q adds exactly one
  // question, and No lets it quit without saving.
  CScriptedPrompts::answer = SaveAnswer::kNo;
  QTest::keyClick(&f.Frame(), Qt::Key_Q, Qt::ControlModifier);
  QCOMPARE(int(CScriptedPrompts::questions.size()), 2);
  QVERIFY(f.app->QuitRequested());
}

QTEST_MAIN(UndoRedoTest)
#include "undo_redo_test.moc"
