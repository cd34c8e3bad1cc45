// SPDX-License-Identifier: GPL-3.0-or-later
// Random tables and random 32-bit messages against a second, deliberately
// plain statement of the filtering rules. The table lives in a block of
// exactly 810 bytes, so the sanitizer build catches any read past it.
#include <cstring>
#include <map>
#include <memory>
#include <random>

#include "callback_fixture.h"

namespace koru_test {
namespace {

// Checks the input callback against a second filter written as plain rules. The test tries eight
// placements of the table. For each placement, AgreeAt fills a heap block with random table
// contents, and for each random message it copies the table, runs CReferenceFilter on the copy and
// MidiInputHandler on the original, then compares sends, posts and the table bytes. Sends and
// posts are ordered lists, so a right set in the wrong order fails too. Sent() and Posts() must be
// read after each message, because they hand over what has gathered since the last read.
struct Expected {
  std::vector<SentTo> sends;
  std::vector<Posted> posts;
};

// The rules, written out one after another with plain struct reads.
class CReferenceFilter {
 public:
  // Keeps references, so the table and the map must outlive the filter.
  CReferenceFilter(const LivePatchTable& table, const std::map<uint32_t, int>& handleToPort)
      : m_table(table), m_port(handleToPort) {}

  // Starts from an empty result, applies the message checks, then the slots, then the master
  // channel rules. That order is also the order of the expected sends.
  Expected Run(uint32_t message) {
    m_out = {};
    const int status = message & 0xFF;
    const int type = status & 0xF0;
    const int channel = status & 0x0F;
    const int d1 = (message >> 8) & 0xFF;
    int d2 = (message >> 16) & 0xFF;
    // These two types have one data byte. Clearing the second before the range check keeps junk
    // there from rejecting the message or reaching an output.
    if (type == 0xC0 || type == 0xD0) d2 = 0;
    if (status < 0x80 || type == 0xF0) return m_out;
    if (d1 > 127 || d2 > 127) return m_out;
    const bool onMaster = channel == m_table.masterChannel;
    // This mode returns before the master rules, so no router, panic or patch change happens.
    // Note-offs, and note-ons with velocity 0, still go through the slots so that held notes can
    // end.
    if (m_table.learnMode == kLearnControls) {  // a stage control learns: only a release passes
      if (type == 0xB0 || type == 0xC0) Post(UM_LEARN_CONTROL, d1);
      const bool release = type == 0x80 || (type == 0x90 && d2 == 0);
      const uint32_t count = m_table.slotCount > 16 ? 16 : m_table.slotCount;
      if (release)
        for (uint32_t slot = 0; slot < count; ++slot) SlotPass(int(slot), type, channel, d1, d2);
      return m_out;
    }

    // A master program change posts once on either path: here it posts and returns, while with no
    // slots or in note learning the later test posts it.
    const bool passOne = m_table.learnMode == 0 && m_table.slotCount > 0;
    if (passOne) {
      if (type == 0xC0 && onMaster) {
        Post(UM_PROGRAM_CHANGE, d1);
        return m_out;
      }
      const uint32_t count = m_table.slotCount > 16 ? 16 : m_table.slotCount;
      for (uint32_t slot = 0; slot < count; ++slot) SlotPass(int(slot), type, channel, d1, d2);
    }
    // Velocity 0 counts as a note-on here: a 0x90 message with key 61 and velocity 0 posts 61.
    if (type == 0x90 && m_table.learnMode != 0) Post(UM_LEARN_NOTE, d1);
    if (type == 0xB0 && onMaster) MasterControllers(channel, d1, d2);
    if (type == 0xC0 && onMaster && !passOne) Post(UM_PROGRAM_CHANGE, d1);
    return m_out;
  }

