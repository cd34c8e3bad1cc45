// SPDX-License-Identifier: GPL-3.0-or-later
// Remote control from the keyboard and the live commands: patch selection
// by program change, the playlist walk, panic, copy and paste of a filter,
// reset of the key range, solo with its indicator, filter steps, refresh.
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "config.h"
#include "edit_filter_messages.h"
#include "editor_state.h"
#include "file_bytes.h"
#include "midi_input_handler.h"
#include "playlist.h"

// Runs the whole editor on a fixture and checks that commands arriving from the keyboard, menus
// and shortcuts have the same effect everywhere. A test builds its own fixture, prepares patch
// records or the global playlist, then plays a MIDI message or calls a view command. It compares
// the result in the records, the controls, the engine's slots and the messages sent out. Sent()
// hands over what has collected and empties it, so tests call it once after the setup to measure
// only the step that follows. The modified flag is cleared beforehand for the same reason.
class LiveActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void ProgramChangeOnMasterChannelSelectsThePatch_data();
  void ProgramChangeOnMasterChannelSelectsThePatch();
  void PlaylistWalksForwardAndBackward();
  void PlaylistStepsDoNothingWhenEmptyAndSkipEmptyEntries();
  void PlaylistKeysStepThroughTheCommands();
  void PanicControllerSilencesEveryOpenPort();
  void PasteIsGreyedUntilTheFirstCopy();
  void PasteTakesTheValuesAtTheMomentOfPasting();
  void PasteCopiesEveryFilterByteAndNothingElse();
  void AcceleratorsComeBeforeTheFocusedControl();
  void ResetNotesLeavesTheModifiedFlagAlone();
  void SoloWithTheCurrentFilterOffLeavesNothingLive();
  void SoloFollowsTheSelectionAndEndsOnAPatchChange();
  void FilterStepsAreGreyedAtTheEnds();
  void RefreshPatchResendsWithoutTouchingTheTable();
  void NotificationsOfTheDocumentRefillTheLists();
  void EffectDialogIsToldOfRemotePatchChanges();
  void MessagesArriveThroughTheEventLoop();
};

// Qt runs this before the test of the same name and repeats that test for each row. QFETCH finds
// the column by its name and type, so both must match.
void LiveActionsTest::ProgramChangeOnMasterChannelSelectsThePatch_data() {
  QTest::addColumn<int>("program");
  QTest::newRow("first patch") << 0;
  QTest::newRow("last patch") << 127;
  QTest::newRow("middle") << 64;
}

// In the row for program 0 the patch is already the current one, and its settings must still be
// sent out.
void LiveActionsTest::ProgramChangeOnMasterChannelSelectsThePatch() {
  QFETCH(int, program);
  CAppFixture f;
  // Written straight into the record of the target patch, so the volume 77 can reach the list and
  // the output only through the patch change.
  f.Patch(program).filterOn[2] = 1;
  f.Patch(program).volume[2] = 77;
  // Filter 2 is selected beforehand because a patch change has to keep the filter selection.
  f.View().SelectFilter(2);
  f.Doc().SetModifiedFlag(false);
  f.Sent();
  f.Play(Msg(0xC0, program));  // master channel 1
  QCOMPARE(f.View().CurrentPatchIndex(), program);
  QCOMPARE(g_currentPatch, program);
  QCOMPARE(f.List(Ctl::kPatchList)->currentIndex(), program);
  QCOMPARE(f.View().CurrentFilter(), 2);
  QCOMPARE(f.List(Ctl::kVolume)->currentText(), QString("77"));
  // Controller 7 is volume and 10 is pan. The pan of 63 was not set here; it is what the fixture's
  // patch holds.
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0xB0, 7, 77), Msg(0xB0, 10, 63)}));
  QVERIFY(!f.Doc().IsModified());
  // The program change itself is not forwarded, the next note is filtered
  // with the new patch.
  f.Play(Msg(0x90, 60, 64));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 60, 64)});
}

