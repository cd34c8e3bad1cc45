// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor form: every control writes its field and reaches the
// live table or the outputs, the enable rule over the filter area, the
// lists and their value mappings, note learning.
#include <functional>
#include <set>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app_fixture.h"
#include "config.h"
#include "controller_names.h"
#include "editor_state.h"
#include "file_bytes.h"
#include "midi_input_handler.h"

// Operates the filter editor's controls and checks what each choice does in three places: the
// patch record, the live table the MIDI engine works from, and the messages sent to the outputs.
// Most tests build a CAppFixture, switch a filter on, empty the message log with Sent(), make one
// choice through a control or key, and compare. Filters, channels and ports count from 0 in the
// code and from 1 in the comments. A live slot is not a filter number: slots are given to filters
// that are on, so SlotOfFilter has to translate, with -1 for a filter that has none.
class EditFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryControlWritesItsFieldAndActsLive();
  void EveryControlWritesOnlyItsBytesOfTheRecord();
  void EditsOfAFilterThatIsOffChangeOnlyTheRecord();
  void EnableRuleCoversExactlyTheFilterArea();
  void FilterSwitchSendsInitialsAndClearingRemovesTheFilter();
  void VolumeAndPanItemsMapToTheirValues();
  void ControllerListsMapOffAndNumbers();
  void ControllerListHasItsOddTexts();
  void ShowingAFilterDoesNotCountAsAnEdit();
  void ValuesWithoutAnItemLeaveTheListUnselected();
  void OutChannelRefillsVoiceListAndKeepsTheVoice();
  void TransposeReachesEveryFilterThatIsOn();
  void PatchListChoiceKeepsFilterNumberAndMakesPatchLive();
  void NoteLearningTakesOneKeyFromTheLearnAction();
  void NoteLearningEndsWithoutAKey_data();
  void NoteLearningEndsWithoutAKey();
  void TabThroughTheFormNeverLearns();
  void AltWSwitchesTheFilterBeforeTheViewMenu();
};