 private:
  void SlotPass(int slot, int type, int channel, int d1, int d2) {
    if (m_table.inChannel[slot] != channel) return;
    // The range is tested on the incoming key, before the shift.
    const bool inRange = m_table.lowNote[slot] <= d1 && d1 <= m_table.highNote[slot];
    int note = d1 + m_table.shift[slot];
    // One octave down, once: 120 + 12 = 132 becomes 120, but 127 + 75 = 202 becomes 190 and is
    // dropped. Notes below 0 are not folded up.
    if (note > 127) note -= 12;
    const bool noteOk = note >= 0 && note <= 127;
    int out1 = d1, out2 = d2;
    if (type == 0x80 || type == 0x90 || type == 0xA0) {
      if (type == 0xA0 && m_table.keyAftertouchOn[slot] == 0) return;
      if (!inRange || !noteOk) return;
      out1 = note;
      if (type == 0x90 && d2 != 0) {
        int velocity = d2 + m_table.velocityAdd[slot];
        // The minimum is tested first, which decides the result when min exceeds max: with min 100
        // and max 50, 80 gives 100 and 110 gives 50.
        if (velocity < m_table.velocityMin[slot])
          velocity = m_table.velocityMin[slot];
        else if (velocity > m_table.velocityMax[slot])
          velocity = m_table.velocityMax[slot];
        out2 = velocity;
      }
    } else if (type == 0xB0) {
      // The count word may hold any value, so it is capped at the eight entries the table has. The
      // first matching entry decides.
      uint32_t count = m_table.ccMapCount[slot] > 8 ? 8 : m_table.ccMapCount[slot];
      for (uint32_t e = 0; e < count; ++e) {
        if (m_table.ccMapIn[e][slot] == d1) {
          if (m_table.ccMapOut[e][slot] == 0xFF) return;
          out1 = m_table.ccMapOut[e][slot];
          break;
        }
      }
    } else if (type == 0xD0) {
      if (m_table.channelAftertouchOn[slot] == 0) return;
    } else if (type == 0xE0) {
      if (m_table.pitchBendOn[slot] == 0) return;
    }
    // The remainder keeps a large channel byte out of the type bits: 0x1A on a note-on gives 0x9A.
    Send(m_table.outPort[slot], type + (m_table.outChannel[slot] % 16), out1, out2);
  }

  void MasterControllers(int channel, int d1, int d2) {
    const ControllerRoute& r1 = m_table.router1;
    const ControllerRoute& r2 = m_table.router2;
    if (r1.on != 0 && r1.inChannel == channel && r1.controller == d1)
      Send(r1.outPort, 0xB0 + r1.outChannel % 16, d1, d2);
    // Unlike router 1, a match here ends the handling, so a panic or step controller with the same
    // number posts nothing.
    if (r2.on != 0 && r2.inChannel == channel && r2.controller == d1) {
      Send(r2.outPort, 0xB0 + r2.outChannel % 16, d1, d2);
      return;
    }
    if (d1 == m_table.panicController)
      Post(UM_PANIC, d2);
    else if (d1 == m_table.incrementController) {
      // A zero value posts nothing, yet the match still keeps the decrement test from running.
      if (d2 != 0) Post(UM_INCREMENT, d2);
    } else if (d1 == m_table.decrementController) {
      if (d2 != 0) Post(UM_DECREMENT, d2);
    }
  }

  void Send(uint32_t port, int status, int d1, int d2) {
    if (port > 15 || d1 > 127 || d2 > 127) return;
    const uint32_t handle = m_table.outHandle[port];
    if (handle == 0) return;
    // at() throws for an unknown handle, so a table's handles must come from the map or be 0.
    m_out.sends.push_back(SentTo{m_port.at(handle), Msg(uint8_t(status), uint8_t(d1), uint8_t(d2))});
  }
  void Post(uint32_t id, int wParam) {
    if (m_table.notifyWindow != 0) m_out.posts.push_back(Posted{id, uintptr_t(wParam)});
  }

  const LivePatchTable& m_table;
  const std::map<uint32_t, int>& m_port;
  Expected m_out;
};

class RandomCallbackTest : public CallbackTest {
 protected:
  std::mt19937 m_rng{20261222};

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  // Values that make matches likely, with any byte now and then.
  uint8_t Small(int high) { return uint8_t(Chance(90) ? Pick(0, high) : Pick(0, 255)); }

  void RandomTable(uint8_t* block, const std::array<uint32_t, 16>& handles) {
    // Fields not set below, such as key ranges, shifts and velocity limits, keep these random
    // bytes.
    for (size_t i = 0; i < kLiveTableSize; ++i) block[i] = uint8_t(Pick(0, 255));
    auto* table = reinterpret_cast<LivePatchTable*>(block);
    namespace O = LiveOffset;
    StoreWord(table, O::notifyWindow, Chance(95) ? kView : 0);
    // About 80% of tables do not learn, 10% learn a control and 10% hold another nonzero word.
    StoreWord(table, O::learnMode,
              Chance(80) ? 0 : Chance(50) ? kLearnControls : uint32_t(Pick(1, 1 << 30)));
    StoreByte(table, O::masterChannel, Small(3));
    StoreWord(table, O::slotCount, Chance(95) ? uint32_t(Pick(0, 17)) : uint32_t(m_rng()));
    // Controllers, routers and map inputs share the numbers 0 to 7, so clashes that test the
    // precedence are common.
    for (const size_t field : {O::panicController, O::incrementController, O::decrementController})
      StoreByte(table, field, Chance(80) ? uint8_t(Pick(0, 7)) : kNone);
    for (int r = 1; r <= 2; ++r) {
      StoreWord(table, RouteField(r, O::routeOn), Chance(50) ? 0 : uint32_t(m_rng()));
      StoreByte(table, RouteField(r, O::routeInChannel), Small(3));
      StoreByte(table, RouteField(r, O::routeOutChannel), Small(15));
      StoreWord(table, RouteField(r, O::routeOutPort),
                Chance(90) ? uint32_t(Pick(0, 15)) : uint32_t(m_rng()));
      StoreByte(table, RouteField(r, O::routeController), Small(7));
    }
    for (int s = 0; s < kSlots; ++s) {
      StoreByte(table, SlotByte(O::inChannel, s), Small(3));
      StoreWord(table, SlotWord(O::outPort, s), Chance(90) ? uint32_t(Pick(0, 15)) : uint32_t(m_rng()));
      StoreWord(table, SlotWord(O::ccMapCount, s), Chance(90) ? uint32_t(Pick(0, 8)) : uint32_t(m_rng()));
      for (int e = 0; e < kCcMapEntries; ++e) {
        StoreByte(table, CcMapByte(O::ccMapIn, e, s), Chance(80) ? uint8_t(Pick(0, 7)) : kNone);
        StoreByte(table, CcMapByte(O::ccMapOut, e, s),
                  Chance(80) ? uint8_t(Pick(0, 127)) : uint8_t(Pick(128, 255)));
      }
    }
    for (int port = 0; port < kPorts; ++port)
      StoreWord(table, SlotWord(O::outHandle, port), Chance(90) ? handles[port] : 0);
  }

