// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI Ports dialog's lists: filling from the profile, applying back.
#include "engine_fixture.h"

namespace {

using Line = CVectorPortList::Line;

}  // namespace

// Found by the test framework beside the type, for readable failures.
void PrintTo(const CVectorPortList::Line& line, std::ostream* os) {
  *os << '"' << line.text << '"' << (line.selected ? " selected" : "") << (line.absent ? " absent" : "");
}

namespace {

TEST(PortListFindPrefix, StartsAtTheSecondLineIgnoresCaseAndExaminesTheFirstLast) {
  CVectorPortList list;
  for (const char* text : {"alpha", "Beta", "ALPHA 2"}) list.Append(text);
  struct Case {
    const char* prefix;
    int expected;
  };
  for (const Case& c : {Case{"alpha", 2}, Case{"beta", 1}, Case{"AL", 2}, Case{"alpha 2", 2},
                        Case{"alpha 22", -1}, Case{"gamma", -1}, Case{"", 1}})
    EXPECT_EQ(list.FindPrefix(c.prefix), c.expected) << c.prefix;

  CVectorPortList single;
  single.Append("Keys");
  EXPECT_EQ(single.FindPrefix("keys"), 0);
  EXPECT_EQ(CVectorPortList().FindPrefix("keys"), -1);
}

// One output list filled from a profile. A line's position is its port index, so the expected
// lines check numbering as well as content. A Line written with two values is not absent.
struct FillCase {
  const char* title;
  std::vector<std::string> devices;
  // Pairs rather than a plain list, so that a case can leave gaps: {0, "Gone"}, {2, "A"} sets no
  // Out_1 at all.
  std::vector<std::pair<int, std::string>> saved;  // Out_n before the fill
  std::vector<Line> expected;
  // Only the keys listed here are compared. They show that filling the list does not drop a saved
  // name, not even one whose device is away or that is saved twice.
  std::vector<std::pair<int, std::string>> afterwards;  // Out_n after it
};

const std::vector<FillCase>& FillCases() {
  static const std::vector<FillCase> cases = {
      {"saved ports move to their positions, selected",
       {"A", "B", "C"},
       {{0, "C"}, {1, "A"}},
       {{"C", true}, {"A", true}, {"B", false}},
       {{0, "C"}, {1, "A"}, {2, ""}}},
      {"nothing saved lists the devices in device order",
       {"A", "B"},
       {},
       {{"A", false}, {"B", false}},
       {{0, ""}, {1, ""}}},
      {"a vanished device stands at its place, marked absent, and its key is kept",
       {"A", "B"},
       {{0, "Gone"}, {1, "B"}},
       {{"Gone", true, true}, {"B", true}, {"A", false}},
       {{0, "Gone"}, {1, "B"}}},
      {"an absent port above a present one keeps both positions",
       {"A", "B"},
       {{0, "Gone"}, {2, "A"}},
       {{"Gone", true, true}, {"B", false}, {"A", true}},
       {{0, "Gone"}, {1, ""}, {2, "A"}}},
      {"an absent name saved at two keys is shown once",
       {"A"},
       {{0, "Gone"}, {1, "Gone"}},
       {{"Gone", true, true}, {"A", false}},
       {{0, "Gone"}, {1, "Gone"}}},
      {"a saved port above its key position moves down to it",
       {"A", "B"},
       {{0, ""}, {1, "A"}},
       {{"B", false}, {"A", true}},
       {{0, ""}, {1, "A"}}},
      {"prefix of another device's name keeps both devices listed",
       {"Synth", "Synth 2"},
       {{0, "Synth"}},
       {{"Synth", true}, {"Synth 2", false}},
       {{0, "Synth"}, {1, ""}}},
      {"a name differing only in case keeps both devices listed",
       {"synth", "Synth"},
       {{0, "synth"}},
       {{"synth", true}, {"Synth", false}},
       {{0, "synth"}, {1, ""}}},
      {"two devices with one product name can both be saved",
       {"Synth", "Synth"},
       {{0, "Synth"}, {1, "Synth"}},
       {{"Synth", true}, {"Synth", true}},
       {{0, "Synth"}, {1, "Synth"}}},
      {"one device saved at two keys stays at the first",
       {"A", "B"},
       {{0, "A"}, {1, "A"}},
       {{"A", true}, {"B", false}},
       {{0, "A"}, {1, "A"}}},
      {"a key beyond the device count stands at its index, the free one above it empty",
       {"A"},
       {{1, "A"}},
       {{"", false}, {"A", true}},
       {{0, ""}, {1, "A"}}},
      {"without devices a saved port is shown absent", {}, {{0, "A"}}, {{"A", true, true}}, {{0, "A"}}},
      {"no devices and nothing saved give an empty list", {}, {}, {}, {}},
  };
  return cases;
}

TEST_F(EngineTest, FillPutsTheSavedPortsOnTopInTheirSavedOrder) {
  for (const FillCase& c : FillCases()) {
    SCOPED_TRACE(c.title);
    // The engine goes before its profile file is removed, and the file goes before the new keys
    // are saved; otherwise keys of the previous case would still be there for this one.
    engine.reset();
    std::filesystem::remove(profile->Path());
    for (const auto& [n, name] : c.saved) SavePort("Out_", n, name);
    Start({{}, c.devices});
    CVectorPortList list;
    // A line already in the list must be gone afterwards: filling replaces the contents and does
    // not append to them.
    list.Append("left from before");
    engine->FillOutPortList(list);
    EXPECT_EQ(list.lines, c.expected);
    for (const auto& [n, name] : c.afterwards) EXPECT_EQ(SavedPort("Out_", n), name) << n;
  }
}

TEST_F(EngineTest, FillOfTheInputListUsesTheInKeys) {
  SavePort("In_", 0, "K2");
  // K1 exists in both directions and is saved as an output to tell the keys apart: if the input
  // list read the Out_ keys, K1 would come out first and selected.
  SavePort("Out_", 0, "K1");
  Start({{"K1", "K2"}, {"K1"}});
  CVectorPortList list;
  engine->FillInPortList(list);
  EXPECT_EQ(list.lines, (std::vector<Line>{{"K2", true}, {"K1", false}}));
}

TEST_F(EngineTest, ApplyOpensSelectedLinesAtTheirPositionsAndSavesThem) {
  Start({{}, {"A", "B", "C"}});
  CVectorPortList list;
  // The unselected line in the middle keeps its number: B (device 1) opens at port 0, port 1 stays
  // empty, and C (device 2) opens at port 2 instead of moving up to 1.
  list.lines = {{"B", true}, {"A", false}, {"C", true}};
  engine->ApplyOutPortList(list);
  EXPECT_EQ(OutDeviceAt(0), 1);
  EXPECT_EQ(OutDeviceAt(1), -1);
  EXPECT_EQ(OutDeviceAt(2), 2);
  EXPECT_EQ(SavedPort("Out_", 0), "B");
  EXPECT_EQ(SavedPort("Out_", 1), "");
  EXPECT_EQ(SavedPort("Out_", 2), "C");
}

TEST_F(EngineTest, ApplyOfTheInputListOpensStartedInputsWithTheCallback) {
  SavePort("Out_", 0, "A");
  StartAndOpen({{"K1", "K2"}, {"A"}});
  CVectorPortList list;
  list.lines = {{"K2", true}, {"K1", false}};
  engine->ApplyInPortList(list);
  EXPECT_EQ(InDeviceAt(0), 1);
  EXPECT_TRUE(system->loop.IsInStarted(1));
  EXPECT_EQ(SavedPort("In_", 0), "K2");
  EXPECT_EQ(SavedPort("In_", 1), "");
  // The callback filters with the live table: a program change on the
  // master channel is posted to the window, not forwarded.
  Sent();
  // Injection goes by device number, not port index: K2 is device 1 although it is open at port 0.
  // The sends so far were taken just before, so the empty result below speaks of this message
  // alone.
  ASSERT_TRUE(system->loop.Inject(1, Msg(0xC0, 5)));
  EXPECT_TRUE(Sent().empty());
  WindowMessage posted{};
  ASSERT_TRUE(TakeWindowMessage(posted));
  EXPECT_EQ(posted.window, kMainWindow);
  EXPECT_EQ(posted.id, 0x401u);
  EXPECT_EQ(posted.wParam, 5u);
}

TEST_F(EngineTest, ApplyBeyondTheListOrOfAnUnknownLineSavesEmptyKeys) {
  SavePort("Out_", 1, "B");
  SavePort("Out_", 2, "C");
  Start({{}, {"A", "B", "C"}});
  CVectorPortList list;
  list.lines = {{"A", true}, {"Nobody", true}};
  engine->ApplyOutPortList(list);
  EXPECT_EQ(SavedPort("Out_", 0), "A");
  EXPECT_EQ(SavedPort("Out_", 1), "");
  EXPECT_EQ(SavedPort("Out_", 2), "");
  EXPECT_EQ(system->loop.OpenOutCount(), 1);
}

TEST_F(EngineTest, FillThenApplyUnchangedKeepsProfileAndPorts) {
  SavePort("Out_", 0, "C");
  SavePort("Out_", 1, "A");
  SavePort("In_", 0, "K1");
  StartAndOpen({{"K1"}, {"A", "B", "C"}});
  // The handles are noted before anything is applied. Finding the same ones afterwards shows that
  // an unchanged selection leaves the open connections alone, which equal names in the profile
  // would not prove.
  const uint32_t outC = engine->OutHandle(0), outA = engine->OutHandle(1), inK1 = engine->InHandle(0);
  CVectorPortList ins, outs;
  engine->FillInPortList(ins);
  engine->FillOutPortList(outs);
  engine->ApplyInPortList(ins);
  engine->ApplyOutPortList(outs);
  EXPECT_EQ(SavedPort("Out_", 0), "C");
  EXPECT_EQ(SavedPort("Out_", 1), "A");
  EXPECT_EQ(SavedPort("Out_", 2), "");
  EXPECT_EQ(SavedPort("In_", 0), "K1");
  EXPECT_EQ(engine->OutHandle(0), outC);
  EXPECT_EQ(engine->OutHandle(1), outA);
  EXPECT_EQ(engine->InHandle(0), inK1);
  EXPECT_EQ(system->loop.OpenOutCount(), 2);
}

// A deselected port is closed at once: nothing may still reach it.
TEST_F(EngineTest, DeselectingAPortEmptiesItsKeyAndClosesIt) {
  SavePort("Out_", 0, "A");
  SavePort("In_", 0, "K1");
  StartAndOpen({{"K1"}, {"A", "B"}});
  // Noted while the ports are open, since the engine reports 0 for both once they are closed and
  // the expected calls need the numbers.
  const uint32_t outA = engine->OutHandle(0), inK1 = engine->InHandle(0);
  CVectorPortList ins, outs;
  engine->FillInPortList(ins);
  engine->FillOutPortList(outs);
  ins.SetSelected(0, false);
  outs.SetSelected(0, false);
  // The log is emptied here so that it holds only what the two applies do, without the calls that
  // opened the ports.
  system->calls.clear();
  engine->ApplyInPortList(ins);
  engine->ApplyOutPortList(outs);
  EXPECT_EQ(SavedPort("Out_", 0), "");
  EXPECT_EQ(SavedPort("In_", 0), "");
  EXPECT_EQ(engine->OutHandle(0), 0u);
  EXPECT_EQ(engine->InHandle(0), 0u);
  EXPECT_EQ(system->loop.OutHandleOf(0), 0u);
  EXPECT_FALSE(system->loop.IsInStarted(0));
  // The whole log is compared, so the order counts: the input is stopped, reset and then closed.
  // The output follows because its list is applied second, and no other call may appear.
  const std::vector<std::string> closes = {
      "StopIn " + std::to_string(inK1), "ResetIn " + std::to_string(inK1), "CloseIn " + std::to_string(inK1),
      "CloseOut " + std::to_string(outA)};
  EXPECT_EQ(system->calls, closes);
}

// B is not open yet, unlike in the swap test below, so there is no handle of B's to move to port 0
// and a new connection has to be made.
TEST_F(EngineTest, AnotherDeviceAtAnOpenPortsPositionTakesItOver) {
  SavePort("Out_", 0, "A");
  StartAndOpen({{}, {"A", "B"}});
  CVectorPortList outs;
  outs.lines = {{"B", true}, {"A", true}};  // B moved to the top
  engine->ApplyOutPortList(outs);
  // A is closed when B displaces it, so it opens again at its new position.
  EXPECT_EQ(OutDeviceAt(0), 1);
  EXPECT_EQ(OutDeviceAt(1), 0);
  // A third open output here would mean that A's first connection was left behind when A opened
  // again at port 1.
  EXPECT_EQ(system->loop.OpenOutCount(), 2);
  EXPECT_EQ(SavedPort("Out_", 0), "B");
  EXPECT_EQ(SavedPort("Out_", 1), "A");
}

// Reordering open ports moves their handles: the connections stay, nothing
// is closed or opened, and every moved output is due the live patch.
TEST_F(EngineTest, SwappingTwoOpenPortsMovesTheirHandlesAtOnce) {
  SavePort("Out_", 0, "A");
  SavePort("Out_", 1, "B");
  StartAndOpen({{}, {"A", "B", "C"}});
  const uint32_t outA = engine->OutHandle(0), outB = engine->OutHandle(1);
  // Opening the ports may already have marked outputs as due the patch. Taking that set empties
  // it, so the one read after the swap belongs to the swap alone.
  engine->TakeReconnectedOutputs();
  system->calls.clear();
  CVectorPortList outs;
  outs.lines = {{"B", true}, {"A", true}, {"C", false}};
  engine->ApplyOutPortList(outs);
  EXPECT_EQ(engine->OutHandle(0), outB);
  EXPECT_EQ(engine->OutHandle(1), outA);
  EXPECT_EQ(system->calls, std::vector<std::string>{});
  // Bits 0 and 1: both ports now lead to another synthesizer than before, so each needs the
  // patch's settings for its new index.
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet("11"));
  EXPECT_EQ(SavedPort("Out_", 0), "B");
  EXPECT_EQ(SavedPort("Out_", 1), "A");
  // The next start opens them where they are now.
  engine.reset();
  StartAndOpen({{}, {"A", "B", "C"}});
  EXPECT_EQ(OutDeviceAt(0), 1);
  EXPECT_EQ(OutDeviceAt(1), 0);
}