namespace {

// The item index and the stored value are kept apart because many lists are shifted. Item 101 of
// list 226 stores 100, because OFF takes item 0, and item 0 of list 225 stores -63.
struct FieldCase {
  int id;
  int index;   // item (or check state) chosen by the user
  int stored;  // value expected in the record
  std::function<int(const PatchRecord&)> field;
  std::function<void(CAppFixture&)> verifyLive;  // filter 1 in slot 0
};

// A failing QCOMPARE normally returns from this helper alone, so the caller runs on and has to ask
// QTest whether the test has failed.
void ExpectSent(CAppFixture& f, std::vector<uint32_t> expected) { QCOMPARE(f.Sent(), expected); }

// A controller on channel 1 goes out renamed (or not at all).
void ExpectController(CAppFixture& f, int in, int out) {
  // Drops whatever the choice itself sent, such as initial values, so that the comparison sees the
  // played controller alone.
  f.Sent();
  f.Play(Msg(0xB0, in, 100));
  std::vector<uint32_t> expected;
  // A negative out stands for a blocked controller: the expected list stays empty.
  if (out >= 0) expected.push_back(Msg(0xB0, out, 100));
  QCOMPARE(f.Sent(0), expected);
}

// One row per control, with values picked near the ends of a list or off its usual setting. The
// third member reads the field back from the record; the last looks for the live effect, either as
// an entry in slot 0 or as messages that come out. Signed fields are cast to int8_t before
// comparing, because the table hands back raw bytes: -63 is held as 0xC1.
const std::vector<FieldCase>& FieldCases() {
  static const std::vector<FieldCase> cases{
      {218, 4, 4, [](auto& p) { return p.inChannel[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableByte(LiveOffset::inChannel, 0), 4); }},
      {219, 9, 9, [](auto& p) { return p.outChannel[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableByte(LiveOffset::outChannel, 0), 9); }},
      {220, 1, 1, [](auto& p) { return p.outPort[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableWord(LiveOffset::outPort, 0), 1u); }},
      {225, 0, -63, [](auto& p) { return p.noteShift[0]; },
       [](CAppFixture& f) { QCOMPARE(int8_t(f.TableByte(LiveOffset::shift, 0)), int8_t(-63)); }},
      {228, 24, 12, [](auto& p) { return p.transpose; },
       [](CAppFixture& f) { QCOMPARE(int8_t(f.TableByte(LiveOffset::shift, 0)), int8_t(12)); }},
      {222, 0, -126, [](auto& p) { return p.velocityAdd[0]; },
       [](CAppFixture& f) { QCOMPARE(int8_t(f.TableByte(LiveOffset::velocityAdd, 0)), int8_t(-126)); }},
      {223, 126, 127, [](auto& p) { return p.velocityMin[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableByte(LiveOffset::velocityMin, 0), 127); }},
      {224, 0, 1, [](auto& p) { return p.velocityMax[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableByte(LiveOffset::velocityMax, 0), 1); }},
      {226, 101, 100, [](auto& p) { return p.volume[0]; },
       [](CAppFixture& f) { ExpectSent(f, {Msg(0xB0, 7, 100)}); }},
      {227, 126, 126, [](auto& p) { return p.pan[0]; },
       [](CAppFixture& f) { ExpectSent(f, {Msg(0xB0, 10, 126)}); }},
      {239, 0, 0, [](auto& p) { return p.pitchBendOn[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableWord(LiveOffset::pitchBendOn, 0), 0u); }},
      {240, 1, 1, [](auto& p) { return p.channelAftertouchOn[0]; },
       [](CAppFixture& f) {
         // The table entry alone would not show that messages pass, so a channel aftertouch is
         // played through as well.
         QCOMPARE(f.TableWord(LiveOffset::channelAftertouchOn, 0), 1u);
         f.Play(Msg(0xD0, 50));
         QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0xD0, 50)});
       }},
      {241, 1, 1, [](auto& p) { return p.keyAftertouchOn[0]; },
       [](CAppFixture& f) { QCOMPARE(f.TableWord(LiveOffset::keyAftertouchOn, 0), 1u); }},
      {245, 0, 0, [](auto& p) { return p.volumeSliderOn[0]; },
       [](CAppFixture& f) { ExpectController(f, 7, -1); }},
      {231, 12, 11, [](auto& p) { return p.volumeSliderCC[0]; },
       [](CAppFixture& f) { ExpectController(f, 7, 11); }},
      {246, 0, 0, [](auto& p) { return p.modWheelOn[0]; },
       [](CAppFixture& f) { ExpectController(f, 1, -1); }},
      {237, 3, 2, [](auto& p) { return p.modWheelCC[0]; }, [](CAppFixture& f) { ExpectController(f, 1, 2); }},
      {247, 0, 0, [](auto& p) { return p.sustainPedalOn[0]; },
       [](CAppFixture& f) { ExpectController(f, 64, -1); }},
      {238, 67, 66, [](auto& p) { return p.sustainPedalCC[0]; },
       [](CAppFixture& f) { ExpectController(f, 64, 66); }},
      // A pair with an In and no Out blocks its source.
      {229, 21, 20, [](auto& p) { return p.controller[0].in[0]; },
       [](CAppFixture& f) { ExpectController(f, 20, -1); }},
      {232, 22, 21, [](auto& p) { return p.controller[1].in[0]; },
       [](CAppFixture& f) { ExpectController(f, 21, -1); }},
      {234, 23, 22, [](auto& p) { return p.controller[2].in[0]; },
       [](CAppFixture& f) { ExpectController(f, 22, -1); }},
      // An Out alone changes nothing: the pair is not in use.
      {230, 31, 30, [](auto& p) { return p.controller[0].out[0]; },
       [](CAppFixture& f) { ExpectController(f, 20, 20); }},
      {233, 32, 31, [](auto& p) { return p.controller[1].out[0]; },
       [](CAppFixture& f) { ExpectController(f, 21, 21); }},
      {235, 33, 32, [](auto& p) { return p.controller[2].out[0]; },
       [](CAppFixture& f) { ExpectController(f, 22, 22); }},
  };
  return cases;
}

// Check returns null for an id that is not a check box, and the id is then taken as a list. Qt
// signals a change only when the state or index really differs, so a case must pick something
// other than what the control already shows, or no field is written.
void Choose(CAppFixture& f, int id, int index) {
  if (QCheckBox* check = f.Check(id)) {
    check->setChecked(index != 0);
  } else {
    f.List(id)->setCurrentIndex(index);
  }
}

}  // namespace