  uint32_t RandomMessage() {
    if (Chance(20)) return uint32_t(m_rng());
    // The mask gives the eight type nibbles equal odds; a large value from Small can still change
    // the type.
    const uint32_t status = uint32_t(Pick(0x80, 0xFF) & 0xF0) | Small(3);
    return status | uint32_t(Chance(95) ? Pick(0, 127) : Pick(0, 255)) << 8 |
           uint32_t(Chance(95) ? Pick(0, 127) : Pick(0, 255)) << 16;
  }

  // Random tables and messages against the plain rules, with the table
  // 'placement' bytes past a quadword in a block that ends where the table
  // does.
  void AgreeAt(size_t placement) {
    std::array<uint32_t, 16> handles{};
    std::map<uint32_t, int> handleToPort;
    for (int port = 0; port < kPorts; ++port) {
      handles[port] = LoadWord(m_table, SlotWord(LiveOffset::outHandle, port));
      handleToPort[handles[port]] = port;
    }
    auto block = std::make_unique<uint8_t[]>(placement + kLiveTableSize);
    // The base must be a multiple of 8, or 'placement' would not be the table's real offset from a
    // quadword.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 8, 0u);
    auto* table = reinterpret_cast<LivePatchTable*>(block.get() + placement);
    size_t sends = 0, posts = 0;
    for (int round = 0; round < 3000; ++round) {
      RandomTable(block.get() + placement, handles);
      for (int i = 0; i < 20; ++i) {
        const uint32_t message = RandomMessage();
        // The copy feeds the reference filter and later shows whether the callback changed the
        // table.
        LivePatchTable snapshot;
        std::memcpy(&snapshot, table, sizeof snapshot);
        const Expected expected = CReferenceFilter(snapshot, handleToPort).Run(message);
        MidiInputHandler(1, MIM_DATA, reinterpret_cast<uintptr_t>(table), message, 0);
        const std::vector<SentTo> sent = Sent();
        // Checked apart from the reference, so an invalid message fails even if both filters agree
        // on it.
        for (const SentTo& send : sent) {
          ASSERT_GE(send.message & 0xFF, 0x80u);
          ASSERT_LE((send.message >> 8) & 0xFF, 127u);
          ASSERT_LE((send.message >> 16) & 0xFF, 127u);
          ASSERT_EQ(send.message >> 24, 0u);
        }
        ASSERT_EQ(sent, expected.sends)
            << "message 0x" << std::hex << message << " round " << std::dec << round;
        ASSERT_EQ(Posts(), expected.posts) << "message 0x" << std::hex << message;
        ASSERT_EQ(std::memcmp(&snapshot, table, sizeof snapshot), 0) << "the callback wrote the table";
        sends += sent.size();
        posts += expected.posts.size();
      }
    }
    // The generator must reach both kinds of effect, or the comparison says little.
    EXPECT_GT(sends, 10000u);
    // Out of 60,000 messages for one placement.
    EXPECT_GT(posts, 1000u);
  }
};

TEST_F(RandomCallbackTest, AgreesWithThePlainRulesAndSendsOnlyValidMidi) {
  // Every placement of the table relative to a quadword: the words that
  // straddle one differ, and at kLiveTableLineOffset (where AllocLiveTable
  // places it) the callback reads without testing the addresses.
  for (size_t placement = 0; placement < 8; ++placement) {
    // A failed ASSERT in AgreeAt ends that placement alone, and the loop goes on, so the trace
    // tells which one failed.
    SCOPED_TRACE("table at " + std::to_string(placement) + " past a quadword");
    AgreeAt(placement);
  }
}

}  // namespace
}  // namespace koru_test
