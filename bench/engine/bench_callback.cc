// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the input callback per message, sending to loopback outputs. The
// loopback send is measured on its own, so the callback's share can be read:
// callback cost = time - sends x send cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_report.h"

#include "live_companion.h"
#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "loopback_midi.h"
#include "midi_input_handler.h"
#include "midi_traffic.h"
#include "note_follow.h"

namespace {

namespace O = LiveOffset;

// Fixture built anew for each call of a benchmark function, before its timed loop starts: it
// installs a loopback MIDI system and fills a live table in which every slot is set up alike but
// for its own output channel and port. The MIDI system it installs is global, so two of these must
// not be alive at once.
struct Bench {
  CLoopbackMidiSystem* midi = nullptr;
  LivePatchTable* table = nullptr;

  Bench() {
    auto system = std::make_unique<CLoopbackMidiSystem>(1 << 14);
    // The raw pointer is taken before the move, which leaves 'system' empty. It is for use only
    // while this MIDI system stays installed.
    midi = system.get();
    for (int port = 0; port < kPorts; ++port) midi->AddOutput("out");
    SetMidiSystem(std::move(system));
    table = AllocLiveTable();
    for (int port = 0; port < kPorts; ++port)
      StoreWord(table, SlotWord(O::outHandle, port), midi->OpenOut(port));
    // Slot s sends on channel s to port s, so 16 slots spread one message over 16 different
    // outputs.
    for (int s = 0; s < kSlots; ++s) {
      StoreByte(table, SlotByte(O::outChannel, s), uint8_t(s));
      StoreWord(table, SlotWord(O::outPort, s), uint32_t(s));
      StoreByte(table, SlotByte(O::highNote, s), 127);
      StoreByte(table, SlotByte(O::shift, s), 12);
      StoreByte(table, SlotByte(O::velocityMin, s), 1);
      StoreByte(table, SlotByte(O::velocityMax, s), 127);
      StoreByte(table, SlotByte(O::velocityAdd, s), 10);
      StoreWord(table, SlotWord(O::pitchBendOn, s), 1);
      // Entry e pairs controller 20 + e with 40 + e; entry 7, for example, holds 27 in and 47 out.
      for (int e = 0; e < kCcMapEntries; ++e) {
        StoreByte(table, CcMapByte(O::ccMapIn, e, s), uint8_t(20 + e));
        StoreByte(table, CcMapByte(O::ccMapOut, e, s), uint8_t(40 + e));
      }
      StoreWord(table, SlotWord(O::ccMapCount, s), kCcMapEntries);
    }
    StoreWord(table, O::slotCount, kSlots);
    StoreByte(table, O::masterChannel, 15);
    StoreByte(table, O::panicController, kNone);
    StoreByte(table, O::incrementController, kNone);
    StoreByte(table, O::decrementController, kNone);
  }
  // The table goes first, while the MIDI system whose output handles it holds is still installed.
  ~Bench() {
    FreeLiveTable(table);
    SetMidiSystem(nullptr);
  }
};

// Times the handler on one fixed message. 'sendsPerMessage' is what the caller expects, not a
// count taken here; 0 picks a loop without the clearing counter, as nothing should pile up in the
// record.
void Run(benchmark::State& state, uint32_t message, int sendsPerMessage) {
  Bench b;
  const auto instance = reinterpret_cast<uintptr_t>(b.table);
  if (sendsPerMessage == 0) {
    for (auto _ : state) MidiInputHandler(1, MIM_DATA, instance, message, 0);
  } else {
    int sinceClear = 0;
    for (auto _ : state) {
      MidiInputHandler(1, MIM_DATA, instance, message, 0);
      // At 16 sends a message, 512 messages make 8192 sends, half of the 1 << 14 given to the
      // loopback system. The clearing is inside the timed loop, so its cost is spread over those
      // 512 messages.
      if (++sinceClear == 512) {  // keep the loopback record from filling up
        b.midi->DiscardSent();
        sinceClear = 0;
      }
    }
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sends_per_message"] = sendsPerMessage;
  // Dropped sends would make the timing meaningless, so the run is reported as an error.
  if (b.midi->DroppedSends() != 0) state.SkipWithError("loopback record overflowed");
}

// Packed with the status in the low byte: 0x90 is a note-on on the first channel, 0x3C is key 60,
// 0x64 is velocity 100.
void BM_NoteOnThrough16Slots(benchmark::State& state) { Run(state, 0x00643C90u, 16); }
// Controller 0x1B is 27, which the fixture puts in map entry 7 (20 + 7).
void BM_ControllerThrough16SlotsLastMapEntry(benchmark::State& state) { Run(state, 0x00401BB0u, 16); }
// 0xF8 is the MIDI timing clock, a single status byte without data.
void BM_SystemMessage(benchmark::State& state) { Run(state, 0x000000F8u, 0); }
// The same note as above, but status 0x9E carries channel nibble 14.
void BM_NoteMatchingNoSlot(benchmark::State& state) { Run(state, 0x00643C9Eu, 0); }

// One note: its note-on and its note-off through 16 filters (32 sends).
// 'follow': the record of sounding notes stands beside the table, with the
// setting on or off; 'monitor': the traffic ring records, drained as the
// monitor drains it.
enum class Follow { kNone, kOff, kOn };
void RunNotes(benchmark::State& state, Follow follow, bool monitor) {
  Bench b;
  auto record = std::make_unique<CNoteFollow>();
  // Without this call the record exists but is not tied to the table, which is the kNone baseline.
  if (follow != Follow::kNone) SetLiveTableCompanion(b.table, record.get());
  record->SetEnabled(follow == Follow::kOn);
  SetMidiTrafficRecording(monitor);
  const auto instance = reinterpret_cast<uintptr_t>(b.table);
  int sinceClear = 0;
  uint32_t key = 0;
  TrafficRecord drained;
  for (auto _ : state) {
    // The shift binds tighter than the bitwise or, so key 5 gives 0x00640590. The note-off below
    // uses the same key, so no note is left sounding between iterations.
    MidiInputHandler(1, MIM_DATA, instance, 0x00640090u | key << 8, 0);
    MidiInputHandler(1, MIM_DATA, instance, 0x00000080u | key << 8, 0);
    // Keys run from 0 to 63 and start over.
    key = (key + 1) & 0x3F;
    // 256 notes of 32 sends are again 8192 sends, the same fill as in Run.
    if (++sinceClear == 256) {
      b.midi->DiscardSent();
      // The empty body is intended: each call takes one record, until none is left.
      while (TakeMidiTraffic(drained)) {
      }
      sinceClear = 0;
    }
  }
  // Recording and the companion are global settings that outlive this function. The companion must
  // be detached here, before 'record' is destroyed on return.
  SetMidiTrafficRecording(false);
  SetLiveTableCompanion(nullptr, nullptr);
  state.counters["notes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  if (b.midi->DroppedSends() != 0) state.SkipWithError("loopback record overflowed");
  if (MidiTrafficOverflows() != 0) state.SkipWithError("traffic ring overflowed");
}

// These four differ in one setting at a time: no companion, companion with the setting off,
// companion with it on, and no companion with recording on. The first is the baseline for the
// others.
void BM_NoteThrough16Slots(benchmark::State& state) { RunNotes(state, Follow::kNone, false); }
void BM_NoteThrough16SlotsFollowOff(benchmark::State& state) { RunNotes(state, Follow::kOff, false); }
void BM_NoteThrough16SlotsFollowOn(benchmark::State& state) { RunNotes(state, Follow::kOn, false); }
void BM_NoteThrough16SlotsMonitored(benchmark::State& state) { RunNotes(state, Follow::kNone, true); }

void BM_LoopbackSendAlone(benchmark::State& state) {
  Bench b;
  // Read once outside the loop, so that only the send itself is timed.
  const uint32_t handle = LoadWord(b.table, SlotWord(O::outHandle, 15));
  int sinceClear = 0;
  for (auto _ : state) {
    MidiOutShortMsg(handle, 0x00643C90u);
    if (++sinceClear == 8192) {
      b.midi->DiscardSent();
      sinceClear = 0;
    }
  }
  state.counters["sends_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_NoteOnThrough16Slots);
BENCHMARK(BM_ControllerThrough16SlotsLastMapEntry);
BENCHMARK(BM_SystemMessage);
BENCHMARK(BM_NoteMatchingNoSlot);
BENCHMARK(BM_NoteThrough16Slots);
BENCHMARK(BM_NoteThrough16SlotsFollowOff);
BENCHMARK(BM_NoteThrough16SlotsFollowOn);
BENCHMARK(BM_NoteThrough16SlotsMonitored);
BENCHMARK(BM_LoopbackSendAlone);

namespace {

// The first string of each row is the name of a benchmark function registered above; the last
// names what one iteration stands for. Rename a function and its row together.
constexpr CBenchText kTexts[] = {
    {"BM_NoteOnThrough16Slots", "note-on through 16 filters (16 sends)", "message"},
    {"BM_ControllerThrough16SlotsLastMapEntry", "controller, renamed by each of 16 filters", "message"},
    {"BM_SystemMessage", "system message (passed over, nothing sent)", "message"},
    {"BM_NoteMatchingNoSlot", "note no filter takes (nothing sent)", "message"},
    {"BM_NoteThrough16Slots", "note-on, note-off through 16 filters (32 sends)", "note"},
    {"BM_NoteThrough16SlotsFollowOff", "  the same, release where played off", "note"},
    {"BM_NoteThrough16SlotsFollowOn", "  the same, release where played on", "note"},
    {"BM_NoteThrough16SlotsMonitored", "  the same, setting off, the monitor recording", "note"},
    {"BM_LoopbackSendAlone", "one send to a loopback output, alone", "send"},
};

// The keys are the counter names set in the benchmark functions above.
constexpr CFigureText kFigures[] = {
    {"messages_per_s", "messages per second"},
    {"sends_per_s", "sends per second"},
    {"notes_per_s", "notes per second"},
};

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the flags it knows out of argv; an argument left over ends the program with
  // status 1 before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CBenchTable table(
      "bench_callback: KORU's input callback on one incoming MIDI message, "
      "sending to loopback outputs",
      kTexts, kFigures);
  RunBenchTable(table);
  benchmark::Shutdown();
  return 0;
}