void EditFilterTest::EveryControlWritesItsFieldAndActsLive() {
  for (const FieldCase& c : FieldCases()) {
    // A new fixture for each case keeps one control's edit from influencing the next, for example
    // a blocked controller that a later case expects to pass.
    CAppFixture f;
    f.SwitchOn(0);
    // Clears a flag that switching the filter on may have set; otherwise the check for a modified
    // document could pass without the edit under test.
    f.Doc().SetModifiedFlag(false);
    f.Sent();
    Choose(f, c.id, c.index);
    QVERIFY2(c.field(f.Patch()) == c.stored,
             qPrintable(QStringLiteral("field of id%1: %2").arg(c.id).arg(c.field(f.Patch()))));
    QVERIFY2(f.Doc().IsModified(), qPrintable(QStringLiteral("modified after id%1").arg(c.id)));
    c.verifyLive(f);
    // The live checks run inside a lambda, and their failure does not leave this loop. The warning
    // names the control; since the failed state lasts for the whole test function, the first
    // warning is the one to look at.
    if (QTest::currentTestFailed()) qWarning("failed for control id%d", c.id);
  }
}

// The record as bytes: a control of filter 4 changes exactly the bytes of
// its element, little-endian, at the offsets of the patchbank file.
void EditFilterTest::EveryControlWritesOnlyItsBytesOfTheRecord() {
  // The offset is where the field's array starts, and the width is the size of one element, 1 or 4
  // bytes. Negative values are given as their two's complement byte: -63 as 0xC1, -126 as 0x82.
  struct ByteCase {
    int id;
    int index;
    size_t offset;  // of the field's element for filter 1
    size_t width;
    uint32_t stored;
  };
  // clang-format off
  const ByteCase cases[] = {
      {218, 4, 0, 1, 4},         {219, 9, 16, 1, 9},         {220, 2, 32, 1, 2},
      {225, 0, 80, 1, 0xC1},     {222, 0, 129, 1, 0x82},     {223, 126, 97, 1, 127},
      {224, 0, 113, 1, 1},       {241, 1, 145, 4, 1},        {240, 1, 209, 4, 1},
      {239, 0, 273, 4, 0},       {229, 21, 337, 1, 20},      {230, 31, 353, 1, 30},
      {232, 22, 369, 1, 21},     {233, 32, 385, 1, 31},      {234, 23, 401, 1, 22},
      {235, 33, 417, 1, 32},     {247, 0, 433, 4, 0},        {238, 67, 497, 1, 66},
      {245, 0, 513, 4, 0},       {231, 12, 577, 1, 11},      {246, 0, 593, 4, 0},
      {237, 3, 657, 1, 2},       {226, 101, 1297, 1, 100},   {227, 0, 1313, 1, 0},
  };
  // clang-format on
  constexpr int kFilter = 3;
  for (const ByteCase& c : cases) {
    CAppFixture f;
    f.SwitchOn(kFilter);
    f.View().SelectFilter(kFilter);
    // The snapshot is taken after the filter is on and selected, so the bytes changed by that do
    // not count as differences.
    const std::vector<uint8_t> before = BytesOf(f.Patch());
    Choose(f, c.id, c.index);
    std::vector<uint8_t> expected = before;
    // Writes the value low byte first into the element of filter 4. For id241 this starts at 145 +
    // 3 * 4 = 157, and bytes 157 to 160 become 1, 0, 0, 0.
    for (size_t k = 0; k < c.width; ++k)
      expected[c.offset + kFilter * c.width + k] = uint8_t(c.stored >> (8 * k));
    const std::vector<uint8_t> after = BytesOf(f.Patch());
    // Compares the whole record, not just the element, so a write that spills into a neighbouring
    // filter or field is caught and reported with its byte position.
    for (size_t i = 0; i < after.size(); ++i)
      QVERIFY2(after[i] == expected[i], qPrintable(QStringLiteral("id%1: byte %2").arg(c.id).arg(i)));
  }
  // The patch-wide transpose and the filter switch.
  CAppFixture f;
  f.View().SelectFilter(kFilter);
  std::vector<uint8_t> expected = BytesOf(f.Patch());
  Choose(f, Ctl::kFilterSwitch, 1);
  Choose(f, Ctl::kTranspose, 0);
  // The switch of filter 4 is a 4-byte element at 1217 + 4 * 3 = 1229. Setting its low byte is
  // enough for the value 1. The transpose below belongs to the whole patch, so its offset has no
  // filter part.
  expected[1217 + 4 * kFilter] = 1;
  expected[96] = 0xF4;  // -12
  QCOMPARE(BytesOf(f.Patch()), expected);
}

