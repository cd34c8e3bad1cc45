// SPDX-License-Identifier: GPL-3.0-or-later
// The input callback, case by case: each row sets up the live table, plays
// one message and lists exactly what must leave KORU and what must be posted.
#include <functional>
#include <string>

#include "callback_fixture.h"

namespace koru_test {
namespace {

namespace O = LiveOffset;
using Setup = std::function<void(LivePatchTable*)>;

// Plays a table of single-message scenes through the input callback and compares the sends and
// posts with exact lists. The small builders below make slots and setup functions, and Cases()
// combines them into rows. CallbackCases runs a row by writing its slots, applying its setup to
// the live table, playing the input and then reading what was sent and posted. Three separate
// tests at the end cover what a row cannot express: the packed input in a post, a null instance,
// and a route that changes between two messages.
struct Case {
  // Also becomes the test's name, with characters other than letters and digits turned into
  // underscores, so two rows must differ in more than punctuation.
  std::string name;
  std::vector<Slot> slots;
  // May be nullptr when the slots alone describe the scene; the test checks for that before
  // calling it.
  Setup setup;
  uint32_t input;
  // Compared in order, so with several slots or routers the list must follow the order in which
  // they send.
  std::vector<SentTo> sends;
  std::vector<Posted> posts;
  // Last, with a default, so that rows playing ordinary short data can leave it out.
  uint32_t code = MIM_DATA;
};

// Note learning: the slots forward nothing and a note-on posts its key, while routers and master
// channel posts keep working.
Setup Learn() {
  return [](LivePatchTable* t) { StoreWord(t, O::learnMode, 1); };
}
// Control learning: controllers and program changes post their number from whatever channel they
// arrive on, and of the rest only note releases are sent.
Setup LearnControls() {
  return [](LivePatchTable* t) { StoreWord(t, O::learnMode, kLearnControls); };
}
// Channels count from 0, as in the low half of a status byte, so Master(15) goes with the input
// 0xCF.
Setup Master(uint8_t channel) {
  return [channel](LivePatchTable* t) { StoreByte(t, O::masterChannel, channel); };
}
// Writes both routers. An r2 left out is written as a default Router, which copies nothing in
// these rows. The lambda captures by value because it runs long after this call has returned.
Setup Routers(Router r1, Router r2 = {}) {
  return [r1, r2](LivePatchTable* t) {
    WriteRouter(t, 1, r1);
    WriteRouter(t, 2, r2);
  };
}
// Runs a, then b, so b wins where both write the same field. Neither may be nullptr: calling an
// empty std::function throws.
Setup Both(Setup a, Setup b) {
  return [a, b](LivePatchTable* t) {
    a(t);
    b(t);
  };
}
// Sets the count word without writing any slot, which lets a row claim more slots than exist: with
// 1000, the callback must still read 16 and send 16 times.
Setup SlotCountWord(uint32_t count) {
  return [count](LivePatchTable* t) { StoreWord(t, O::slotCount, count); };
}

// The values go in unchecked, so rows can pass channel 0x1A, which must go out as channel 0x0A, or
// port 16, which must send nothing.
Slot To(uint8_t outChannel, uint32_t outPort) {
  Slot s;
  s.outChannel = outChannel;
  s.outPort = outPort;
  return s;
}
// Both ends belong to the range, and a low above the high passes no note. The shift applies after
// the range test: 60 with -12 leaves as 48, 120 with +12 reaches 132 and folds back to 120, and 12
// with -13 falls to -1 and is not sent.
Slot Range(uint8_t low, uint8_t high, int8_t shift = 0) {
  Slot s;
  s.lowNote = low;
  s.highNote = high;
  s.shift = shift;
  return s;
}
// The offset is added first and the limits apply to the sum: Vel(60, 127, -50) turns 100 into 50
// and then 60. A maximum above 127 is possible, as in Vel(1, 200, 100), where 100 becomes 200 and
// the note is not sent because that is no valid data byte.
Slot Vel(uint8_t min, uint8_t max, int8_t add) {
  Slot s;
  s.velocityMin = min;
  s.velocityMax = max;
  s.velocityAdd = add;
  return s;
}
// Pairs of incoming and outgoing controller numbers, searched in order: {1, 11}, {1, 12} sends
// controller 1 as 11. An outgoing kNone blocks the controller on this slot, while other slots
// still forward it.
Slot Map(std::vector<std::pair<uint8_t, uint8_t>> map) {
  Slot s;
  s.ccMap = std::move(map);
  return s;
}
// Listen(16) can never match, since the channel in a status byte ends at 15.
Slot Listen(uint8_t inChannel) {
  Slot s;
  s.inChannel = inChannel;
  return s;
}
// Sets all three switches at once. A default slot passes pitch bend and blocks both kinds of
// aftertouch, so a row that wants just key aftertouch changed writes Flags(1, 0, 1).
Slot Flags(uint32_t key, uint32_t channel, uint32_t bend) {
  Slot s;
  s.keyAftertouch = key;
  s.channelAftertouch = channel;
  s.pitchBend = bend;
  return s;
}

// On, listening to channel 0, sending to channel 5 on port 2, for controller 20: the input 0xB0 20
// 9 leaves as 0xB5 20 9 on port 2. Because routers also need the master channel, the rows that
// move the master to channel 1 expect no copy.
const Router kRouteCc20{1, 0, 5, 2, 20};

// clang-format off
std::vector<Case> Cases() {
  // A row reads: name, slots, setup, input, expected sends, expected posts and, if needed, the
  // message code. Rows without a setup rely on the fixture's table: master channel 0, panic on
  // controller 123, increment on 96 and decrement on 97. Changing those defaults changes what many
  // rows mean. An empty slot list is deliberate in the master channel and router rows, as it shows
  // that these rules work without any slot and keeps slot copies out of the expected sends.
  return {
      // --- each message type through one default slot ---
      {"note on passes", {Slot{}}, nullptr, Msg(0x90, 60, 100), {{0, Msg(0x90, 60, 100)}}, {}},
      {"note off passes", {Slot{}}, nullptr, Msg(0x80, 60, 40), {{0, Msg(0x80, 60, 40)}}, {}},
      {"note to out channel and port", {To(9, 3)}, nullptr, Msg(0x90, 60, 100),
       {{3, Msg(0x99, 60, 100)}}, {}},
      {"other input channel ignored", {Listen(2)}, nullptr, Msg(0x90, 60, 100), {}, {}},
      {"key aftertouch blocked by default", {Slot{}}, nullptr, Msg(0xA0, 60, 30), {}, {}},
      {"key aftertouch passes shifted when on", {[] { Slot s = Flags(1, 0, 1); s.shift = 2; return s; }()},
       nullptr, Msg(0xA0, 60, 30), {{0, Msg(0xA0, 62, 30)}}, {}},
      {"channel aftertouch blocked by default", {Slot{}}, nullptr, Msg(0xD0, 50), {}, {}},
      {"channel aftertouch passes when on", {Flags(0, 1, 1)}, nullptr, Msg(0xD0, 50),
       {{0, Msg(0xD0, 50)}}, {}},
      {"pitch bend passes by default", {Slot{}}, nullptr, Msg(0xE0, 0, 64), {{0, Msg(0xE0, 0, 64)}}, {}},
      {"pitch bend blocked when off", {Flags(0, 0, 0)}, nullptr, Msg(0xE0, 0, 64), {}, {}},
      {"controller passes with no key range test", {Range(60, 60)}, nullptr, Msg(0xB0, 7, 99),
       {{0, Msg(0xB0, 7, 99)}}, {}},
      {"program change off master forwarded", {Listen(4), Range(70, 80)}, Master(0),
       Msg(0xC4, 12), {{0, Msg(0xC0, 12)}}, {}},
      {"system message does nothing", {Slot{}}, nullptr, Msg(0xF8, 0), {}, {}},
      {"sysex status does nothing", {Slot{}}, nullptr, Msg(0xF0, 0x7E, 0x7F), {}, {}},
      {"data byte as status does nothing", {Slot{}}, nullptr, Msg(0x40, 60, 100), {}, {}},
      // --- key range, shift, fold ---
      {"range inclusive at both ends", {Range(60, 62), Range(60, 62)}, nullptr, Msg(0x90, 62, 1),
       {{0, Msg(0x90, 62, 1)}, {0, Msg(0x90, 62, 1)}}, {}},
      {"below range", {Range(60, 62)}, nullptr, Msg(0x90, 59, 1), {}, {}},
      {"low above high passes no note", {Range(70, 60)}, nullptr, Msg(0x80, 65, 0), {}, {}},
      {"shift -12 on 60", {Range(0, 127, -12)}, nullptr, Msg(0x90, 60, 9), {{0, Msg(0x90, 48, 9)}}, {}},
      {"shift +12 on 120 folds to 120", {Range(0, 127, 12)}, nullptr, Msg(0x90, 120, 9),
       {{0, Msg(0x90, 120, 9)}}, {}},
      {"fold applied once only: above 127 not sent", {Range(0, 127, 75)}, nullptr,
       Msg(0x90, 127, 9), {}, {}},
      {"shift below 0 not sent (note off too)", {Range(0, 127, -13)}, nullptr, Msg(0x80, 12, 0), {}, {}},
      {"key aftertouch outside 0..127 not sent", {[] { Slot s = Flags(1, 0, 1); s.shift = -75; return s; }()},
       nullptr, Msg(0xA0, 10, 5), {}, {}},
      // --- velocity rule ---
      {"velocity clamped to min", {Vel(60, 127, -50)}, nullptr, Msg(0x90, 60, 100),
       {{0, Msg(0x90, 60, 60)}}, {}},
      {"velocity clamped to max", {Vel(1, 127, 50)}, nullptr, Msg(0x90, 60, 100),
       {{0, Msg(0x90, 60, 127)}}, {}},
      {"velocity in range plus offset", {Vel(1, 127, -10)}, nullptr, Msg(0x90, 60, 100),
       {{0, Msg(0x90, 60, 90)}}, {}},
      {"velocity 0 untouched by the rule", {[] { Slot s = Vel(60, 100, 50); s.shift = 1; return s; }()},
       nullptr, Msg(0x90, 60, 0), {{0, Msg(0x90, 61, 0)}}, {}},
      {"min above max: below min gives min", {Vel(100, 50, 0)}, nullptr, Msg(0x90, 60, 80),
       {{0, Msg(0x90, 60, 100)}}, {}},
      {"min above max: otherwise max", {Vel(100, 50, 0)}, nullptr, Msg(0x90, 60, 110),
       {{0, Msg(0x90, 60, 50)}}, {}},
      {"velocity from a file above 127 not sent", {Vel(1, 200, 100)}, nullptr, Msg(0x90, 60, 100), {}, {}},
      {"note off velocity unchanged by rule", {Vel(60, 70, 50)}, nullptr, Msg(0x80, 60, 100),
       {{0, Msg(0x80, 60, 100)}}, {}},
      // --- controller map ---
      {"map renames", {Map({{64, 66}})}, nullptr, Msg(0xB0, 64, 127), {{0, Msg(0xB0, 66, 127)}}, {}},
      {"map first match wins", {Map({{1, 11}, {1, 12}})}, nullptr, Msg(0xB0, 1, 5),
       {{0, Msg(0xB0, 11, 5)}}, {}},
      {"map 0xFF blocks on that slot only", {Map({{1, kNone}}), Slot{}}, nullptr, Msg(0xB0, 1, 5),
       {{0, Msg(0xB0, 1, 5)}}, {}},
      {"map blocks only that controller", {Map({{1, kNone}})}, nullptr, Msg(0xB0, 7, 5),
       {{0, Msg(0xB0, 7, 5)}}, {}},
      {"entries beyond count ignored", {[] { Slot s = Map({{1, 11}, {7, 17}}); return s; }()},
       [](LivePatchTable* t) { StoreWord(t, SlotWord(O::ccMapCount, 0), 1); }, Msg(0xB0, 7, 5),
       {{0, Msg(0xB0, 7, 5)}}, {}},
      {"map target above 127 from a file not sent", {Map({{1, 200}})}, nullptr, Msg(0xB0, 1, 5), {}, {}},
      {"count above 8 reads only 8 entries",
       {Map({{10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21}, {22, 23}, {24, 25}})},
       [](LivePatchTable* t) { StoreWord(t, SlotWord(O::ccMapCount, 0), 0xFFFFFFFF); },
       Msg(0xB0, 24, 1), {{0, Msg(0xB0, 25, 1)}}, {}},
      // --- slots, order, empty tables ---
      {"two slots same route send twice in slot order", {To(1, 2), To(1, 2)}, nullptr,
       Msg(0x90, 60, 1), {{2, Msg(0x91, 60, 1)}, {2, Msg(0x91, 60, 1)}}, {}},
      {"slot order kept", {To(3, 0), To(1, 0), To(2, 0)}, nullptr, Msg(0x80, 1, 0),
       {{0, Msg(0x83, 1, 0)}, {0, Msg(0x81, 1, 0)}, {0, Msg(0x82, 1, 0)}}, {}},
      {"slots at or beyond slotCount unused", {Slot{}},
       [](LivePatchTable* t) { WriteSlot(t, 1, To(5, 5)); }, Msg(0x90, 60, 1),
       {{0, Msg(0x90, 60, 1)}}, {}},
      {"slotCount 0 forwards nothing", {}, nullptr, Msg(0x90, 60, 1), {}, {}},
      {"slotCount above 16 reads 16 slots", {}, SlotCountWord(1000), Msg(0x90, 60, 1),
       std::vector<SentTo>(16, SentTo{0, Msg(0x90, 60, 1)}), {}},
      {"port with handle 0 drops, others served", {To(0, 4), To(0, 1)},
       [](LivePatchTable* t) { StoreWord(t, SlotWord(O::outHandle, 4), 0); }, Msg(0x90, 60, 1),
       {{1, Msg(0x90, 60, 1)}}, {}},
      {"port index 16 or more sends nothing", {To(0, 16), To(0, 0xFFFFFFFF), To(0, 15)}, nullptr,
       Msg(0x90, 60, 1), {{15, Msg(0x90, 60, 1)}}, {}},
      {"out channel above 15 is masked, never another type", {To(0x1A, 0)}, nullptr,
       Msg(0x90, 60, 1), {{0, Msg(0x9A, 60, 1)}}, {}},
      {"in channel above 15 never matches", {Listen(16)}, nullptr, Msg(0x90, 60, 1), {}, {}},
      // --- master channel events ---
      {"program change on master posted, never forwarded", {Slot{}, Slot{}}, nullptr, Msg(0xC0, 5),
       {}, {{UM_PROGRAM_CHANGE, 5}}},
      {"program change on master with empty table", {}, nullptr, Msg(0xC0, 127), {},
       {{UM_PROGRAM_CHANGE, 127}}},
      {"program change on master in learn mode", {Slot{}}, Learn(), Msg(0xC0, 0), {},
       {{UM_PROGRAM_CHANGE, 0}}},
      {"master controller forwarded by slot and notifies", {Slot{}}, nullptr, Msg(0xB0, 123, 0),
       {{0, Msg(0xB0, 123, 0)}}, {{UM_PANIC, 0}}},
      {"panic with any value", {}, nullptr, Msg(0xB0, 123, 77), {}, {{UM_PANIC, 77}}},
      {"panic off master channel ignored", {}, Master(3), Msg(0xB0, 123, 1), {}, {}},
      {"increment posts", {}, nullptr, Msg(0xB0, 96, 1), {}, {{UM_INCREMENT, 1}}},
      {"increment value 0 posts nothing", {}, nullptr, Msg(0xB0, 96, 0), {}, {}},
      {"decrement posts", {}, nullptr, Msg(0xB0, 97, 127), {}, {{UM_DECREMENT, 127}}},
      {"decrement value 0 posts nothing", {}, nullptr, Msg(0xB0, 97, 0), {}, {}},
      {"panic wins over increment with the same number", {},
       [](LivePatchTable* t) { StoreByte(t, O::incrementController, 123); }, Msg(0xB0, 123, 0), {},
       {{UM_PANIC, 0}}},
      {"increment wins over decrement", {},
       [](LivePatchTable* t) { StoreByte(t, O::decrementController, 96); }, Msg(0xB0, 96, 3), {},
       {{UM_INCREMENT, 3}}},
      {"0xFF controller fields never fire", {},
       [](LivePatchTable* t) {
         // 0xFF marks an unused controller. It cannot equal a played number, because messages with
         // a data byte above 127 are dropped before any comparison.
         StoreByte(t, O::panicController, kNone);
         StoreByte(t, O::incrementController, kNone);
         StoreByte(t, O::decrementController, kNone);
         // This router is switched on and listens to the master channel, so the controller number
         // alone keeps it from copying.
         WriteRouter(t, 1, Router{1, 0, 0, 0, kNone});
       },
       Msg(0xB0, 123, 1), {}, {}},
      {"master on channel 16", {}, Master(15), Msg(0xCF, 9), {}, {{UM_PROGRAM_CHANGE, 9}}},
      // --- routers ---
      {"router 1 copies", {}, Routers(kRouteCc20), Msg(0xB0, 20, 9), {{2, Msg(0xB5, 20, 9)}}, {}},
      {"router off never fires", {}, Routers(Router{0, 0, 5, 2, 20}), Msg(0xB0, 20, 9), {}, {}},
      {"router needs master channel too", {}, Both(Master(1), Routers(kRouteCc20)),
       Msg(0xB0, 20, 9), {}, {}},
      {"router needs its in channel", {}, Both(Master(1), Routers(Router{1, 0, 5, 2, 20})),
       Msg(0xB1, 20, 9), {}, {}},
      {"router 1 and panic: copy and post", {}, Routers(Router{1, 0, 5, 2, 123}),
       Msg(0xB0, 123, 4), {{2, Msg(0xB5, 123, 4)}}, {{UM_PANIC, 4}}},
      {"router 2 and panic: copy, no post", {}, Routers(Router{}, Router{1, 0, 6, 3, 123}),
       Msg(0xB0, 123, 4), {{3, Msg(0xB6, 123, 4)}}, {}},
      {"both routers copy in order after the slots", {Slot{}},
       Routers(Router{1, 0, 1, 1, 30}, Router{1, 0, 2, 2, 30}), Msg(0xB0, 30, 1),
       {{0, Msg(0xB0, 30, 1)}, {1, Msg(0xB1, 30, 1)}, {2, Msg(0xB2, 30, 1)}}, {}},
      {"router port 16 sends nothing", {}, Routers(Router{1, 0, 0, 16, 20}), Msg(0xB0, 20, 1), {}, {}},
      {"router out channel above 15 masked", {}, Routers(Router{1, 0, 0x13, 0, 20}), Msg(0xB0, 20, 1),
       {{0, Msg(0xB3, 20, 1)}}, {}},
      {"routers work with empty table", {}, Routers(kRouteCc20), Msg(0xB0, 20, 0),
       {{2, Msg(0xB5, 20, 0)}}, {}},
      // --- learn mode ---
      {"learn: note on posted, not forwarded", {Slot{}}, Learn(), Msg(0x95, 64, 90), {},
       {{UM_LEARN_NOTE, 64}}},
      {"learn: velocity 0 counts", {Slot{}}, Learn(), Msg(0x90, 61, 0), {}, {{UM_LEARN_NOTE, 61}}},
      {"learn: note off posts nothing", {Slot{}}, Learn(), Msg(0x80, 61, 0), {}, {}},
      {"learn: master controllers still route and notify", {Slot{}}, Both(Learn(), Routers(kRouteCc20)),
       Msg(0xB0, 20, 3), {{2, Msg(0xB5, 20, 3)}}, {}},
      {"learn: panic still posted", {Slot{}}, Learn(), Msg(0xB0, 123, 0), {}, {{UM_PANIC, 0}}},
      {"no learn: note posts nothing", {}, nullptr, Msg(0x90, 60, 1), {}, {}},
      // --- a stage control learns: the keyboard teaches, nothing leaves ---
      {"learn control: controller posted, not routed or sent", {Slot{}},
       Both(LearnControls(), Routers(kRouteCc20, kRouteCc20)), Msg(0xB0, 20, 3), {},
       {{UM_LEARN_CONTROL, 20}}},
      {"learn control: panic controller posted, no panic", {Slot{}}, LearnControls(), Msg(0xB0, 123, 0), {},
       {{UM_LEARN_CONTROL, 123}}},
      {"learn control: controller off master posted", {Listen(6)}, LearnControls(), Msg(0xB6, 7, 90), {},
       {{UM_LEARN_CONTROL, 7}}},
      {"learn control: master program change posted, no patch change", {Slot{}}, LearnControls(),
       Msg(0xC0, 12), {}, {{UM_LEARN_CONTROL, 12}}},
      {"learn control: program change off master posted, not forwarded", {Listen(4)}, LearnControls(),
       Msg(0xC4, 12), {}, {{UM_LEARN_CONTROL, 12}}},
      {"learn control: note on neither sent nor posted", {Slot{}}, LearnControls(), Msg(0x90, 60, 100), {},
       {}},
      {"learn control: pitch bend not sent", {Slot{}}, LearnControls(), Msg(0xE0, 0, 64), {}, {}},
      {"learn control: note off still released", {To(2, 1)}, LearnControls(), Msg(0x80, 60, 0),
       {{1, Msg(0x82, 60, 0)}}, {}},
      {"learn control: velocity 0 still released, no note learned", {To(2, 1)}, LearnControls(),
       Msg(0x90, 60, 0), {{1, Msg(0x92, 60, 0)}}, {}},
      // --- message codes and malformed input ---
      {"code 965 filtered like 963", {Slot{}}, nullptr, Msg(0x90, 60, 1), {{0, Msg(0x90, 60, 1)}}, {},
       MIM_ERROR},
      {"only low 16 bits of the code", {Slot{}}, nullptr, Msg(0x90, 60, 1), {{0, Msg(0x90, 60, 1)}},
       {}, 0x12340000 | MIM_DATA},
      {"open ignored", {Slot{}}, nullptr, Msg(0x90, 60, 1), {}, {}, MIM_OPEN},
      {"close ignored", {Slot{}}, nullptr, Msg(0x90, 60, 1), {}, {}, MIM_CLOSE},
      {"long data ignored", {Slot{}}, nullptr, Msg(0x90, 60, 1), {}, {}, MIM_LONGDATA},
      {"data byte above 127 ignored", {Slot{}}, nullptr, Msg(0x90, 0x80, 1), {}, {}, MIM_ERROR},
      {"second data byte above 127 ignored", {}, nullptr, Msg(0xB0, 123, 0x90), {}, {}, MIM_ERROR},
      {"program change junk in unused bytes not forwarded", {Listen(4)}, nullptr,
       Msg(0xC4, 12, 0xEE) | 0xAB000000u, {{0, Msg(0xC0, 12)}}, {}},
  };
}
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Joins the fixture that owns the live table with the row parameter, so each row runs as its own
// test with a fresh SetUp.
class CallbackCases : public CallbackTest, public ::testing::WithParamInterface<Case> {};

// Both expectations are checked even if the first fails, so a failing row shows its sends and its
// posts together.
TEST_P(CallbackCases, SendsAndPostsExactly) {
  const Case& c = GetParam();
  UseSlots(c.slots);
  // Comes after the slots because some setups overwrite what UseSlots wrote. One row fills eight
  // map entries and then sets their count to 0xFFFFFFFF to prove that reading stops at eight.
  if (c.setup) c.setup(m_table);
  Play(c.input, c.code);
  EXPECT_EQ(Sent(), c.sends);
  EXPECT_EQ(Posts(), c.posts);
}

// Cases() is called when the tests are registered, before any live table exists, so rows hold
// functions that take the table rather than pointers into it.
INSTANTIATE_TEST_SUITE_P(Table, CallbackCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // The cast matters: isalnum is undefined for a negative char.
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // refuses duplicates.
                           for (char ch : info.param.name) name += std::isalnum(uint8_t(ch)) ? ch : '_';
                           return name;
                         });

// Posts() yields the id and wParam that the rows compare, so lParam needs a test that takes the
// window message itself.
TEST_F(CallbackTest, PostCarriesThePackedInputAsLParam) {
  Play(Msg(0xC0, 42));
  WindowMessage m{};
  // Stops here if nothing was posted, since the checks below would then read an empty message.
  ASSERT_TRUE(TakeWindowMessage(m));
  EXPECT_EQ(m.id, UM_PROGRAM_CHANGE);
  // The whole packed message, not just the program number: 42 is 0x2A, so lParam is 0x2AC0.
  EXPECT_EQ(m.lParam, intptr_t(Msg(0xC0, 42)));
}

TEST_F(CallbackTest, NullInstanceIsHarmless) {
  // Calls the handler directly, because the instance argument, which normally carries the table's
  // address, has to be 0 here.
  MidiInputHandler(1, MIM_DATA, 0, Msg(0x90, 60, 1), 0);
  EXPECT_TRUE(Sent().empty());
}

// States the plain rule with no record of sounding notes attached: a release is routed by the
// table as it stands when the release arrives.
TEST_F(CallbackTest, NoteOffTakesTheRouteOfTheMomentNotOfItsNoteOn) {
  UseSlots({To(0, 1)});
  Play(Msg(0x90, 60, 100));
  // Rewrites the port in the live table between the two messages, with the key still down. The
  // callback must pick up the new word on its next message.
  StoreWord(m_table, SlotWord(O::outPort, 0), 2);
  Play(Msg(0x80, 60, 0));
  // Sent() was not read in between, so the list holds both messages: the note-on at port 1 and its
  // note-off at port 2.
  EXPECT_EQ(Sent(), (std::vector<SentTo>{{1, Msg(0x90, 60, 100)}, {2, Msg(0x80, 60, 0)}}));
}

}  // namespace
}  // namespace koru_test
