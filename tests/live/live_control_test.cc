// SPDX-License-Identifier: GPL-3.0-or-later
// Remote control without a window, as the headless run has it: played on a
// loopback keyboard, the callback's posts reach the live control, which
// selects patches, steps the playlist and sends panic; a view, where there is
// one, hears of each selection around the moment the patch goes live.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "captured_warnings.h"
#include "config.h"
#include "editor_state.h"
#include "koru_doc.h"
#include "live_control.h"
#include "live_patch_table.h"
#include "loopback_fixture.h"
#include "midi_engine.h"
#include "midi_input_handler.h"
#include "packed_message.h"
#include "patchbank.h"
#include "playlist.h"
#include "temp_profile.h"
#include "window_posts.h"

namespace {

// What a view is told, in order.
class CRecordingView final : public CLiveView {
 public:
  void BeforePatchLive(int patch) override { log.push_back("before " + std::to_string(patch)); }
  void AfterPatchLive() override { log.push_back("after " + std::to_string(g_currentPatch)); }
  void OnLearnNote(int note) override { log.push_back("learn " + std::to_string(note)); }
  void OnViewMessage(uint32_t id, uintptr_t wParam, intptr_t) override {
    log.push_back("message " + std::to_string(id) + " " + std::to_string(wParam));
  }
  std::vector<std::string> log;
};

// A keyboard on loopback input "Keys" and two sound modules, the ports
// opened from the profile as at start-up, the document's patchbank, and the
// live control as the window the callback posts to.
class LiveControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiscardWindowMessages();
    m_engine = std::make_unique<CMidiEngine>(m_profile.Profile());
    m_doc = std::make_unique<CKoruDoc>(*m_engine, m_profile.Profile(), nullptr,
                                       m_profile.Folder().File("koru.cfg"));
    ASSERT_TRUE(m_doc->IsValid());
    m_control = std::make_unique<CLiveControl>(*m_engine, &m_view);
    m_engine->OpenPortsAtStartup(0, m_warnings);
    m_control->TakeNotifications();
    ASSERT_TRUE(m_warnings.texts.empty());
    EmptyPlaylist();
    g_playlistCount = 0;
  }

  void TearDown() override {
    m_control.reset();
    m_doc.reset();
    m_engine.reset();
  }

  // A message played on the keyboard, and the posts it made handled.
  void Play(uint32_t message) {
    m_loopback.Midi().Inject(0, message);
    DispatchWindowMessages();
  }
  // What reached one output since the last call (the others' are dropped).
  std::vector<uint32_t> Sent(int device) { return SentPerDevice()[size_t(device)]; }
  std::array<std::vector<uint32_t>, 2> SentPerDevice() {
    std::array<std::vector<uint32_t>, 2> messages;
    for (const auto& sent : m_loopback.Midi().TakeSent())
      if (sent.device == 0 || sent.device == 1) messages[size_t(sent.device)].push_back(sent.message);
    return messages;
  }
  // Patch p: filter 1 on channel 'channel' of Synth A with voice 'voice';
  // its pan stays the initial 63.
  static void MakeLayer(int p, uint8_t channel, uint8_t voice) {
    PatchRecord& patch = *g_patchbank[size_t(p)];
    patch.filterOn[0] = 1;
    patch.outChannel[0] = channel;
    patch.voice[0] = voice;
  }

  CLoopbackFixture m_loopback{{"Keys"}, {"Synth A", "Synth B"}};
  CTempProfile m_profile{"[Opend Ports]\nIn_0=Keys\nOut_0=Synth A\nOut_1=Synth B\n"};
  std::unique_ptr<CMidiEngine> m_engine;
  std::unique_ptr<CKoruDoc> m_doc;
  CRecordingView m_view;
  CCapturedWarnings m_warnings;
  std::unique_ptr<CLiveControl> m_control;
};

TEST_F(LiveControlTest, TakesTheNotificationsOfTheCallbackAndTheDocument) {
  EXPECT_NE(m_control->Window(), 0u);
  EXPECT_EQ(g_filterViewWnd, m_control->Window());
  EXPECT_EQ(LoadWord(m_engine->LiveTable(), LiveOffset::notifyWindow), m_control->Window());
  m_control.reset();
  EXPECT_EQ(g_filterViewWnd, 0u) << "a control that is gone is no window to post to";
}

// Program change n on the master channel makes patch n + 1 live: its voice
// is sent and the next note plays through its filter.
TEST_F(LiveControlTest, ProgramChangeOnTheMasterChannelMakesThePatchLive) {
  struct Case {
    int program;
    uint8_t channel;
    uint8_t voice;
  };
  for (const Case& c : {Case{0, 1, 5}, Case{5, 3, 40}, Case{127, 15, 99}}) {
    SCOPED_TRACE(c.program);
    MakeLayer(c.program, c.channel, c.voice);
    m_view.log.clear();
    Sent(0);
    Play(Msg(0xC0, uint32_t(c.program)));
    EXPECT_EQ(g_currentPatch, c.program);
    EXPECT_EQ(Sent(0),
              (std::vector<uint32_t>{Msg(0xC0u + c.channel, c.voice), Msg(0xB0u + c.channel, 10, 63)}));
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"before " + std::to_string(c.program),
                                                    "after " + std::to_string(c.program)}));
    Play(Msg(0x90, 60, 100));
    EXPECT_EQ(Sent(0), std::vector<uint32_t>{Msg(0x90u + c.channel, 60, 100)});
  }
}