// The first evening's case: the synthesizer chosen on the second line sits
// at port 2; moved to the top it must be port 1 at once, and the empty
// position it leaves holds nothing.
TEST_F(EngineTest, APortMovedToTheTopIsReachedThereAtOnce) {
  StartAndOpen({{"Keys"}, {"Through", "Synth"}});
  CVectorPortList outs;
  outs.lines = {{"Through", false}, {"Synth", true}};
  engine->ApplyOutPortList(outs);
  const uint32_t synth = engine->OutHandle(1);
  ASSERT_NE(synth, 0u);
  EXPECT_EQ(engine->OutHandle(0), 0u);
  EXPECT_TRUE(engine->IsOutPortOpen(1));
  EXPECT_FALSE(engine->IsOutPortOpen(0));
  outs.lines = {{"Synth", true}, {"Through", false}};
  engine->ApplyOutPortList(outs);
  // The same handle at index 0 shows that the connection was moved, not opened anew.
  EXPECT_EQ(engine->OutHandle(0), synth);
  EXPECT_EQ(engine->OutHandle(1), 0u);
  EXPECT_TRUE(engine->IsOutPortOpen(0));
  EXPECT_EQ(SavedPort("Out_", 0), "Synth");
  EXPECT_EQ(SavedPort("Out_", 1), "");
  const MidiConnectionState state = engine->ConnectionState();
  // One output, not two: the handle must not stay counted at index 1 as well. Nothing is absent
  // either, since the key of the position it left was emptied.
  EXPECT_EQ(state.outputs, 1);
  EXPECT_TRUE(state.absentOutputs.empty());
}

}  // namespace

