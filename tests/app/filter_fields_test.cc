// SPDX-License-Identifier: GPL-3.0-or-later
// Every field of the field list through every path it has: written through
// the editor's control and live action, read back from the record, seen in
// the live table (or heard at the output), still there after its slot moved,
// and pasted (or not) by its copy rule. A field that one path leaves out
// fails here, whichever list it was forgotten in.
#include <algorithm>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QtTest>

#include "app_fixture.h"
#include "edit_filter_controls.h"
#include "live_patch.h"
#include "patch_record_fields.h"

class FilterFieldsTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryFieldGoesThroughEveryPath_data();
  void EveryFieldGoesThroughEveryPath();
};

namespace {

struct Editor {
  int id;
  ControlKind kind;
  ListKind list;
};
constexpr auto kEditors = std::to_array<Editor>({
#define KORU_TEST_EDITOR(name, member, type, at, at16, initial, copy, live, action, id, control, list, area) \
  {id, ControlKind::control, ListKind::list},
    KORU_FILTER_FIELDS(KORU_TEST_EDITOR)
#undef KORU_TEST_EDITOR
});

using Map = std::vector<std::pair<uint8_t, uint8_t>>;

// The controller map a filter's fields ask for: the mod wheel, the sustain
// pedal and the volume slider, blocked when off and renamed when their
// target is another number, then the pairs in use; a later source replaces
// an earlier entry of the same source.
Map ExpectedMap(const PatchRecord& p, int f) {
  Map map;
  const auto add = [&map](uint8_t source, uint8_t target) {
    const auto same = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == source; });
    if (same != map.end())
      same->second = target;
    else if (map.size() < size_t(kCcMapEntries))
      map.emplace_back(source, target);
  };
  const struct {
    uint8_t source;
    int32_t on;
    uint8_t target;
  } fixed[] = {{1, p.modWheelOn[f], p.modWheelCC[f]},
               {64, p.sustainPedalOn[f], p.sustainPedalCC[f]},
               {7, p.volumeSliderOn[f], p.volumeSliderCC[f]}};
  for (const auto& c : fixed) {
    if (c.on == 0)
      add(c.source, kNone);
    else if (c.target != c.source)
      add(c.source, c.target);
  }
  for (const auto& pair : p.controller)
    if (pair.in[f] != kNone) add(pair.in[f], pair.out[f]);
  return map;
}

Map LiveMap(const CAppFixture& f, int slot) {
  Map map;
  const uint32_t count = f.TableWord(LiveOffset::ccMapCount, slot);
  for (int e = 0; e < int(count) && e < kCcMapEntries; ++e)
    map.emplace_back(LoadByte(f.Table(), CcMapByte(LiveOffset::ccMapIn, e, slot)),
                     LoadByte(f.Table(), CcMapByte(LiveOffset::ccMapOut, e, slot)));
  return map;
}

const LiveSlotField* SlotField(size_t offset) {
  for (const LiveSlotField& field : kLiveSlotFields)
    if (field.offset == offset) return &field;
  return nullptr;
}

// What the live table holds of the field of 'filter' of 'patch' (the live
// patch): its element of its slot array, its share of the shift, the
// controller map it helps build, or the slot the switch gives.
void VerifyLive(const CAppFixture& f, FilterField field, const PatchRecord& patch, int filter,
                const char* where) {
  const FilterFieldLayout& layout = LayoutOf(field);
  const QString what = QStringLiteral("%1 %2").arg(QLatin1String(layout.name), QLatin1String(where));
  const int slot = f.engine->SlotOfFilter(filter);
  if (layout.live == LiveTarget::none) return;  // sent, not kept
  if (layout.live == LiveOffset::slotCount) {
    QVERIFY2((slot >= 0) == (patch.filterOn[filter] != 0), qPrintable(what));
    return;
  }
  QVERIFY2(slot >= 0, qPrintable(what + QStringLiteral(": the filter has no slot")));
  if (layout.live == LiveOffset::shift) {
    const auto expected = int8_t(patch.noteShift[filter] + patch.transpose);
    QVERIFY2(int8_t(f.TableByte(LiveOffset::shift, slot)) == expected, qPrintable(what));
  } else if (layout.live == LiveOffset::ccMapIn) {
    QVERIFY2(LiveMap(f, slot) == ExpectedMap(patch, filter), qPrintable(what));
  } else if (const LiveSlotField* array = SlotField(layout.live)) {
    const uint32_t stored = uint32_t(ReadFilterField(patch, field, filter));
    const uint32_t expected = array->width == 4 ? stored : (stored & 0xFF);
    QVERIFY2(LoadSlotElement(f.Table(), *array, SlotElement(*array, 0, slot)) == expected, qPrintable(what));
  } else {
    QFAIL(qPrintable(what + QStringLiteral(": a live place this test does not know")));
  }
}

