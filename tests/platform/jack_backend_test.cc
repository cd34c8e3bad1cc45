// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK backend against the private server of the test run, with the
// project's own outside clients: device list, same-cycle pass-through,
// bursts, sends from the user-interface thread, the event splitting.
#include <gtest/gtest.h>

#include <thread>

#include "backend_harness.h"
#include "device_names.h"
#include "live_load_gate.h"

namespace {

constexpr uint32_t kMarkerNote = 0x7F7F9F;

// An input callback that sends every message 'copies' times, as a layer
// of many filters to one port does.
struct CFanOut {
  std::atomic<uint32_t> outHandle{0};
  uint32_t copies = 16;
};
void FanOutProc(uint32_t, uint32_t code, uintptr_t instance, uintptr_t message, uintptr_t) {
  const auto* fan = reinterpret_cast<const CFanOut*>(instance);
  if (code != MIM_DATA) return;
  for (uint32_t i = 0; i < fan->copies; ++i) MidiOutShortMsg(fan->outHandle.load(), uint32_t(message));
}

// A second outside source, running before the backend lists its devices.
struct CSecondSource {
  CJackPeer peer{UniqueClientName("koru-src2")};
  CSecondSource() {
    EXPECT_TRUE(peer.Open() && peer.AddOutput("out") == 0 && peer.Activate()) << peer.Error();
  }
};

class JackBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(m_harness.InDevice(), 0);
    ASSERT_GE(m_harness.OutDevice(), 0);
    m_out = Jack().OpenOut(m_harness.OutDevice());
    ASSERT_NE(m_out, 0u);
    m_pass.outHandle = m_out;
    m_in = Jack().OpenIn(m_harness.InDevice(), PassThroughProc, uintptr_t(&m_pass));
    ASSERT_NE(m_in, 0u);
    ASSERT_TRUE(Jack().StartIn(m_in));
    m_harness.AfterOpen();
  }
  void TearDown() override { m_pass.hold = false; }

  CJackMidiSystem& Jack() { return m_harness.Jack(); }
  CJackPeer& Source() { return m_harness.Source(); }
  CJackPeer& Destination() { return m_harness.Destination(); }
  uint32_t Period() const { return 128; }

  // Holds the process thread inside the callback of one injected message,
  // runs 'whileHeld' on this thread, then lets the cycle go on.
  void WhileProcessIsHeld(const std::function<void()>& whileHeld) {
    m_pass.hold = true;
    Source().QueueShort(0, 5, 0x01007B0);
    ASSERT_TRUE(WaitFor([&] { return m_pass.holding.load(); }));
    whileHeld();
    m_pass.hold = false;
  }

  // Waits until the source has sent 'count' messages in all and KORU has
  // run two more cycles, so it has seen every one of them.
  void WaitUntilKoruSaw(size_t count) {
    ASSERT_TRUE(WaitFor([&] { return Source().Sent(0).size() >= count; })) << m_harness.State();
    const uint64_t cycle = Jack().Cycles();
    ASSERT_TRUE(WaitFor([&] { return Jack().Cycles() >= cycle + 2; })) << m_harness.State();
  }

  CSecondSource m_second;
  CJackHarness m_harness;
  CPassThrough m_pass;
  uint32_t m_in = 0;
  uint32_t m_out = 0;
};

TEST_F(JackBackendTest, ListsOtherClientsPortsButNotItsOwn) {
  const std::string own = Jack().ClientName() + ":";
  std::vector<std::string> names;
  for (int d = 0; d < Jack().InDeviceCount(); ++d) {
    EXPECT_NE(Jack().InDevicePort(d).rfind(own, 0), 0u) << Jack().InDevicePort(d);
    std::string name;
    ASSERT_TRUE(Jack().InDeviceName(d, name));
    names.push_back(name);
  }
  std::string name;
  ASSERT_TRUE(Jack().InDeviceName(m_harness.InDevice(), name));
  EXPECT_EQ(name, Source().OutputName(0)) << "a short full port name is used as it is";
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "names are unique";
}