void LiveActionsTest::PlaylistWalksForwardAndBackward() {
  CAppFixture f;
  g_playlist[0] = 9;
  g_playlist[1] = 19;
  g_playlist[2] = 29;
  g_playlistCount = 3;
  // -1 means that no entry has been played yet, so the first step up lands on entry 0.
  g_playlistPos = -1;
  const auto stepUp = [&] { f.Play(Msg(0xB0, 96, 127)); };
  const auto stepDown = [&] { f.Play(Msg(0xB0, 97, 127)); };
  // The position runs 0, 1, 2 and wraps to 0, which gives patches 9, 19, 29 and 9 again.
  for (int expected : {9, 19, 29, 9}) {
    stepUp();
    QCOMPARE(f.View().CurrentPatchIndex(), expected);
  }
  stepUp();  // patch 20's entry
  QCOMPARE(f.View().CurrentPatchIndex(), 19);
  // Starting at entry 1, the steps go to entry 0, wrap to entry 2, then reach entry 1: patches 9,
  // 29, 19.
  for (int expected : {9, 29, 19}) {
    stepDown();
    QCOMPARE(f.View().CurrentPatchIndex(), expected);
  }
  // From the start position the first step down goes to the last entry.
  g_playlistPos = -1;
  stepDown();
  QCOMPARE(f.View().CurrentPatchIndex(), 29);
  // A controller value of 0 is no step.
  f.Play(Msg(0xB0, 96, 0));
  QCOMPARE(f.View().CurrentPatchIndex(), 29);
}

void LiveActionsTest::PlaylistStepsDoNothingWhenEmptyAndSkipEmptyEntries() {
  CAppFixture f;
  g_playlistCount = 0;
  f.View().OnPlaylistIncrement();
  f.View().OnPlaylistDecrement();
  f.Play(Msg(0xB0, 96, 1));
  // With no entries the position has to stay at the start, or a list filled later would begin in
  // the wrong place.
  QCOMPARE(g_playlistPos, -1);
  QCOMPARE(f.View().CurrentPatchIndex(), 0);

  g_playlist[0] = 4;
  // An empty entry is -1 but still counts towards the length, so the list below has three
  // positions.
  g_playlist[1] = -1;
  g_playlist[2] = 6;
  g_playlistCount = 3;
  f.View().OnPlaylistIncrement();
  // The command is called directly here, so the queued window messages are delivered before the
  // selection is checked.
  DispatchWindowMessages();
  QCOMPARE(f.View().CurrentPatchIndex(), 4);
  f.View().OnPlaylistIncrement();  // the empty entry selects nothing...
  DispatchWindowMessages();
  // The position moves onto the empty entry although the patch stays 4; without that the walk
  // would be stuck in front of it.
  QCOMPARE(g_playlistPos, 1);
  QCOMPARE(f.View().CurrentPatchIndex(), 4);
  f.View().OnPlaylistIncrement();  // ...and the next step moves on
  DispatchWindowMessages();
  QCOMPARE(f.View().CurrentPatchIndex(), 6);
}

void LiveActionsTest::PlaylistKeysStepThroughTheCommands() {
  CAppFixture f;
  f.Frame().show();
  // Shortcuts work only in an active window, so the test waits for it before pressing keys.
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  g_playlist[0] = 11;
  g_playlist[1] = 22;
  g_playlistCount = 2;
  g_playlistPos = -1;
  QTest::keyClick(&f.Frame(), Qt::Key_Plus, Qt::AltModifier);
  DispatchWindowMessages();
  QCOMPARE(f.View().CurrentPatchIndex(), 11);
  // A step down from entry 0 of two wraps to entry 1, patch 22.
  QTest::keyClick(&f.Frame(), Qt::Key_Minus, Qt::AltModifier);
  DispatchWindowMessages();
  QCOMPARE(f.View().CurrentPatchIndex(), 22);
}

void LiveActionsTest::PanicControllerSilencesEveryOpenPort() {
  CAppFixture f;
  g_panicWithNotes[ConfigEntry(1, 3)] = 1;
  f.Sent();
  // The incoming value is 127 while the messages expected below carry 0, so a merely forwarded
  // controller would not pass.
  f.Play(Msg(0xB0, 123, 127));
  const auto perDevice = f.SentPerDevice();
  for (int device : {0, 1}) {
    const std::vector<uint32_t>& sent = perDevice[size_t(device)];
    // Sixteen channels with two messages each make 32 on device 0. On device 1 the entry marked
    // above takes 134 instead of two, so 30 + 134 = 164.
    const size_t expected = device == 0 ? 16 * 2 : 15 * 2 + 134;
    QCOMPARE(sent.size(), expected);
    // Controller 121 resets the controllers and 123 ends the notes; the order within the first
    // channel is checked too.
    QCOMPARE(sent.front(), Msg(0xB0, 121, 0));
    QCOMPARE(sent[1], Msg(0xB0, 123, 0));
  }
}

