// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA backend under loads a real sequencer refuses: a burst larger than
// a receiver's input pool or a virtual MIDI card's rawmidi buffer, and input
// faster than KORU reads it. Run in the ALSA test guest (a real kernel's
// sequencer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

// A port of the kernel behind a rawmidi buffer, as a hardware MIDI port
// is: a virtual MIDI card (snd-virmidi), whose 4 KB buffer a reader here
// empties a little faster than MIDI's 31,250 baud would. The storm (6.4 KB)
// arrives whole, in order.
TEST_F(AlsaBackendTest, APortBehindARawMidiBufferGetsAWholePanicStorm) {
  int card = -1;
  std::string rawmidi;
  for (int c = -1; snd_card_next(&c) == 0 && c >= 0;) {
    char* name = nullptr;
    if (snd_card_get_name(c, &name) == 0 && std::string(name) == "VirMIDI") card = c;
    free(name);
  }
  ASSERT_GE(card, 0) << "no virtual MIDI card (modprobe snd-virmidi)";
  snd_rawmidi_t* reader = nullptr;
  ASSERT_EQ(
      snd_rawmidi_open(&reader, nullptr, ("hw:" + std::to_string(card) + ",0").c_str(), SND_RAWMIDI_NONBLOCK),
      0);
  int device = -1;
  for (int d = 0; d < Alsa().OutDeviceCount() && device < 0; ++d) {
    std::string name;
    if (Alsa().OutDeviceName(d, name) && name.rfind("VirMIDI " + std::to_string(card) + "-0", 0) == 0)
      device = d;
  }
  ASSERT_GE(device, 0);
  // The card passes events on only once its input has been read.
  uint8_t nothing[1];
  snd_rawmidi_read(reader, nothing, 0);
  const uint32_t out = Alsa().OpenOut(device);
  ASSERT_NE(out, 0u);
  const std::vector<uint32_t> storm = PanicStorm();
  for (const uint32_t message : storm) Alsa().SendShort(out, message);
  // The bytes as they come, running status undone.
  std::vector<uint32_t> received;
  uint8_t status = 0;
  std::vector<uint8_t> data;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (received.size() < storm.size() && std::chrono::steady_clock::now() < limit) {
    uint8_t bytes[256];
    const ssize_t count = snd_rawmidi_read(reader, bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] & 0x80) {
        status = bytes[i];
        data.clear();
      } else {
        data.push_back(bytes[i]);
      }
      const size_t length = size_t(ShortMessageLengthOf(status)) - 1;
      if (status != 0 && data.size() == length) {
        received.push_back(PackShortMessage(status, length > 0 ? data[0] : 0, length > 1 ? data[1] : 0));
        data.clear();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // at most 5 KB a second
  }
  snd_rawmidi_close(reader);
  EXPECT_EQ(received.size(), storm.size());
  EXPECT_EQ(received, storm);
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