TEST_F(JackBackendTest, OpeningConnectsAndClosingDisconnects) {
  const std::string ours = Jack().PortOfHandle(m_out);
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours.substr(ours.find(':')), ":out_1");
  EXPECT_EQ(Jack().OutDevicePort(m_harness.OutDevice()), Destination().InputName(0));
  jack_client_t* probe = jack_client_open(UniqueClientName("probe").c_str(), JackNoStartServer, nullptr);
  ASSERT_NE(probe, nullptr);
  jack_port_t* port = jack_port_by_name(probe, ours.c_str());
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(jack_port_connected_to(port, Destination().InputName(0).c_str()));
  ASSERT_TRUE(Jack().CloseOut(m_out));
  // The server's graph changes between cycles.
  EXPECT_TRUE(WaitFor([&] { return jack_port_connected(port) == 0; }));
  // Reopening reuses KORU's port.
  const uint32_t again = Jack().OpenOut(m_harness.OutDevice());
  EXPECT_EQ(Jack().PortOfHandle(again), ours);
  EXPECT_TRUE(WaitFor([&] { return jack_port_connected_to(port, Destination().InputName(0).c_str()) != 0; }));
  jack_client_close(probe);
}

// The callback's sends land in the output buffer of the cycle the input
// event came in, at its frame: zero added latency.
TEST_F(JackBackendTest, CallbackSendsLeaveInTheSameCycleAtTheEventsFrame) {
  const uint32_t frames[] = {0, 3, 3, 40, 64, 127};
  for (size_t i = 0; i < std::size(frames); ++i)
    ASSERT_TRUE(Source().QueueShort(0, frames[i], 0x400090 | uint32_t(0x30 + i) << 8));
  ASSERT_TRUE(Destination().WaitForReceived(0, std::size(frames)));
  const auto sent = Source().Sent(0);
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), std::size(frames));
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].Packed(), sent[i].Packed()) << i;
    EXPECT_EQ(received[i].time, sent[i].time) << "message " << i << " was delayed";
  }
}

TEST_F(JackBackendTest, BurstOfFiveHundredInOneCycleArrivesCompleteInOrder) {
  constexpr uint32_t kCount = 500;
  for (uint32_t i = 0; i < kCount; ++i)
    ASSERT_TRUE(Source().QueueShort(0, i * Period() / kCount,
                                    0x90 | (i & 15) | (i % 128) << 8 | (i % 127 + 1) << 16));
  ASSERT_TRUE(Destination().WaitForReceived(0, kCount));
  const auto sent = Source().Sent(0);
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), kCount);
  ASSERT_EQ(sent.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(received[i].Packed(), sent[i].Packed()) << i;
    EXPECT_EQ(received[i].time, sent[i].time) << i;
  }
  EXPECT_EQ(sent.front().cycle, sent.back().cycle) << "the burst was one cycle";
  EXPECT_EQ(Jack().LostCallbackSends(), 0u);
}

// A send from the user-interface thread while the process thread is in
// cycle k goes out at frame 0 of cycle k + 1.
TEST_F(JackBackendTest, SendFromTheUserInterfaceThreadArrivesInTheNextCycle) {
  WhileProcessIsHeld([&] { MidiOutShortMsg(m_out, 0x7F40B0); });
  ASSERT_TRUE(Destination().WaitForReceived(0, 2));
  const auto received = Destination().Received(0);
  const auto held = Source().Sent(0).back();
  EXPECT_EQ(received[0].Packed(), 0x01007B0u) << "the held message, passed through";
  EXPECT_EQ(received[1].Packed(), 0x7F40B0u);
  EXPECT_EQ(received[0].time, held.time) << "passed through in its own cycle";
  EXPECT_EQ(received[1].frame, 0u);
  EXPECT_EQ(received[1].cycle, received[0].cycle + 1) << "the next cycle";
}

// A panic with note events on all 16 channels of one output.
std::vector<uint32_t> PanicWithNotes() {
  std::vector<uint32_t> messages;
  for (uint32_t channel = 0; channel < 16; ++channel) {
    for (uint32_t note = 0; note < 128; ++note) messages.push_back(0x80 | channel | note << 8);
    for (const uint32_t controller : {64u, 1u, 121u, 123u, 120u, 7u})
      messages.push_back(0xB0 | channel | controller << 8);
  }
  return messages;
}