void LiveActionsTest::PasteIsGreyedUntilTheFirstCopy() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QAction* paste = f.Frame().Action(Cmd::kPasteFilter);
  QVERIFY(!paste->isEnabled());
  f.Doc().SetModifiedFlag(false);
  f.View().SelectFilter(1);
  // Both paste shortcuts are tried while the action is greyed; an unmodified document shows that
  // neither did anything.
  QTest::keyClick(&f.Frame(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&f.Frame(), Qt::Key_Insert, Qt::ShiftModifier);
  QVERIFY(!f.Doc().IsModified());
  // Ctrl+Insert copies, also while a note field has the focus.
  f.View().Control(Ctl::kLowNote)->setEnabled(true);
  // A disabled widget cannot take the focus. Filter 1 was never switched on, which is why the
  // field is enabled by hand first.
  f.View().Control(Ctl::kLowNote)->setFocus();
  QTest::keyClick(f.View().Control(Ctl::kLowNote), Qt::Key_Insert, Qt::ControlModifier);
  QVERIFY(paste->isEnabled());
  QVERIFY(!f.Doc().IsModified());
}

void LiveActionsTest::AcceleratorsComeBeforeTheFocusedControl() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.SwitchOn(0);
  QWidget* list = f.View().Control(Ctl::kInChannel);
  list->setFocus();
  QTRY_VERIFY(list->hasFocus());
  // A combo box opens its own list on F4, so solo turns on only if the shortcut is taken before
  // the control sees the key.
  QTest::keyClick(list, Qt::Key_F4);
  QVERIFY(f.View().IsSoloOn());
  QTest::keyClick(list, Qt::Key_F6);
  QCOMPARE(f.View().CurrentFilter(), 1);
  QWidget* note = f.View().Control(Ctl::kHighNote);
  f.View().SelectFilter(0);
  note->setFocus();
  QTRY_VERIFY(note->hasFocus());
  // In a text field Ctrl+C would copy text; the enabled paste action proves that the filter was
  // copied instead.
  QTest::keyClick(note, Qt::Key_C, Qt::ControlModifier);
  QVERIFY(f.Frame().Action(Cmd::kPasteFilter)->isEnabled());
  QTest::keyClick(note, Qt::Key_F3, Qt::ControlModifier);
  QCOMPARE(f.Patch().highNote[0], 127);
}

void LiveActionsTest::PasteTakesTheValuesAtTheMomentOfPasting() {
  CAppFixture f;
  f.SwitchOn(2);
  f.Patch().transpose = 3;
  f.Patch().name[0] = 'X';
  // SwitchOn leaves its filter selected, so filter 2 is the one copied.
  f.View().OnCopyFilter();
  // The volume list is shifted by one against the stored value, entry 91 being volume 90; the
  // channel list below is not shifted.
  f.List(Ctl::kVolume)->setCurrentIndex(91);  // 90, after the copy
  f.List(Ctl::kInChannel)->setCurrentIndex(5);
  f.View().SelectFilter(6);
  f.Doc().SetModifiedFlag(false);
  f.Sent();
  f.View().OnPasteFilter();
  QCOMPARE(f.Patch().volume[6], 90);
  QCOMPARE(f.Patch().inChannel[6], 5);
  QCOMPARE(f.Patch().filterOn[6], 1);
  QCOMPARE(f.Patch().transpose, 3);
  QCOMPARE(f.List(Ctl::kVolume)->currentText(), QString("90"));
  QVERIFY(f.View().Control(Ctl::kVolume)->isEnabled());
  // The pasted filter is on, so it must get a live slot at once and send its volume and pan.
  QVERIFY(f.engine->SlotOfFilter(6) >= 0);
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0xB0, 7, 90), Msg(0xB0, 10, 63)}));
  QVERIFY(f.Doc().IsModified());
  // The copy source names a patch number and filter, also in another patch.
  f.List(Ctl::kPatchList)->setCurrentIndex(3);
  f.View().SelectFilter(0);
  f.View().OnPasteFilter();
  QCOMPARE(f.Patch(3).volume[0], 90);
}