void EditFilterTest::EditsOfAFilterThatIsOffChangeOnlyTheRecord() {
  CAppFixture f;
  f.View().SelectFilter(2);
  // Switching on and off again proves that a filter which was live once is really out of the
  // table: the edits that follow must neither send anything nor bring back a slot. Qt lets code
  // change a disabled list, so the choices still reach the record.
  f.Check(Ctl::kFilterSwitch)->setChecked(true);
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  f.Sent();
  f.List(226)->setCurrentIndex(51);  // volume 50
  f.List(218)->setCurrentIndex(3);
  QCOMPARE(f.Patch().volume[2], 50);
  QCOMPARE(f.Patch().inChannel[2], 3);
  QVERIFY(f.Sent().empty());
  QCOMPARE(f.engine->SlotCount(), 0);
  // Switched on, the filter brings its values along.
  f.Check(Ctl::kFilterSwitch)->setChecked(true);
  // Slot 0 goes to filter 3, the only one that is on. Its volume 50 and the record's pan are sent;
  // no program change is expected, as no voice was chosen.
  QCOMPARE(f.TableByte(LiveOffset::inChannel, 0), 3);
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0xB0, 7, 50), Msg(0xB0, 10, 63)}));
}

void EditFilterTest::EnableRuleCoversExactlyTheFilterArea() {
  CAppFixture f;
  std::set<int> area{239, 240, 241, 245, 246, 247, 218, 219, 220, 222, 223, 224, 225, 226,
                     227, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 255, 256};
  for (int id = 294; id <= 315; ++id) area.insert(id);
  // The 27 controls listed plus the 22 labels from 294 to 315 make 49. A set drops duplicates, so
  // an id entered twice would show up here.
  QCOMPARE(int(area.size()), 49);
  std::vector<int> alwaysOn{221, 228, 249, 253, 267};
  for (int id = 202; id <= 217; ++id) alwaysOn.push_back(id);

  // The first pass covers the state the form opens in, the other two cover the change in each
  // direction. The switch itself is among the controls that stay enabled, or a filter could not be
  // turned on again.
  for (bool on : {false, true, false}) {
    f.Check(Ctl::kFilterSwitch)->setChecked(on);
    for (int id : area) {
      QWidget* control = f.View().Control(id);
      QVERIFY2(control, qPrintable(QStringLiteral("id%1 exists").arg(id)));
      QVERIFY2(control->isEnabled() == on, qPrintable(QStringLiteral("id%1 follows the switch").arg(id)));
    }
    for (int id : alwaysOn) {
      QVERIFY2(f.View().Control(id)->isEnabled(), qPrintable(QStringLiteral("id%1 stays enabled").arg(id)));
    }
  }
  // Showing a filter that is off greys the area too.
  f.SwitchOn(4);
  // Filter 6 was never switched on, so the area must follow the filter shown and not the last
  // click on the switch.
  f.View().SelectFilter(5);
  QVERIFY(!f.View().Control(226)->isEnabled());
  f.View().SelectFilter(4);
  QVERIFY(f.View().Control(226)->isEnabled());
}