TEST_F(JackBackendTest, PanicBurstFromTheUserInterfaceArrivesCompleteInOrder) {
  const std::vector<uint32_t> panic = PanicWithNotes();
  ASSERT_EQ(panic.size(), 2144u);
  for (const uint32_t message : panic) MidiOutShortMsg(m_out, message);
  ASSERT_TRUE(Destination().WaitForReceived(0, panic.size()));
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), panic.size());
  for (size_t i = 0; i < panic.size(); ++i) ASSERT_EQ(received[i].Packed(), panic[i]) << i;
  EXPECT_EQ(Jack().FullRingSends(), 0u);
  EXPECT_GE(received.back().cycle, received.front().cycle);
}

// Sends beyond a full ring (here while the process thread stands still)
// are held and handed on as the ring drains: none is lost, all keep their
// order, and a send after them waits behind them.
TEST_F(JackBackendTest, SendsBeyondAFullRingAreHeldAndArriveInOrder) {
  constexpr size_t kExtra = 3000;
  const size_t capacity = CJackMidiSystem::kRingCapacity;
  const auto note = [](size_t i) { return uint32_t(0x90 | (i & 15) | (i / 16 % 128) << 8 | 0x40 << 16); };
  WhileProcessIsHeld([&] {
    for (size_t i = 0; i < capacity + kExtra; ++i) MidiOutShortMsg(m_out, note(i));
    EXPECT_EQ(Jack().HeldSends(), kExtra);
  });
  MidiOutShortMsg(m_out, 0x003C80);
  ASSERT_TRUE(Destination().WaitForReceived(0, 2 + capacity + kExtra));
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), 2 + capacity + kExtra);
  for (size_t i = 0; i < capacity + kExtra; ++i) ASSERT_EQ(received[1 + i].Packed(), note(i)) << i;
  EXPECT_EQ(received.back().Packed(), 0x003C80u);
  EXPECT_EQ(Jack().FullRingSends(), 0u);
  EXPECT_EQ(Jack().LossCounts().Total(), 0u);
  EXPECT_EQ(Jack().HeldSends(), 0u);
}

// The feeder of held sends sleeps while nothing is held: no cycle posts it,
// whatever passes through the ring and the callback; while sends are held it
// is posted at most once per cycle, and once they are all gone it sleeps
// again.
TEST_F(JackBackendTest, TheFeederIsNotWokenWhileNothingIsHeld) {
  const auto cycles = [&](uint64_t n) {
    const uint64_t until = Jack().Cycles() + n;
    return WaitFor([&] { return Jack().Cycles() >= until; });
  };
  ASSERT_TRUE(cycles(2));
  const uint64_t posts = Jack().FeederPosts(), wakes = Jack().FeederWakes();
  for (int i = 0; i < 200; ++i) MidiOutShortMsg(m_out, 0x403C90);
  for (uint32_t i = 0; i < 50; ++i) Source().QueueShort(0, i, 0x403090);
  ASSERT_TRUE(Destination().WaitForReceived(0, 250));
  ASSERT_TRUE(cycles(50));
  EXPECT_EQ(Jack().FeederPosts(), posts);
  EXPECT_EQ(Jack().FeederWakes(), wakes);

  const size_t capacity = CJackMidiSystem::kRingCapacity;
  const uint64_t cyclesBefore = Jack().Cycles();
  WhileProcessIsHeld([&] {
    for (size_t i = 0; i < capacity + 2000; ++i) MidiOutShortMsg(m_out, 0x403C90);
    EXPECT_EQ(Jack().HeldSends(), 2000u);
  });
  ASSERT_TRUE(WaitFor([&] { return Jack().HeldSends() == 0; }));
  ASSERT_TRUE(cycles(2));
  EXPECT_GT(Jack().FeederWakes(), wakes);
  EXPECT_LE(Jack().FeederPosts() - posts, Jack().Cycles() - cyclesBefore);
  const uint64_t postsAfter = Jack().FeederPosts(), wakesAfter = Jack().FeederWakes();
  ASSERT_TRUE(cycles(50));
  EXPECT_EQ(Jack().FeederPosts(), postsAfter);
  EXPECT_EQ(Jack().FeederWakes(), wakesAfter);
}