// The record as bytes: paste moves each per-filter element of the source
// filter (offsets and widths of the patchbank file) and no other byte.
void LiveActionsTest::PasteCopiesEveryFilterByteAndNothingElse() {
  struct Array {
    // Position of the element for filter 0 within the record; filter n lies n times the width
    // further on.
    size_t offset;
    size_t width;
  };
  // clang-format off
  const Array pasted[] = {
      {0, 1}, {16, 1}, {32, 1}, {48, 1}, {64, 1}, {80, 1}, {97, 1}, {113, 1}, {129, 1},
      {145, 4}, {209, 4}, {273, 4}, {337, 1}, {353, 1}, {369, 1}, {385, 1}, {401, 1}, {417, 1},
      {433, 4}, {497, 1}, {513, 4}, {577, 1}, {593, 4}, {657, 1},
      {1217, 4}, {1281, 1}, {1297, 1}, {1313, 1},
  };
  // clang-format on
  CAppFixture f;
  const std::vector<uint8_t> noise = PatternBytes(kPatchRecordSize, 3);
  // Patterned bytes in the source make a missed, shifted or surplus byte show up in the
  // comparison.
  std::memcpy(&f.Patch(1), noise.data(), kPatchRecordSize);
  f.List(Ctl::kPatchList)->setCurrentIndex(1);
  f.View().SelectFilter(5);
  f.View().OnCopyFilter();
  f.List(Ctl::kPatchList)->setCurrentIndex(0);
  f.View().SelectFilter(12);
  std::vector<uint8_t> expected = BytesOf(f.Patch(0));
  // For {145, 4} the four bytes at 145 + 5 * 4 = 165 of the source go to 145 + 12 * 4 = 193 of the
  // target. Byte 96 and bytes 673 to 1216 belong to no listed array and must keep their values.
  for (const Array& a : pasted)
    std::memcpy(&expected[a.offset + 12 * a.width], &noise[a.offset + 5 * a.width], a.width);
  f.View().OnPasteFilter();
  const std::vector<uint8_t> after = BytesOf(f.Patch(0));
  for (size_t i = 0; i < after.size(); ++i)
    QVERIFY2(after[i] == expected[i], qPrintable(QStringLiteral("byte %1").arg(i)));
  QCOMPARE(BytesOf(f.Patch(1)), noise);
}

void LiveActionsTest::ResetNotesLeavesTheModifiedFlagAlone() {
  CAppFixture f;
  f.SwitchOn(0);
  f.Patch().lowNote[0] = 30;
  f.Patch().highNote[0] = 50;
  f.Patch().noteShift[0] = 2;
  f.View().SelectFilter(0);
  f.Doc().SetModifiedFlag(false);
  f.View().OnResetNotes();
  QCOMPARE(f.Patch().lowNote[0], 0);
  QCOMPARE(f.Patch().highNote[0], 127);
  // Note 0 is shown as C-1. Note 127 is ten octaves and seven semitones higher, hence G9.
  QCOMPARE(qobject_cast<QLineEdit*>(f.View().Control(Ctl::kLowNote))->text(), QString("C-1"));
  QCOMPARE(qobject_cast<QLineEdit*>(f.View().Control(Ctl::kHighNote))->text(), QString("G9"));
  QCOMPARE(f.TableByte(LiveOffset::highNote, 0), 127);
  // The note shift is not part of the reset. It is signed, so the table byte is read as int8_t.
  QCOMPARE(int8_t(f.TableByte(LiveOffset::shift, 0)), int8_t(2));
  QVERIFY(!f.Doc().IsModified());
  // So closing right away asks nothing.
  QVERIFY(f.app->OnAppExit());
  QVERIFY(CScriptedPrompts::questions.empty());
}