void EditFilterTest::FilterSwitchSendsInitialsAndClearingRemovesTheFilter() {
  CAppFixture f;
  PatchRecord& p = f.Patch();
  // These values go into the record behind the form's back; SelectFilter then makes the form show
  // filter 4 before its switch is used.
  p.voice[3] = 5;
  p.volume[3] = 90;
  p.pan[3] = 0;
  p.outChannel[3] = 2;
  p.outPort[3] = 1;
  f.View().SelectFilter(3);
  f.Sent();
  f.Check(Ctl::kFilterSwitch)->setChecked(true);
  // All three go to port 2 on channel 3, hence Sent(1) and the status bytes 0xC2 and 0xB2. Pan 0
  // is a real position, hard left, and must be sent; it does not mean unset.
  QCOMPARE(f.Sent(1), (std::vector<uint32_t>{Msg(0xC2, 5), Msg(0xB2, 7, 90), Msg(0xB2, 10, 0)}));
  QCOMPARE(p.filterOn[3], 1);
  QCOMPARE(f.engine->SlotOfFilter(3), 0);

  f.Play(Msg(0x90, 60, 100));
  QCOMPARE(f.Sent(1), std::vector<uint32_t>{Msg(0x92, 60, 100)});
  // The key is still held when the filter goes off. Its release must find the channel it sounds
  // on, or the note would hang.
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  QCOMPARE(p.filterOn[3], 0);
  QCOMPARE(f.engine->SlotOfFilter(3), -1);
  // Only the note-off of the key it let through still reaches where that
  // key sounds (released where played); nothing new passes.
  f.Play(Msg(0x80, 60, 0));
  QCOMPARE(f.Sent(1), std::vector<uint32_t>{Msg(0x82, 60, 0)});
  f.Play(Msg(0x90, 62, 100));
  QVERIFY(f.Sent().empty());
}

void EditFilterTest::VolumeAndPanItemsMapToTheirValues() {
  struct Case {
    int id;
    QString item;
    int stored;
    std::vector<uint32_t> sent;
  };
  // Pan items run from L to R around the centre, stored as position + 63: "-1" gives 62, "1" gives
  // 64, L and R give 0 and 126. OFF for volume is stored as 0xFF and sends nothing, while "0"
  // sends a volume of 0.
  const std::vector<Case> cases{
      {226, "OFF", 0xFF, {}},
      {226, "0", 0, {Msg(0xB0, 7, 0)}},
      {226, "127", 127, {Msg(0xB0, 7, 127)}},
      {227, "R", 126, {Msg(0xB0, 10, 126)}},
      {227, "L", 0, {Msg(0xB0, 10, 0)}},
      {227, "-1", 62, {Msg(0xB0, 10, 62)}},
      {227, "1", 64, {Msg(0xB0, 10, 64)}},
  };
  CAppFixture f;
  f.SwitchOn(0);
  QCOMPARE(f.List(227)->count(), 127);
  // OFF and the values 0 to 127 make 129 items; the pan list has 127 because its values end at
  // 126.
  QCOMPARE(f.List(226)->count(), 129);
  for (const Case& c : cases) {
    QComboBox* list = f.List(c.id);
    // Start from another item, so the choice is a change.
    list->setCurrentIndex(list->findText(c.item) == 5 ? 6 : 5);
    // The step to item 5 or 6 has sent a message of its own, which must be gone before the choice
    // under test.
    f.Sent();
    list->setCurrentIndex(list->findText(c.item));
    const int stored = c.id == 226 ? f.Patch().volume[0] : f.Patch().pan[0];
    QCOMPARE(stored, c.stored);
    QCOMPARE(f.Sent(), c.sent);
  }
  f.List(227)->setCurrentIndex(f.List(227)->findText("C"));
  QCOMPARE(f.Patch().pan[0], 63);
}

void EditFilterTest::ControllerListsMapOffAndNumbers() {
  for (int id : {231, 237, 238, 229, 230, 232, 233, 234, 235}) {
    CAppFixture f;
    f.SwitchOn(0);
    QComboBox* list = f.List(id);
    QCOMPARE(list->count(), 129);
    // findText matches the whole item text by default, so the wording must agree exactly. The item
    // stands for controller 1 at index 2, one further on because OFF comes first.
    list->setCurrentIndex(list->findText("1 Mod. wheel"));
    // FieldRow turns the control id into its row in FieldControls, whose get and set reach the
    // same field the list edits. The second argument is the filter, here the first.
    const int row = FieldRow(id);
    QCOMPARE(FieldControls()[row].get(f.Patch(), 0), 1);
    list->setCurrentIndex(0);
    QCOMPARE(FieldControls()[row].get(f.Patch(), 0), 0xFF);
    // A stored 1 is shown as "1 Mod. wheel" again.
    FieldControls()[row].set(f.Patch(), 0, 1);
    // The record was changed without the form knowing. Selecting the filter that is already shown
    // must therefore still refill the controls.
    f.View().SelectFilter(0);
    QCOMPARE(list->currentText(), QString("1 Mod. wheel"));
  }
}