TEST_F(LiveControlTest, AProgramChangeOnAnotherChannelIsPlayedNotFollowed) {
  MakeLayer(0, 1, 5);
  m_control->SelectPatch(0);
  MakeLayer(7, 2, 9);
  Sent(0);
  Play(Msg(0xC4, 7));
  EXPECT_EQ(g_currentPatch, 0);
}

// The callback posts only data bytes; a post for no patch or no note is a
// fault, counted and otherwise ignored.
TEST_F(LiveControlTest, PostsOutsideTheDataBytesChangeNothingAndAreCounted) {
  m_control->SelectPatch(3);
  m_view.log.clear();
  for (uintptr_t value : {uintptr_t(128), uintptr_t(1000), ~uintptr_t(0)}) {
    ASSERT_TRUE(PostMessage(m_control->Window(), UM_PROGRAM_CHANGE, value, 0));
    ASSERT_TRUE(PostMessage(m_control->Window(), UM_LEARN_NOTE, value, 0));
  }
  DispatchWindowMessages();
  EXPECT_EQ(g_currentPatch, 3);
  EXPECT_TRUE(m_view.log.empty());
  EXPECT_EQ(m_control->Refused(), 6u);
}

// Playlist 10, 20, 30 (indexes 9, 19, 29): the increment controller steps
// forwards and round, the decrement controller backwards and round.
TEST_F(LiveControlTest, PlaylistControllersStepRoundTheList) {
  g_playlist[0] = 9;
  g_playlist[1] = 19;
  g_playlist[2] = 29;
  g_playlistCount = 3;
  g_playlistPos = -1;
  struct Step {
    uint32_t controller;
    int patch;
  };
  const std::vector<Step> steps{{96, 9}, {96, 19}, {96, 29}, {96, 9}, {96, 19}, {97, 9}, {97, 29}, {97, 19}};
  for (const Step& step : steps) {
    Play(Msg(0xB0, step.controller, 127));
    EXPECT_EQ(g_currentPatch, step.patch) << "after controller " << step.controller;
  }
}

TEST_F(LiveControlTest, ControllerValueZeroAndAnEmptyPlaylistStepNowhere) {
  m_control->SelectPatch(4);
  Play(Msg(0xB0, 96, 127));
  Play(Msg(0xB0, 97, 127));
  EXPECT_EQ(g_playlistPos, -1);
  g_playlist[0] = 9;
  g_playlistCount = 1;
  Play(Msg(0xB0, 96, 0));
  EXPECT_EQ(g_playlistPos, -1);
  EXPECT_EQ(g_currentPatch, 4);
}

TEST_F(LiveControlTest, AnEmptyEntryMovesThePositionButSelectsNothing) {
  g_playlist[0] = 9;
  g_playlist[1] = -1;
  g_playlistCount = 2;
  g_playlistPos = 0;
  m_control->SelectPatch(9);
  m_control->StepPlaylist(+1);
  DispatchWindowMessages();
  EXPECT_EQ(g_playlistPos, 1);
  EXPECT_EQ(g_currentPatch, 9);
  m_control->StepPlaylist(+1);
  DispatchWindowMessages();
  EXPECT_EQ(g_playlistPos, 0);
  EXPECT_EQ(g_currentPatch, 9);
}

// The panic controller: the controller itself goes through the live patch,
// then every channel of both open ports is reset and silenced.
TEST_F(LiveControlTest, PanicControllerSilencesEveryOpenPort) {
  MakeLayer(0, 1, kOff);
  m_control->SelectPatch(0);
  Sent(0);
  Play(Msg(0xB0, 123, 127));
  const auto sent = SentPerDevice();
  for (int device : {0, 1}) {
    SCOPED_TRACE(device);
    std::vector<uint32_t> expected;
    if (device == 0) expected.push_back(Msg(0xB1, 123, 127));
    for (uint32_t channel = 0; channel < 16; ++channel) {
      expected.push_back(Msg(0xB0 + channel, 121, 0));
      expected.push_back(Msg(0xB0 + channel, 123, 0));
    }
    EXPECT_EQ(sent[size_t(device)], expected);
  }
}

TEST_F(LiveControlTest, LearnedNotesAndOtherMessagesGoToTheView) {
  m_engine->SetLearnMode(true);
  Play(Msg(0x90, 64, 90));
  m_engine->SetLearnMode(false);
  ASSERT_TRUE(PostMessage(m_control->Window(), WM_PATCHLIST_CHANGED, 0, 0));
  ASSERT_TRUE(PostMessage(m_control->Window(), WM_VOICENAMES_CHANGED, 0, 0));
  DispatchWindowMessages();
  EXPECT_EQ(m_view.log,
            (std::vector<std::string>{"learn 64", "message " + std::to_string(WM_PATCHLIST_CHANGED) + " 0",
                                      "message " + std::to_string(WM_VOICENAMES_CHANGED) + " 0"}));
}

// Without a view the control does the same live work.
TEST_F(LiveControlTest, WithoutAViewAProgramChangeStillMakesThePatchLive) {
  m_control = std::make_unique<CLiveControl>(*m_engine);
  m_control->TakeNotifications();
  MakeLayer(2, 4, 12);
  Sent(0);
  Play(Msg(0xC0, 2));
  EXPECT_EQ(g_currentPatch, 2);
  EXPECT_EQ(Sent(0), (std::vector<uint32_t>{Msg(0xC4, 12), Msg(0xB4, 10, 63)}));
  ASSERT_TRUE(PostMessage(m_control->Window(), UM_LEARN_NOTE, 60, 0));
  ASSERT_TRUE(PostMessage(m_control->Window(), WM_PATCHLIST_CHANGED, 0, 0));
  EXPECT_EQ(DispatchWindowMessages(), 2u);
}

}  // namespace