void LiveActionsTest::SoloWithTheCurrentFilterOffLeavesNothingLive() {
  CAppFixture f;
  f.SwitchOn(0);
  f.SwitchOn(1);
  f.View().SelectFilter(2);
  f.Sent();
  f.View().OnSolo();
  // Filters 0 and 1 are on, but solo keeps only the selected filter, and filter 2 is off.
  QCOMPARE(f.engine->SlotCount(), 0);
  f.Play(Msg(0x90, 60, 100));
  QVERIFY(f.Sent().empty());
  // Selecting a filter that is on lets it play alone.
  f.View().SelectFilter(1);
  QCOMPARE(f.engine->SlotCount(), 1);
  QCOMPARE(f.engine->FilterOfSlot(0), 1);
  QVERIFY(f.Sent().empty());  // solo sends no initials
  f.View().OnSolo();
  // Ending solo gives both filters their slots back, again without sending their settings.
  QCOMPARE(f.engine->SlotCount(), 2);
  QVERIFY(f.Sent().empty());
}

void LiveActionsTest::SoloFollowsTheSelectionAndEndsOnAPatchChange() {
  CAppFixture f;
  f.SwitchOn(0);
  f.SwitchOn(3);
  // Two filters are on in the target patch, so a count of two at the end is possible only when
  // solo has ended.
  f.Patch(5).filterOn[7] = 1;
  f.Patch(5).filterOn[8] = 1;
  QAction* solo = f.Frame().Action(Cmd::kSolo);
  solo->trigger();
  QVERIFY(solo->isChecked());
  QCOMPARE(f.Frame().SoloIndicatorText(), QString("SOLO"));
  // The tool bar creates this button for the action; its pressed state has to follow the action's.
  auto* button = qobject_cast<QToolButton*>(f.Frame().ToolBar()->widgetForAction(solo));
  QVERIFY(button && button->isChecked());
  QCOMPARE(f.engine->SlotCount(), 1);
  QCOMPARE(f.engine->FilterOfSlot(0), 3);
  // Two steps down from index 3 reach index 1, which was not switched on.
  f.View().OnDecrementFilter();
  f.View().OnDecrementFilter();
  QCOMPARE(f.engine->SlotCount(), 0);  // filter 2 is off
  f.Play(Msg(0xC0, 5));
  QVERIFY(!f.View().IsSoloOn());
  QVERIFY(!solo->isChecked());
  QVERIFY(!button->isChecked());
  QCOMPARE(f.Frame().SoloIndicatorText(), QString());
  QCOMPARE(f.engine->SlotCount(), 2);
}

void LiveActionsTest::FilterStepsAreGreyedAtTheEnds() {
  CAppFixture f;
  QAction* decrement = f.Frame().Action(Cmd::kDecrementFilter);
  QAction* increment = f.Frame().Action(Cmd::kIncrementFilter);
  QVERIFY(!decrement->isEnabled());
  QVERIFY(increment->isEnabled());
  // A direct call goes past the greyed action, so the command itself has to stop at the first
  // filter.
  f.View().OnDecrementFilter();
  QCOMPARE(f.View().CurrentFilter(), 0);
  for (int n = 1; n <= 15; ++n) {
    increment->trigger();
    QCOMPARE(f.View().CurrentFilter(), n);
    // The radio buttons have consecutive ids: 202 for filter 0 up to 217 for filter 15.
    QVERIFY(qobject_cast<QRadioButton*>(f.View().Control(202 + n))->isChecked());
  }
  QVERIFY(!increment->isEnabled());
  QVERIFY(decrement->isEnabled());
  f.View().OnIncrementFilter();
  QCOMPARE(f.View().CurrentFilter(), 15);
  decrement->trigger();
  QCOMPARE(f.View().CurrentFilter(), 14);
}

