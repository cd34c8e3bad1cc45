// SPDX-License-Identifier: GPL-3.0-or-later
// The name KORU's client carries on the MIDI system: the one set before the
// backend starts, on JACK and on the ALSA sequencer; "KORU" when none is set.
#include <gtest/gtest.h>

#include "backend_harness.h"

namespace {

// Sets a name for one test and puts the default back afterwards.
class ClientNameTest : public ::testing::Test {
 protected:
  void TearDown() override { SetMidiClientName(""); }
};

TEST_F(ClientNameTest, DefaultIsKoruAndAnEmptyNameRestoresIt) {
  EXPECT_EQ(MidiClientName(), "KORU");
  SetMidiClientName("stage-left");
  EXPECT_EQ(MidiClientName(), "stage-left");
  SetMidiClientName("");
  EXPECT_EQ(MidiClientName(), "KORU");
}

TEST_F(ClientNameTest, JackClientTakesTheSetName) {
  const std::string name = UniqueClientName("koru-named");
  SetMidiClientName(name);
  std::string error;
  auto jack = CJackMidiSystem::Create(error);
  ASSERT_TRUE(jack) << error;
  EXPECT_EQ(jack->ClientName(), name);
}

TEST_F(ClientNameTest, AlsaClientTakesTheSetName) {
  std::string reason;
  if (!CAlsaPeer::SequencerPresent(reason)) GTEST_SKIP() << reason;
  const std::string name = UniqueClientName("koru-named");
  SetMidiClientName(name);
  std::string error;
  auto alsa = CAlsaMidiSystem::Create(error);
  ASSERT_TRUE(alsa) << error;
  // The name as another client of the sequencer sees it.
  snd_seq_t* probe = nullptr;
  ASSERT_GE(snd_seq_open(&probe, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK), 0);
  snd_seq_client_info_t* info = nullptr;
  snd_seq_client_info_alloca(&info);
  ASSERT_GE(snd_seq_get_any_client_info(probe, alsa->ClientId(), info), 0);
  EXPECT_EQ(std::string(snd_seq_client_info_get_name(info)), name);
  snd_seq_close(probe);
}

}  // namespace