// A storm of panics with note events on the output, then the next patch's
// program change: all of it arrives, the program change last.
TEST_F(JackBackendTest, ProgramChangeAfterAPanicStormArrives) {
  const std::vector<uint32_t> panic = PanicWithNotes();
  constexpr size_t kPanics = 6;  // more than a ring holds
  ASSERT_GT(kPanics * panic.size(), CJackMidiSystem::kRingCapacity);
  for (size_t n = 0; n < kPanics; ++n)
    for (const uint32_t message : panic) MidiOutShortMsg(m_out, message);
  MidiOutShortMsg(m_out, 0x05C3);
  ASSERT_TRUE(Destination().WaitForReceived(0, kPanics * panic.size() + 1));
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), kPanics * panic.size() + 1);
  EXPECT_EQ(received.back().Packed(), 0x05C3u);
  EXPECT_EQ(Jack().FullRingSends(), 0u);
}

TEST_F(JackBackendTest, SendsThatAreNoShortMessageAreNotSent) {
  MidiOutShortMsg(m_out, 0x00F0);    // system exclusive start
  MidiOutShortMsg(m_out, 0x403C);    // no status
  MidiOutShortMsg(m_out, 0x80BC90);  // data byte above 127
  MidiOutShortMsg(m_out, 0x403C90);
  ASSERT_TRUE(Destination().WaitForReceived(0, 1));
  Destination().WaitForCycle(Destination().Cycle() + 2);
  EXPECT_EQ(Destination().ReceivedCount(0), 1u);
  EXPECT_EQ(Jack().InvalidSends(), 3u);
}

struct RawCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<CPassThrough::Call> calls;  // handle is not compared
};

TEST_F(JackBackendTest, RawEventsAreSplitForTheCallback) {
  const RawCase cases[] = {
      {"running_status", {0x90, 0x3C, 0x40, 0x3E, 0x40}, {{0, MIM_DATA, 0x403C90}, {0, MIM_DATA, 0x403E90}}},
      {"two_messages", {0xC0, 0x05, 0xB0, 0x07, 0x64}, {{0, MIM_DATA, 0x05C0}, {0, MIM_DATA, 0x6407B0}}},
      {"sysex", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}},
      // Malformed: counted, never handed on with invented data bytes.
      {"cut_short", {0x90, 0x3C}, {}},
      {"cut_short_controller", {0xB0, 0x07}, {}},
      {"no_status", {0x3C, 0x40}, {}},
      {"real_time_inside", {0x90, 0xF8, 0x3C, 0x40}, {{0, MIM_DATA, 0xF8}, {0, MIM_DATA, 0x403C90}}},
  };
  size_t expected = 0;
  for (const RawCase& c : cases) {
    ASSERT_TRUE(Source().Queue(0, 0, c.bytes, 0)) << c.name;
    expected += c.calls.size();
  }
  // A marker after them: when it has passed, so has everything before it.
  ASSERT_TRUE(Source().QueueShort(0, 1, kMarkerNote));
  ASSERT_TRUE(WaitFor([&] { return m_pass.count.load() >= expected + 1; }));
  const auto calls = m_pass.Calls();
  ASSERT_EQ(calls.size(), expected + 1);
  size_t at = 0;
  for (const RawCase& c : cases) {
    for (const auto& want : c.calls) {
      EXPECT_EQ(calls[at].code, want.code) << c.name;
      EXPECT_EQ(calls[at].message, want.message) << c.name;
      EXPECT_EQ(calls[at].handle, m_in) << c.name;
      ++at;
    }
  }
  EXPECT_EQ(Jack().MalformedInputs(), 3u);
  EXPECT_EQ(Jack().LossCounts().malformedInputs, 3u);
}