void EditFilterTest::ControllerListHasItsOddTexts() {
  const QStringList items = ControllerListItems();
  QCOMPARE(items.size(), 129);
  QCOMPARE(items[0], QString("OFF"));
  const std::vector<std::pair<int, QString>> named{{0, "0"},
                                                   {3, "3"},
                                                   {5, "5 Portamento time "},
                                                   {7, "7 Volume "},
                                                   {9, "9 "},
                                                   {11, "11Expression"},
                                                   {12, "12"},
                                                   {96, "96 Increment"},
                                                   {121, "121 Reset all contr."},
                                                   {127, "127 Poly on"}};
  // Controller n sits at item n + 1, so 96 is looked up at item 97. The comparison is exact,
  // blanks included.
  for (const auto& [controller, text] : named) QCOMPARE(items[controller + 1], text);
}

void EditFilterTest::ShowingAFilterDoesNotCountAsAnEdit() {
  CAppFixture f;
  f.Patch().filterOn[6] = 1;
  f.Patch().volume[6] = 10;
  f.Doc().SetModifiedFlag(false);
  f.Sent();
  // Filling the controls changes their state just as a user would, and Qt signals it; the form
  // must not take those signals for edits. The walk ends on filter 7, whose volume 10 is checked
  // below. That filter is marked on in the record, yet showing it sends nothing.
  for (int n : {6, 0, 15, 6}) f.View().SelectFilter(n);
  QVERIFY(!f.Doc().IsModified());
  QCOMPARE(f.List(226)->currentText(), QString("10"));
  QVERIFY(f.Sent().empty());
}

void EditFilterTest::ValuesWithoutAnItemLeaveTheListUnselected() {
  CAppFixture f;
  f.Patch().inChannel[1] = 0xFF;
  f.Patch().outPort[1] = 40;
  f.Patch().velocityMin[1] = 0;
  f.View().SelectFilter(1);
  // An index of -1 means no item is selected. Channel 0xFF and port 40 are not offered, nor is a
  // minimum velocity of 0.
  QCOMPARE(f.List(218)->currentIndex(), -1);
  QCOMPARE(f.List(220)->currentIndex(), -1);
  QCOMPARE(f.List(223)->currentIndex(), -1);
  // Clearing the selection must not write back: the odd value stays in the record until the user
  // picks an item.
  QCOMPARE(f.Patch().inChannel[1], 0xFF);
}

void EditFilterTest::OutChannelRefillsVoiceListAndKeepsTheVoice() {
  CAppFixture f;
  // The voice set has to be assigned before the channel is changed, since the change refills the
  // list from it.
  g_voiceSetIndex[ConfigEntry(0, 1)] = 1;  // channel 2 of port 1 counts 1-128
  f.SwitchOn(0);
  f.List(Ctl::kVoice)->setCurrentIndex(11);  // program 10
  QCOMPARE(f.Patch().voice[0], 10);
  const QString before = f.List(Ctl::kVoice)->currentText();
  // The refill swaps the texts but must keep item 11, which is program 10. A refill that reset the
  // list could overwrite the stored voice.
  f.List(Ctl::kOutChannel)->setCurrentIndex(1);
  QCOMPARE(f.List(Ctl::kVoice)->currentIndex(), 11);
  QCOMPARE(f.Patch().voice[0], 10);
  QVERIFY(f.List(Ctl::kVoice)->currentText() != before);
  QCOMPARE(f.List(Ctl::kVoice)->currentText(), QString::fromStdString(GetVoiceName(10, 1, 0)));
}

void EditFilterTest::TransposeReachesEveryFilterThatIsOn() {
  CAppFixture f;
  f.Patch().noteShift[2] = -3;
  f.Patch().noteShift[5] = 63;
  f.SwitchOn(2);
  f.SwitchOn(5);
  f.List(Ctl::kTranspose)->setCurrentIndex(17);  // +5
  QCOMPARE(f.Patch().transpose, 5);
  // The live shift is the filter's own shift plus the patch transpose: -3 + 5 = 2 and 63 + 5 = 68.
  // The sum is not cut back to 63.
  QCOMPARE(int8_t(f.TableByte(LiveOffset::shift, f.engine->SlotOfFilter(2))), int8_t(2));
  QCOMPARE(int8_t(f.TableByte(LiveOffset::shift, f.engine->SlotOfFilter(5))), int8_t(68));
}