// Writes a value other than the initial one through the field's control, as
// the user would, and returns the value the record should then hold.
int WriteThroughEditor(CAppFixture& f, FilterField field) {
  const FilterFieldLayout& layout = LayoutOf(field);
  const Editor& editor = kEditors[size_t(field)];
  switch (editor.kind) {
    case ControlKind::Check:
      f.Check(editor.id)->setChecked(layout.initial == 0);
      return layout.initial == 0 ? 1 : 0;
    case ControlKind::Note: {
      const bool low = field == FilterField::LowNote;
      const int key = low ? 30 : 90;
      f.View().StartLearning(low ? 1 : 2);
      f.Play(Msg(0x90, key, 100));
      return key;
    }
    case ControlKind::Voice:
    case ControlKind::List: {
      const ListKind list = editor.kind == ControlKind::Voice ? ListKind::Voice : editor.list;
      QComboBox* combo = f.List(editor.id);
      const int initial = IndexFromStored(list, layout.initial);
      const int index = (std::max(initial, 0) + 5) % combo->count();
      combo->setCurrentIndex(index);
      return StoredFromIndex(list, index);
    }
  }
  return 0;
}

// What a field that is only sent sends, on the filter's output channel.
uint32_t ExpectedSend(FilterField field, const PatchRecord& p, int f) {
  const int channel = p.outChannel[f];
  switch (ActionOf(field)) {
    case FilterLiveAction::Program:
      return Msg(0xC0 | channel, p.voice[f]);
    case FilterLiveAction::Volume:
      return Msg(0xB0 | channel, 7, p.volume[f]);
    case FilterLiveAction::Pan:
      return Msg(0xB0 | channel, 10, p.pan[f]);
    default:
      return 0;  // no message this test knows
  }
}

}  // namespace

void FilterFieldsTest::EveryFieldGoesThroughEveryPath_data() {
  QTest::addColumn<int>("field");
  for (int i = 0; i < kFilterFieldCount; ++i) QTest::newRow(kFilterFields[size_t(i)].name) << i;
}

void FilterFieldsTest::EveryFieldGoesThroughEveryPath() {
  QFETCH(int, field);
  const auto id = FilterField(field);
  const FilterFieldLayout& layout = LayoutOf(id);
  constexpr int kEdited = 1;  // filter 2, in slot 2 behind filter 1
  CAppFixture f;
  PatchRecord& patch = f.Patch(0);
  // The pairs in use, so that an Out is heard; filter 2 off when its switch
  // is the field.
  for (int filter : {0, kEdited})
    for (int k = 0; k < kControllerPairs; ++k) patch.controller[k].in[filter] = uint8_t(20 + k);
  patch.filterOn[0] = 1;
  patch.filterOn[kEdited] = id == FilterField::FilterSwitch ? 0 : 1;
  f.View().LoadPatchLive();
  f.View().SelectFilter(kEdited);
  QCOMPARE(f.engine->SlotOfFilter(0), 0);

  // Through the editor, into the record, to the table or the output.
  f.Doc().SetModifiedFlag(false);
  f.Sent();
  const int stored = WriteThroughEditor(f, id);
  QVERIFY(stored != layout.initial);
  QCOMPARE(ReadFilterField(patch, id, kEdited), stored);
  QVERIFY(f.Doc().IsModified());
  const std::vector<uint32_t> sent = f.Sent();
  if (layout.live == LiveTarget::none) {
    const uint32_t expected = ExpectedSend(id, patch, kEdited);
    QVERIFY2(expected != 0, "a field that is only sent, with a message this test does not know");
    QCOMPARE(std::count(sent.begin(), sent.end(), expected), 1);
  }
  VerifyLive(f, id, patch, kEdited, "after the edit");
  QCOMPARE(f.engine->SlotOfFilter(kEdited), 1);

  // Filter 1 switched off: filter 2's slot moves into the first.
  f.View().SelectFilter(0);
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  QCOMPARE(f.engine->SlotOfFilter(kEdited), 0);
  VerifyLive(f, id, patch, kEdited, "after its slot moved");

  // Copied, and pasted into filter 3 of patch 2: the filter's own fields
  // come along, the patch's stay.
  f.View().SelectFilter(kEdited);
  f.View().OnCopyFilter();
  f.List(Ctl::kPatchList)->setCurrentIndex(1);
  const PatchRecord& other = f.Patch(1);
  const int before = ReadFilterField(other, id, 2);
  f.View().SelectFilter(2);
  f.View().OnPasteFilter();
  if (layout.copy == CopyRule::Filter) {
    QCOMPARE(ReadFilterField(other, id, 2), stored);
  } else {
    QVERIFY(before != stored);
    QCOMPARE(ReadFilterField(other, id, 2), before);
  }
  VerifyLive(f, id, other, 2, "after paste");
}

QTEST_MAIN(FilterFieldsTest)
#include "filter_fields_test.moc"
