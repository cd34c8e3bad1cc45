// SPDX-License-Identifier: GPL-3.0-or-later
// A live table wired to loopback outputs, with helpers to fill slots the way
// the MIDI engine does and to read what the callback sent and posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "loopback_fixture.h"
#include "midi_input_handler.h"
#include "packed_message.h"
#include "window_posts.h"

namespace koru_test {

inline constexpr uint32_t kView = 7;  // notifyWindow used by the tests

// The defaulted comparison lets a test compare a whole list of sent messages, order included, in
// one EXPECT_EQ.
struct SentTo {
  int port;  // port index whose handle received it
  uint32_t message;
  bool operator==(const SentTo&) const = default;
};

struct Posted {
  uint32_t id;
  uintptr_t wParam;
  bool operator==(const Posted&) const = default;
};

// GoogleTest calls this when a comparison fails. Hex stays switched on in a stream, so std::dec is
// put back for whatever is printed next.
inline void PrintTo(const SentTo& s, std::ostream* os) {
  *os << "port " << s.port << " msg 0x" << std::hex << s.message << std::dec;
}
inline void PrintTo(const Posted& p, std::ostream* os) {
  *os << "post 0x" << std::hex << p.id << std::dec << " w " << p.wParam;
}

// Slot settings as the engine writes them, defaults as after construction.
struct Slot {
  uint8_t inChannel = 0, outChannel = 0;
  uint32_t outPort = 0;
  uint8_t lowNote = 0, highNote = 127;
  int8_t shift = 0;
  uint8_t velocityMin = 1, velocityMax = 127;
  int8_t velocityAdd = 0;
  uint32_t keyAftertouch = 0, channelAftertouch = 0, pitchBend = 1;
  std::vector<std::pair<uint8_t, uint8_t>> ccMap;
};

// The defaults describe a route that is off and has no controller, so a test names only the fields
// it needs.
struct Router {
  uint32_t on = 0;
  uint8_t inChannel = 0, outChannel = 0;
  uint32_t outPort = 0;
  uint8_t controller = kNone;
};

// Writes every field of slot s, so nothing from an earlier setting survives. The map may hold at
// most kCcMapEntries pairs: the loop stops there, but ccMapCount takes the full size.
inline void WriteSlot(LivePatchTable* t, int s, const Slot& v) {
  namespace O = LiveOffset;
  StoreByte(t, SlotByte(O::inChannel, s), v.inChannel);
  StoreByte(t, SlotByte(O::outChannel, s), v.outChannel);
  StoreWord(t, SlotWord(O::outPort, s), v.outPort);
  StoreByte(t, SlotByte(O::lowNote, s), v.lowNote);
  StoreByte(t, SlotByte(O::highNote, s), v.highNote);
  // The table stores plain bytes, so signed values go in as two's complement: a shift of -12 is
  // stored as 244.
  StoreByte(t, SlotByte(O::shift, s), uint8_t(v.shift));
  StoreByte(t, SlotByte(O::velocityMin, s), v.velocityMin);
  StoreByte(t, SlotByte(O::velocityMax, s), v.velocityMax);
  StoreByte(t, SlotByte(O::velocityAdd, s), uint8_t(v.velocityAdd));
  StoreWord(t, SlotWord(O::keyAftertouchOn, s), v.keyAftertouch);
  StoreWord(t, SlotWord(O::channelAftertouchOn, s), v.channelAftertouch);
  StoreWord(t, SlotWord(O::pitchBendOn, s), v.pitchBend);
  for (int e = 0; e < kCcMapEntries; ++e) {
    const bool used = e < int(v.ccMap.size());
    // Entries past the end of the map are set to kNone rather than skipped, which clears pairs
    // left by an earlier call.
    StoreByte(t, CcMapByte(O::ccMapIn, e, s), used ? v.ccMap[e].first : kNone);
    StoreByte(t, CcMapByte(O::ccMapOut, e, s), used ? v.ccMap[e].second : kNone);
  }
  StoreWord(t, SlotWord(O::ccMapCount, s), uint32_t(v.ccMap.size()));
}

// Routers are numbered from 1 here, as RouteField expects, unlike slots, which start at 0.
inline void WriteRouter(LivePatchTable* t, int router, const Router& r) {
  namespace O = LiveOffset;
  StoreWord(t, RouteField(router, O::routeOn), r.on);
  StoreByte(t, RouteField(router, O::routeInChannel), r.inChannel);
  StoreByte(t, RouteField(router, O::routeOutChannel), r.outChannel);
  StoreWord(t, RouteField(router, O::routeOutPort), r.outPort);
  StoreByte(t, RouteField(router, O::routeController), r.controller);
}

// Sixteen open loopback outputs at port indices 0..15, a table with the
// engine's defaults (master channel 1, panic 123, increment 96, decrement 97).
class CallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_table = AllocLiveTable();
    ASSERT_NE(m_table, nullptr);
    // Output device n is opened for port index n, so a device number in the loopback's record can
    // be read as the port.
    for (int port = 0; port < kPorts; ++port)
      StoreWord(m_table, SlotWord(LiveOffset::outHandle, port), m_midi->OpenOut(port));
    for (int s = 0; s < kSlots; ++s) WriteSlot(m_table, s, Slot{});
    StoreWord(m_table, LiveOffset::notifyWindow, kView);
    StoreByte(m_table, LiveOffset::panicController, 123);
    StoreByte(m_table, LiveOffset::incrementController, 96);
    StoreByte(m_table, LiveOffset::decrementController, 97);
    // Posted messages are kept outside the fixture, so leftovers from an earlier test would
    // otherwise turn up in Posts.
    DiscardWindowMessages();
  }
  void TearDown() override { FreeLiveTable(m_table); }

  // Fills slots from 0 upwards and sets slotCount to match. Slots past the list keep what they
  // held, so a second, shorter call relies on the count.
  void UseSlots(const std::vector<Slot>& slots) {
    for (size_t s = 0; s < slots.size(); ++s) WriteSlot(m_table, int(s), slots[s]);
    StoreWord(m_table, LiveOffset::slotCount, uint32_t(slots.size()));
  }

  // Calls the input callback directly with the table as its instance data, so the results can be
  // read as soon as it returns. A message packs the status byte lowest: 0x7F3C90 is a note on for
  // channel 1, key 60, velocity 127.
  void Play(uint32_t message, uint32_t code = MIM_DATA) {
    MidiInputHandler(1, code, reinterpret_cast<uintptr_t>(m_table), message, 0);
  }

  // Takes the messages out of the loopback, so each call returns only what was sent since the last
  // one.
  std::vector<SentTo> Sent() {
    std::vector<SentTo> out;
    for (const auto& s : m_midi->TakeSent()) out.push_back(SentTo{s.device, s.message});
    return out;
  }

  // Empties the queue as Sent does, and also checks that each post went to the window stored in
  // the table.
  std::vector<Posted> Posts() {
    std::vector<Posted> out;
    for (const WindowMessage& m : TakeWindowMessages()) {
      EXPECT_EQ(m.window, kView);
      out.push_back(Posted{m.id, m.wParam});
    }
    return out;
  }

  static std::vector<std::string> OutputNames() {
    std::vector<std::string> names;
    for (int port = 0; port < kPorts; ++port) names.push_back("out " + std::to_string(port));
    return names;
  }

  // Must stay above m_midi, which is initialised from it: members are built in the order they are
  // declared.
  CLoopbackFixture m_loopback{{}, OutputNames()};
  CLoopbackMidiSystem* m_midi = &m_loopback.Midi();
  LivePatchTable* m_table = nullptr;
};

}  // namespace koru_test