void EditFilterTest::PatchListChoiceKeepsFilterNumberAndMakesPatchLive() {
  CAppFixture f;
  // Patch 10 is prepared while another patch is live, so nothing goes out until it is chosen in
  // the list.
  PatchRecord& other = f.Patch(9);
  other.filterOn[4] = 1;
  other.voice[4] = 33;
  other.effectVoice[1] = 7;
  other.effectChannel[1] = 3;
  f.View().SelectFilter(4);
  f.Sent();
  f.Doc().SetModifiedFlag(false);
  f.List(Ctl::kPatchList)->setCurrentIndex(9);
  QCOMPARE(f.View().CurrentPatchIndex(), 9);
  QCOMPARE(g_currentPatch, 9);
  QCOMPARE(f.View().CurrentFilter(), 4);
  // The filter buttons start at id 202, so filter 5 is 202 + 4 = 206.
  QVERIFY(qobject_cast<QRadioButton*>(f.View().Control(206))->isChecked());
  // The effect entry on channel 4 comes before the filter's voice and pan on channel 1. Making a
  // patch live sends messages but is not an edit, so the document stays unmodified.
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0xC3, 7), Msg(0xC0, 33), Msg(0xB0, 10, 63)}));
  QCOMPARE(f.engine->SlotOfFilter(4), 0);
  QVERIFY(!f.Doc().IsModified());
}

// Learning is a mode of its own: a learn button or its shortcut starts it,
// the next key sets the limit and ends it; the focus plays no part.
void EditFilterTest::NoteLearningTakesOneKeyFromTheLearnAction() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.SwitchOn(0);
  f.Doc().SetModifiedFlag(false);
  auto* low = qobject_cast<QLineEdit*>(f.View().Control(Ctl::kLowNote));
  auto* high = qobject_cast<QLineEdit*>(f.View().Control(Ctl::kHighNote));
  auto* learnLow = qobject_cast<QPushButton*>(f.View().Control(Ctl::kLearnLowNote));
  QVERIFY(learnLow);
  // The focus in a note field teaches nothing: the key plays.
  low->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(low->hasFocus());
  // LearnTarget is 0 when idle, 1 for the low limit and 2 for the high one. The learn mode word in
  // the live table has to agree with it, because it decides whether a key is played or taken as a
  // limit.
  QCOMPARE(f.View().LearnTarget(), 0);
  QCOMPARE(LoadWord(f.Table(), LiveOffset::learnMode), 0u);
  f.Sent();
  f.Play(Msg(0x90, 50, 90));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 50, 90)});

  QTest::mouseClick(learnLow, Qt::LeftButton);
  QCOMPARE(LoadWord(f.Table(), LiveOffset::learnMode), 1u);
  QCOMPARE(f.View().LearnTarget(), 1);
  QVERIFY(learnLow->isChecked());
  // The first key sets the limit silently and ends the learning; the next
  // ones play, and a late report of the same key changes nothing.
  f.Play(Msg(0x90, 48, 90));
  // The learned key must not sound. Note 48 is shown as C3 and 72 as C5, that is, the octave is
  // note / 12 - 1.
  QVERIFY(f.Sent().empty());
  QCOMPARE(f.Patch().lowNote[0], 48);
  QCOMPARE(low->text(), QString("C3"));
  QCOMPARE(f.TableByte(LiveOffset::lowNote, 0), 48);
  QVERIFY(f.Doc().IsModified());
  QCOMPARE(f.View().LearnTarget(), 0);
  QCOMPARE(LoadWord(f.Table(), LiveOffset::learnMode), 0u);
  QVERIFY(!learnLow->isChecked());
  f.Play(Msg(0x90, 52, 90));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 52, 90)});
  // Posts the report by hand with key 10 after learning has ended; the low limit must stay at 48.
  f.View().OnWindowMessage(UM_LEARN_NOTE, 10, 0);
  QCOMPARE(f.Patch().lowNote[0], 48);

  // The shortcut of the high limit, from anywhere in the window.
  f.List(218)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f.List(218), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  // The shortcut works although a list has the focus, and the next key sets the high limit even at
  // velocity 1.
  QCOMPARE(f.View().LearnTarget(), 2);
  f.Play(Msg(0x90, 72, 1));
  QCOMPARE(f.Patch().highNote[0], 72);
  QCOMPARE(high->text(), QString("C5"));
  QCOMPARE(f.View().LearnTarget(), 0);
}

