// SPDX-License-Identifier: GPL-3.0-or-later
// A saved setlist stepped through from the keyboard on the test run's
// private JACK server: a whole KORU in this process opens the setlist (as
// --setlist does), an outside client plays the increment and decrement
// controllers on the master channel, and every step makes the song's patch
// live (its program change reaches the synth) while the stage view's model
// and texts follow: the song's title and note, "2 / 3", the next song's
// title; beyond the end the walk wraps as the playlist always did.
#include <memory>
#include <string>
#include <vector>

#include <QtTest>

#include "app_fixture.h"
#include "jack_peer.h"
#include "playlist.h"
#include "setlist_file.h"
#include "stage_view.h"
#include "temp_folder.h"
#include "wait_for.h"

namespace {

constexpr uint32_t kIncrement = 96;
constexpr uint32_t kDecrement = 97;

// The songs' patches each play on a channel of their own with a voice of
// their own, so the program change the synth hears names the patch.
struct Song {
  const char* title;
  int patch;
  const char* note;
  uint32_t channel;
  uint8_t voice;
};
const std::vector<Song> kSongs{{"Opener", 3, "Count in four.\nSustain only.", 1, 40},
                               {"Ballad", 7, "", 2, 41},
                               {"Closer", 12, "Bow.", 3, 42}};

CKoruApp::Options WithSetlist(const std::string& path) {
  CKoruApp::Options options;
  options.setlist = QString::fromStdString(path);
  return options;
}

// A whole KORU on JACK, its playlist the setlist of a file (as --setlist
// gives it), played by an outside client with one keyboard output and one
// synth input.
class CJackSetlistKoru {
 public:
  explicit CJackSetlistKoru(const std::string& setlistPath) {
    m_ok = m_peer.Open() && (m_synth = m_peer.AddInput("synth")) >= 0 &&
           (m_keys = m_peer.AddOutput("keys")) >= 0 && m_peer.Activate();
    if (!m_ok) return;
    m_koru = std::make_unique<CLiveAppFixture>(
        "jack",
        "[Opend Ports]\nOut_0=" + m_peer.InputName(m_synth) + "\nIn_0=" + m_peer.OutputName(m_keys) +
            "\n[Settings]\nProg. Change Channel=0\nIncrement Control Change=" + std::to_string(kIncrement) +
            "\nDecrement Control Change=" + std::to_string(kDecrement) + "\n",
        WithSetlist(setlistPath));
    m_ok = m_koru->Ok() && m_koru->warnings.texts.empty() && m_koru->Engine().InHandle(0) != 0 &&
           CScriptedPrompts::messages.empty();
    if (!m_ok) return;
    for (const Song& song : kSongs) {
      PatchRecord& patch = *g_patchbank[size_t(song.patch)];
      patch.filterOn[0] = 1;
      patch.outChannel[0] = uint8_t(song.channel);
      patch.voice[0] = song.voice;
    }
    m_ok = m_peer.WaitForCycle(m_peer.Cycle() + 2);
  }
  ~CJackSetlistKoru() {
    m_koru.reset();
    m_peer.Close();
  }

  bool Ok() const { return m_ok; }
  CKoruApp& App() { return m_koru->App(); }

  // One controller from the keyboard; true once the song's patch is live
  // and its program change reached the synth.
  bool Step(uint32_t controller, const Song& song) {
    m_peer.ClearReceived(m_synth);
    m_peer.QueueShort(m_keys, 0, Msg(0xB0, controller, 127));
    const uint32_t programChange = Msg(0xC0 | song.channel, song.voice);
    return WaitFor([&] {
      DispatchWindowMessages();
      if (App().View()->LivePatchIndex() != song.patch) return false;
      for (const CJackPeer::Event& event : m_peer.Received(m_synth))
        if (event.Packed() == programChange) return true;
      return false;
    });
  }

 private:
  CJackPeer m_peer{UniqueClientName("ksj")};
  int m_synth = -1, m_keys = -1;
  std::unique_ptr<CLiveAppFixture> m_koru;
  bool m_ok = false;
};

}  // namespace

class SetlistJackTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    EmptyPlaylist();
    g_playlistCount = 0;
  }

  void TheKeyboardStepsThroughTheSavedSetlistAndTheStageFollows() {
    const CTempFolder gigs;
    const std::string path = gigs.Path() + "/friday.setlist";
    Setlist friday;
    for (const Song& song : kSongs) friday.songs.push_back({song.title, song.patch, song.note});
    QVERIFY(WriteSetlist(path, friday).Ok());

    CJackSetlistKoru koru(path);
    QVERIFY(koru.Ok());
    QCOMPARE(g_playlistCount, 3);
    const CStageView& stage = *koru.App().MainFrame()->StageView();
    QCOMPARE(stage.PlaylistText(), QString("- / 3"));
    QCOMPARE(stage.NextText(), QString("Opener \u25B6"));
    QCOMPARE(stage.SongTitleText(), QString());

    // Forwards through the end and round, then backwards round the start.
    struct Step {
      uint32_t controller;
      size_t song;
      const char* position;
      const char* next;
      const char* previous;
    };
    const std::vector<Step> steps{
        {kIncrement, 0, "1 / 3", "Ballad \u25B6", "\u25C0 Closer"},
        {kIncrement, 1, "2 / 3", "Closer \u25B6", "\u25C0 Opener"},
        {kIncrement, 2, "3 / 3", "Opener \u25B6", "\u25C0 Ballad"},
        {kIncrement, 0, "1 / 3", "Ballad \u25B6", "\u25C0 Closer"},  // wrapped forwards
        {kDecrement, 2, "3 / 3", "Opener \u25B6", "\u25C0 Ballad"},  // wrapped backwards
        {kDecrement, 1, "2 / 3", "Closer \u25B6", "\u25C0 Opener"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      const Song& song = kSongs[step.song];
      QVERIFY2(koru.Step(step.controller, song), qPrintable(QString("step %1").arg(i + 1)));
      // The model of the stage view...
      const StageState state = koru.App().Stage()->Gather();
      QCOMPARE(state.livePatch, song.patch);
      QCOMPARE(state.playlistPos, int(step.song));
      QCOMPARE(state.songTitle, QString(song.title));
      QCOMPARE(state.songNote, QString(song.note));
      // ...and what it shows, brought up to date by the step itself.
      QCOMPARE(stage.NumberText(), QString::number(song.patch + 1));
      QCOMPARE(stage.SongTitleText(), QString(song.title));
      QCOMPARE(stage.SongNoteText(), QString(song.note));
      QCOMPARE(stage.PlaylistText(), QString(step.position));
      QCOMPARE(stage.NextText(), QString(step.next));
      QCOMPARE(stage.PreviousText(), QString(step.previous));
    }
    // Stepping is no change of the setlist.
    QVERIFY(!koru.App().SetlistDocument().IsModified());
  }
};

QTEST_MAIN(SetlistJackTest)
#include "setlist_jack_test.moc"