TEST_F(JackBackendTest, TwoInputsAreMergedInFrameOrder) {
  CJackPeer& second = m_second.peer;
  int secondDevice = -1;
  for (int d = 0; d < Jack().InDeviceCount(); ++d)
    if (Jack().InDevicePort(d) == second.OutputName(0)) secondDevice = d;
  ASSERT_GE(secondDevice, 0);
  const uint32_t other = Jack().OpenIn(secondDevice, PassThroughProc, uintptr_t(&m_pass));
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(Jack().StartIn(other));
  m_harness.AfterOpen();
  // Queued while the graph stands still, both sources send in the same cycle.
  WhileProcessIsHeld([&] {
    Source().QueueShort(0, 10, 0x400190);
    Source().QueueShort(0, 50, 0x400390);
    second.QueueShort(0, 5, 0x400090);
    second.QueueShort(0, 30, 0x400290);
    second.QueueShort(0, 50, 0x400490);
  });
  ASSERT_TRUE(Destination().WaitForReceived(0, 6));
  std::vector<uint32_t> order;
  for (const auto& event : Destination().Received(0)) order.push_back(event.Packed());
  EXPECT_EQ(order, (std::vector<uint32_t>{0x01007B0, 0x400090, 0x400190, 0x400290, 0x400390, 0x400490}))
      << "frame order; on the same frame the earlier port first";
  EXPECT_EQ(Jack().LostCallbackSends(), 0u);
}

// While a patch load runs, no input reaches the callback; what arrived is
// handed over in order at frame 0 of the first cycle after the load, and
// its sends go out in that cycle.
TEST_F(JackBackendTest, InputDuringAPatchLoadIsKeptAndHandedOverInOrderAfterIt) {
  std::vector<uint32_t> sent;
  {
    const CLiveLoadGate::CLoadScope load(LiveLoadGate());
    for (uint32_t cycle = 0; cycle < 3; ++cycle)
      for (uint32_t i = 0; i < 4; ++i) {
        sent.push_back(0x400090 | (0x30 + 4 * cycle + i) << 8);
        ASSERT_TRUE(Source().QueueShort(0, 10 + 30 * i, sent.back(), cycle));
      }
    WaitUntilKoruSaw(sent.size());
    EXPECT_EQ(m_pass.count.load(), 0u) << "the callback ran during the load";
  }
  ASSERT_TRUE(Destination().WaitForReceived(0, sent.size())) << m_harness.State();
  EXPECT_EQ(m_pass.Messages(), sent);
  const auto received = Destination().Received(0);
  ASSERT_EQ(received.size(), sent.size());
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].Packed(), sent[i]) << i;
    EXPECT_EQ(received[i].frame, 0u) << i;
    EXPECT_EQ(received[i].cycle, received[0].cycle) << "all in the cycle after the load";
  }
  EXPECT_EQ(Jack().LostKeptInputs(), 0u);
}

// A message that comes just as the load ends, kept too or handed over in
// the cycle that hands over the kept ones, follows them.
TEST_F(JackBackendTest, InputAsTheLoadEndsFollowsTheKeptInput) {
  {
    const CLiveLoadGate::CLoadScope load(LiveLoadGate());
    ASSERT_TRUE(Source().QueueShort(0, 100, 0x400190));
    ASSERT_TRUE(Source().QueueShort(0, 120, 0x400290));
    WaitUntilKoruSaw(2);
    ASSERT_TRUE(Source().QueueShort(0, 3, 0x400390));
  }
  ASSERT_TRUE(Destination().WaitForReceived(0, 3)) << m_harness.State();
  EXPECT_EQ(m_pass.Messages(), (std::vector<uint32_t>{0x400190, 0x400290, 0x400390}));
  EXPECT_EQ(Jack().LostKeptInputs(), 0u);
}

TEST_F(JackBackendTest, InputBeyondWhatALoadCanKeepIsCounted) {
  constexpr size_t kExtra = 300;
  const size_t total = CJackMidiSystem::kKeptCapacity + kExtra;
  {
    const CLiveLoadGate::CLoadScope load(LiveLoadGate());
    for (size_t i = 0; i < total; ++i)
      ASSERT_TRUE(Source().QueueShort(0, uint32_t(i % 1000 * 128 / 1000),
                                      0x90 | uint32_t(i % 16) | uint32_t(i / 16 % 128) << 8 | 0x40 << 16,
                                      uint32_t(i / 1000)));
    WaitUntilKoruSaw(total);
    EXPECT_EQ(m_pass.count.load(), 0u);
  }
  ASSERT_TRUE(WaitFor([&] { return m_pass.count.load() >= CJackMidiSystem::kKeptCapacity; }));
  const auto calls = m_pass.Messages();
  ASSERT_EQ(calls.size(), CJackMidiSystem::kKeptCapacity);
  const auto sent = Source().Sent(0);
  for (size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i], sent[i].Packed()) << i;
  EXPECT_EQ(Jack().LostKeptInputs(), kExtra);
  EXPECT_EQ(Jack().LossCounts().keptInputLosses, kExtra);
}