// Escape, the button again, or another filter end the learning without a
// key; the keyboard plays again.
void EditFilterTest::NoteLearningEndsWithoutAKey_data() {
  QTest::addColumn<int>("how");
  QTest::newRow("Escape") << 0;
  QTest::newRow("the button again") << 1;
  QTest::newRow("another filter") << 2;
}
void EditFilterTest::NoteLearningEndsWithoutAKey() {
  QFETCH(int, how);
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.SwitchOn(0);
  auto* learnHigh = qobject_cast<QPushButton*>(f.View().Control(Ctl::kLearnHighNote));
  QTest::keyClick(&f.Frame(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(f.View().LearnTarget(), 1);
  QTest::mouseClick(learnHigh, Qt::LeftButton);  // the other limit takes over
  QCOMPARE(f.View().LearnTarget(), 2);
  // Remembered so the end of the test can show that neither the abort nor the key played
  // afterwards touched the limit.
  const int highBefore = f.Patch().highNote[0];
  // Escape goes to whichever widget has the focus, as a real key press would.
  if (how == 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  if (how == 1) QTest::mouseClick(learnHigh, Qt::LeftButton);
  if (how == 2) f.View().SelectFilter(1);
  QCOMPARE(f.View().LearnTarget(), 0);
  QCOMPARE(LoadWord(f.Table(), LiveOffset::learnMode), 0u);
  QVERIFY(!learnHigh->isChecked());
  f.Sent();
  // Coming back to the first filter must not resume the learning that was broken off.
  if (how == 2) f.View().SelectFilter(0);
  f.Play(Msg(0x90, 50, 90));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 50, 90)});
  QCOMPARE(int(f.Patch().highNote[0]), highBefore);
}

// Tab walks the whole form, forwards and back, without ever learning.
void EditFilterTest::TabThroughTheFormNeverLearns() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.SwitchOn(0);
  f.List(Ctl::kPatchList)->setFocus(Qt::TabFocusReason);
  QSet<QWidget*> visited;
  for (Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    // The form has 35 tab stops while its filter is on, so 80 steps go round more than twice in
    // each direction.
    for (int step = 0; step < 80; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      visited.insert(QApplication::focusWidget());
      QCOMPARE(f.View().LearnTarget(), 0);
      QCOMPARE(LoadWord(f.Table(), LiveOffset::learnMode), 0u);
    }
  }
  // Without these the test could pass on a walk that never reached the note fields or a learn
  // button.
  QVERIFY(visited.contains(f.View().Control(Ctl::kLowNote)));
  QVERIFY(visited.contains(f.View().Control(Ctl::kHighNote)));
  QVERIFY(visited.contains(f.View().Control(Ctl::kLearnLowNote)));
  f.Sent();
  f.Play(Msg(0x90, 50, 90));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 50, 90)});
}

void EditFilterTest::AltWSwitchesTheFilterBeforeTheViewMenu() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  QTest::keyClick(&f.Frame(), Qt::Key_W, Qt::AltModifier);
  // The shortcut acts on the filter shown, the first one here, which takes slot 0. That no popup
  // is open proves the menu bar did not get the key as well.
  QVERIFY(f.Check(Ctl::kFilterSwitch)->isChecked());
  QCOMPARE(f.engine->SlotOfFilter(0), 0);
  QVERIFY(!QApplication::activePopupWidget());
  QTest::keyClick(&f.Frame(), Qt::Key_W, Qt::AltModifier);
  QVERIFY(!f.Check(Ctl::kFilterSwitch)->isChecked());
  QCOMPARE(f.engine->SlotOfFilter(0), -1);
  // Other menu titles keep their keys.
  QTest::keyClick(&f.Frame(), Qt::Key_E, Qt::AltModifier);
  QTRY_VERIFY(QApplication::activePopupWidget());
  // Closes the menu before the fixture goes away, so no popup is left open behind the test.
  QApplication::activePopupWidget()->close();
}

QTEST_MAIN(EditFilterTest)
#include "edit_filter_test.moc"