namespace {

// One update of a list that is already on screen. Unlike a fill, it starts from the dialog's own
// lines, whose order and selection may differ from what the profile holds.
struct UpdateCase {
  const char* title;
  std::vector<std::string> before;  // the devices when the dialog opened
  std::vector<std::string> after;   // the devices now
  std::vector<Line> lines;          // the dialog's lines, as the user left them
  std::vector<Line> expected;
};

// The user's order wins, and a line goes only if no selected line below it would change its port
// number. When B vanishes from A, B, C with C selected, its line is emptied so that C stays at
// index 2; with nothing below, the line is dropped. A line already marked absent is kept even when
// deselected, so the user can still select it again.
const std::vector<UpdateCase>& UpdateCases() {
  static const std::vector<UpdateCase> cases = {
      {"an unselected device that goes leaves the list",
       {"A", "B"},
       {"A"},
       {{"A", true}, {"B", false}},
       {{"A", true}}},
      {"an unselected device that goes above a selected one leaves an empty line",
       {"A", "B", "C"},
       {"A", "C"},
       {{"A", true}, {"B", false}, {"C", true}},
       {{"A", true}, {"", false}, {"C", true}}},
      {"a selected device that goes is marked absent in its place",
       {"A", "B"},
       {"B"},
       {{"A", true}, {"B", false}},
       {{"A", true, true}, {"B", false}}},
      {"an absent port whose device comes back loses its mark",
       {"A"},
       {"A", "Gone"},
       {{"Gone", true, true}, {"A", false}},
       {{"Gone", true}, {"A", false}}},
      {"a new device is appended, unselected, after the user's order",
       {"A", "B"},
       {"A", "B", "New"},
       {{"B", true}, {"A", false}},
       {{"B", true}, {"A", false}, {"New", false}}},
      {"an absent port the user deselected keeps its line and its mark",
       {"A"},
       {"A"},
       {{"Gone", false, true}, {"A", true}},
       {{"Gone", false, true}, {"A", true}}},
  };
  return cases;
}

TEST_F(EngineTest, UpdateWhileOpenKeepsTheUsersLinesAndShowsTheDevicesNow) {
  for (const UpdateCase& c : UpdateCases()) {
    SCOPED_TRACE(c.title);
    Start({{}, c.before});
    // Only the difference between the two device sets is applied, so devices present in both stay
    // connected throughout, as when something is plugged or unplugged with the dialog open.
    for (const std::string& name : c.before)
      if (std::find(c.after.begin(), c.after.end(), name) == c.after.end()) system->loop.RemoveOutput(name);
    for (const std::string& name : c.after)
      if (std::find(c.before.begin(), c.before.end(), name) == c.before.end()) system->loop.AddOutput(name);
    // The engine has to learn of the change before the list is updated from it.
    engine->OnDevicesChanged();
    CVectorPortList list;
    // The lines are set directly instead of by a fill, because several cases hold orders and marks
    // that a fresh fill with no saved ports would not produce.
    list.lines = c.lines;
    engine->UpdateOutPortList(list);
    EXPECT_EQ(list.lines, c.expected);
  }
}

}  // namespace