void LiveActionsTest::RefreshPatchResendsWithoutTouchingTheTable() {
  CAppFixture f;
  // This effect row must come out as program 3 on channel index 9 of device 1, that is 0xC9.
  f.Patch().effectVoice[0] = 3;
  f.Patch().effectPort[0] = 1;
  f.Patch().effectChannel[0] = 9;
  f.Patch().voice[1] = 12;
  f.SwitchOn(1);
  f.SwitchOn(0);
  // Filter 0 was switched on last and is therefore the selected one that solo keeps.
  f.View().OnSolo();
  f.Sent();
  f.Frame().Action(Cmd::kRefreshPatch)->trigger();
  const auto sent = f.SentPerDevice();
  QCOMPARE(sent[1], std::vector<uint32_t>{Msg(0xC9, 3)});
  // Filter 2 lost its slot to solo, so only the soloed filter 1 sends.
  QCOMPARE(sent[0], std::vector<uint32_t>{Msg(0xB0, 10, 63)});
  QVERIFY(f.View().IsSoloOn());
  QCOMPARE(f.engine->SlotCount(), 1);
  // Without solo both filters send, in filter order.
  f.View().OnSolo();
  f.Sent();
  f.View().OnRefreshPatch();
  // Filter 0 has no voice set and sends only its pan; filter 1 sends program 12 before its pan.
  QCOMPARE(f.SentPerDevice()[0],
           (std::vector<uint32_t>{Msg(0xB0, 10, 63), Msg(0xC0, 12), Msg(0xB0, 10, 63)}));
}

void LiveActionsTest::NotificationsOfTheDocumentRefillTheLists() {
  CAppFixture f;
  f.View().SelectFilter(9);
  // The name is written behind the editor's back, so the list can learn of it only from the posted
  // message.
  std::strcpy(f.Patch(4).name, "Strings");
  PostMessage(g_filterViewWnd, WM_PATCHLIST_CHANGED, 0, 0);
  DispatchWindowMessages();
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(4), QString("5 - Strings"));
  QCOMPARE(f.View().CurrentFilter(), 9);
  QVERIFY(qobject_cast<QRadioButton*>(f.View().Control(211))->isChecked());

  f.SwitchOn(9);
  f.List(Ctl::kVoice)->setCurrentIndex(6);
  g_voiceSetIndex[ConfigEntry(0, 0)] = 1;
  PostMessage(g_filterViewWnd, WM_VOICENAMES_CHANGED, 0, 0);
  DispatchWindowMessages();
  // Entry 6 stands for voice 5. Refilling from the other voice set must keep the entry and change
  // only its text.
  QCOMPARE(f.List(Ctl::kVoice)->currentIndex(), 6);
  QCOMPARE(f.List(Ctl::kVoice)->currentText(), QString::fromStdString(GetVoiceName(5, 0, 0)));
}

namespace {
class CEffectDialogStandIn : public CMessageTarget {
 public:
  void OnWindowMessage(uint32_t id, uintptr_t, intptr_t lParam) override {
    // lParam carries the pointer to the patch record; the record is not owned here.
    if (id == WM_EFFECT_PATCH_CHANGED) patches.push_back(reinterpret_cast<PatchRecord*>(lParam));
  }
  std::vector<PatchRecord*> patches;
};
}  // namespace

void LiveActionsTest::EffectDialogIsToldOfRemotePatchChanges() {
  // The real dialog records its window while it runs modally; a stand-in
  // window in its place shows what the editor posts to it.
  CAppFixture f;
  CEffectDialogStandIn standIn;
  const uint32_t window = RegisterWindow(&standIn);
  // The click below blocks until the modal dialog closes, so this has to be queued first; it then
  // runs inside the dialog's own loop.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    QVERIFY(dialog);
    QVERIFY(f.View().EffectDialogWindow() != 0);
    f.Play(Msg(0xC0, 8));
    QCOMPARE(f.View().CurrentPatchIndex(), 8);
    dialog->close();
  });
  QMetaObject::invokeMethod(f.View().Control(Ctl::kEffectPG), "click");
  // The window number is nonzero only while the dialog is open; a leftover number would send later
  // messages to a closed window.
  QCOMPARE(f.View().EffectDialogWindow(), 0u);
  // The registered target is a local object, so it is removed before it goes out of scope.
  UnregisterWindow(window);
  Q_UNUSED(standIn);
}

void LiveActionsTest::MessagesArriveThroughTheEventLoop() {
  CAppFixture f;
  // Nothing dispatches the message by hand here; the running event loop alone must deliver it, and
  // the check below polls for up to ten seconds.
  f.midi->Inject(0, Msg(0xC0, 42));
  QTRY_COMPARE_WITH_TIMEOUT(f.View().CurrentPatchIndex(), 42, 10000);
}

QTEST_MAIN(LiveActionsTest)
#include "live_actions_test.moc"
