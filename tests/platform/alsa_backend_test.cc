// The ALSA backend under loads a real sequencer refuses: a burst larger than
// a receiver's input pool, and input faster than KORU reads it. Run in the
// ALSA test guest (a real kernel's sequencer).
#include <gtest/gtest.h>

#include <thread>

#include "backend_harness.h"
#include "midi_message.h"

namespace {

class AlsaBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!CAlsaPeer::SequencerPresent(reason)) GTEST_SKIP() << reason;
    m_harness = std::make_unique<CAlsaHarness>();
    ASSERT_GE(m_harness->InDevice(), 0);
    ASSERT_GE(m_harness->OutDevice(), 0);
  }
  CAlsaMidiSystem& Alsa() { return m_harness->Alsa(); }
  CAlsaPeer& Peer() { return m_harness->Peer(); }

  std::unique_ptr<CAlsaHarness> m_harness;
  CPassThrough m_pass;
};

// A panic with note events on all 16 channels of a port: every note off,
// the sustain pedal, mod wheel and bend back, all sound and all notes off,
// the controllers reset; then a marker. 2145 messages.
std::vector<uint32_t> PanicStorm() {
  std::vector<uint32_t> storm;
  for (uint32_t channel = 0; channel < 16; ++channel) {
    for (uint32_t key = 0; key < 128; ++key)
      storm.push_back(PackShortMessage(uint8_t(0x80 | channel), uint8_t(key), 0));
    for (const uint32_t controller : {64u, 1u, 120u, 121u, 123u})
      storm.push_back(PackShortMessage(uint8_t(0xB0 | channel), uint8_t(controller), 0));
    storm.push_back(PackShortMessage(uint8_t(0xE0 | channel), 0, 0x40));
  }
  storm.push_back(0x7F7F9F);
  return storm;
}

// The receiver reads nothing while the storm is sent: its input pool (200
// events) takes a small part of it. KORU holds the rest and hands it on as
// the receiver reads; everything arrives, in order, and nothing is counted
// as lost.
TEST_F(AlsaBackendTest, ASlowReceiverGetsAWholePanicStorm) {
  const uint32_t out = Alsa().OpenOut(m_harness->OutDevice());
  ASSERT_NE(out, 0u);
  const std::vector<uint32_t> storm = PanicStorm();
  ASSERT_EQ(storm.size(), 2145u);
  for (const uint32_t message : storm) Alsa().SendShort(out, message);
  EXPECT_TRUE(Peer().WaitForReceived(m_harness->DestinationPort(), storm.size()))
      << Peer().Received(m_harness->DestinationPort()).size() << " of " << storm.size() << " arrived; "
      << m_harness->State();
  EXPECT_EQ(Peer().Received(m_harness->DestinationPort()), storm);
  EXPECT_EQ(Alsa().LossCounts().Total(), 0u);
}

// KORU's input thread is held inside the callback while a peer sends until
// the sequencer refuses: KORU's input pool is full, and the kernel drops
// what waits in it at KORU's next read. The loss is counted as input
// overflow, and the input goes on: a message sent afterwards arrives.
TEST_F(AlsaBackendTest, AnInputOverrunIsCountedAndReadingGoesOn) {
  const uint32_t in = Alsa().OpenIn(m_harness->InDevice(), PassThroughProc, uintptr_t(&m_pass));
  ASSERT_NE(in, 0u);
  ASSERT_TRUE(Alsa().StartIn(in));
  m_pass.hold = true;
  ASSERT_TRUE(Peer().SendShort(m_harness->SourcePort(), 0x403C90));
  ASSERT_TRUE(WaitFor([&] { return m_pass.holding.load(); }));
  size_t taken = 0;
  while (taken < 100000 && Peer().TrySendShort(m_harness->SourcePort(), 0x403C90)) ++taken;
  // More than the sequencer's default pool of 200: the pool was enlarged.
  EXPECT_GT(taken, 1000u);
  m_pass.hold = false;
  constexpr uint32_t kAfter = 0x7F7F9F;
  ASSERT_TRUE(Peer().SendShort(m_harness->SourcePort(), kAfter)) << Peer().Error();
  ASSERT_TRUE(WaitFor([&] {
    const auto messages = m_pass.Messages();
    return !messages.empty() && messages.back() == kAfter;
  })) << m_pass.count.load()
      << " messages reached the callback";
  const MidiLossCounts lost = Alsa().LossCounts();
  EXPECT_GT(lost.inputOverflows, 0u);
  // Every message the sequencer took reached the callback or is counted.
  EXPECT_GE(m_pass.count.load() - 2 + lost.inputOverflows, taken);
}

}  // namespace