TEST_F(JackBackendTest, KeptInputOfAnInputClosedDuringTheLoadIsDroppedAndCounted) {
  {
    const CLiveLoadGate::CLoadScope load(LiveLoadGate());
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(Source().QueueShort(0, 10 * i, 0x400090 | i << 8));
    WaitUntilKoruSaw(3);
    ASSERT_TRUE(Jack().CloseIn(m_in));
  }
  ASSERT_TRUE(WaitFor([&] { return Jack().LostKeptInputs() >= 3; })) << m_harness.State();
  EXPECT_EQ(Jack().LostKeptInputs(), 3u);
  EXPECT_EQ(m_pass.count.load(), 0u);
}

// A layered flood beyond what one cycle's buffer holds: the buffer is
// filled, every further send of that cycle is counted as lost, and the next
// cycle writes again.
TEST_F(JackBackendTest, SendsBeyondAFullOutputBufferAreCountedAndTheNextCycleWritesAgain) {
  ASSERT_TRUE(Jack().CloseIn(m_in));
  CFanOut fan;
  fan.outHandle = m_out;
  const uint32_t in = Jack().OpenIn(m_harness.InDevice(), FanOutProc, uintptr_t(&fan));
  ASSERT_NE(in, 0u);
  ASSERT_TRUE(Jack().StartIn(in));
  m_harness.AfterOpen();
  constexpr uint32_t kInputs = 400;  // 6400 sends, more than a buffer holds
  for (uint32_t i = 0; i < kInputs; ++i)
    ASSERT_TRUE(Source().QueueShort(0, i * Period() / kInputs, 0x400090 | (i % 128) << 8));
  ASSERT_TRUE(Source().QueueShort(0, 0, kMarkerNote, 1));  // the cycle after
  ASSERT_TRUE(WaitFor([&] {
    const auto received = Destination().Received(0);
    return !received.empty() && received.back().Packed() == kMarkerNote;
  })) << m_harness.State();
  const auto received = Destination().Received(0);
  const size_t flood = received.size() - fan.copies;
  ASSERT_GT(flood, 0u);
  EXPECT_LT(flood, size_t(kInputs * fan.copies)) << "the flood fits into one buffer";
  for (size_t i = 0; i < flood; ++i) {
    ASSERT_EQ(received[i].Packed(), 0x400090u | uint32_t(i / fan.copies % 128) << 8) << i;
    ASSERT_EQ(received[i].cycle, received[0].cycle) << i;
  }
  EXPECT_EQ(Jack().LostCallbackSends(), kInputs * fan.copies - flood);
  EXPECT_EQ(Jack().LossCounts().callbackOverflows, kInputs * fan.copies - flood);
  for (size_t i = flood; i < received.size(); ++i) {
    EXPECT_EQ(received[i].Packed(), kMarkerNote);
    EXPECT_EQ(received[i].cycle, received[0].cycle + 1);
  }
  ASSERT_TRUE(Jack().CloseIn(in));
}

// A cycle held far past its time is an overrun of the server's cycle; the
// server says so and the backend counts it among its losses.
TEST_F(JackBackendTest, AnOverrunCycleIsCountedAsAnXrun) {
  EXPECT_EQ(Jack().LossCounts().xruns, Jack().Xruns());
  const uint64_t before = Jack().Xruns();
  WhileProcessIsHeld([&] {
    const uint64_t cycle = Source().Cycle();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // about 19 periods
    EXPECT_EQ(Source().Cycle(), cycle) << "the graph waited for the held cycle";
  });
  ASSERT_TRUE(WaitFor([&] { return Jack().Xruns() > before; })) << m_harness.State();
  EXPECT_EQ(Jack().LossCounts().xruns, Jack().Xruns());
}

}  // namespace
