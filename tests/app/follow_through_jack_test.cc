// SPDX-License-Identifier: GPL-3.0-or-later
// Notes and pedals through a patch change, on the test run's private JACK
// server: an outside client plays chords and the sustain pedal into a whole
// KORU in this process, the patch changes from the keyboard (a program
// change on the master channel, or the playlist's increment controller) and
// the keys and the pedal are released under the new patch. With "Release
// Notes Where Played" on (also when the profile lacks the key), every release reaches exactly where its press
// went and nothing reaches anywhere else; with it off, the releases take the new patch's route, message for
// message.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QtTest>

#include "app_fixture.h"
#include "jack_peer.h"
#include "playlist.h"
#include "temp_profile.h"
#include "wait_for.h"

namespace {

// What a sound module hears of notes and pedals: the start messages of a
// patch (volume, pan) are left out.
bool IsNoteOrPedal(uint32_t message) {
  const uint32_t type = message & 0xF0;
  const uint32_t controller = message >> 8 & 0x7F;
  return type == 0x80 || type == 0x90 || type == 0xA0 ||
         (type == 0xB0 && (controller == 64 || controller == 66 || controller == 67));
}

// Patch 1 (A): a layer, filter 1 to synth A channel 1 an octave up, filter 2
// to synth B channel 3. Patch 2 (B): one zone to synth B channel 5.
void WritePatches() {
  for (int p = 0; p < 2; ++p) InitPatch(*g_patchbank[size_t(p)], p);
  PatchRecord& a = *g_patchbank[0];
  a.filterOn[0] = 1;
  a.noteShift[0] = 12;
  a.filterOn[1] = 1;
  a.outPort[1] = 1;
  a.outChannel[1] = 2;
  PatchRecord& b = *g_patchbank[1];
  b.filterOn[0] = 1;
  b.outPort[0] = 1;
  b.outChannel[0] = 4;
}

// What the profile says of "Release Notes Where Played".
enum class Setting { kOn, kOff, kAbsent };

// A whole KORU on JACK, played by an outside client with one keyboard output
// and two sound-module inputs.
class CJackKoru {
 public:
  explicit CJackKoru(Setting setting) {
    m_ok = m_peer.Open() && (m_synthA = m_peer.AddInput("a")) >= 0 &&
           (m_synthB = m_peer.AddInput("b")) >= 0 && (m_keys = m_peer.AddOutput("keys")) >= 0 &&
           m_peer.Activate();
    if (!m_ok) return;
    std::string text = "[Opend Ports]\nOut_0=" + m_peer.InputName(m_synthA) +
                       "\nOut_1=" + m_peer.InputName(m_synthB) + "\nIn_0=" + m_peer.OutputName(m_keys) + "\n";
    if (setting != Setting::kAbsent)
      text += std::string("[Settings]\nRelease Notes Where Played=") + (setting == Setting::kOn ? "1" : "0") +
              "\n";
    m_koru = std::make_unique<CLiveAppFixture>("jack", text);
    m_ok = m_koru->Ok() && m_koru->warnings.texts.empty() && m_koru->Engine().InHandle(0) != 0;
    if (!m_ok) return;
    WritePatches();
    App().View()->LoadPatchLive();
    // Connections made now carry data two cycles later.
    m_ok = m_peer.WaitForCycle(m_peer.Cycle() + 2);
  }
  ~CJackKoru() {
    m_koru.reset();
    m_peer.Close();
  }

  bool Ok() const { return m_ok; }
  CKoruApp& App() { return m_koru->App(); }
  CMidiEngine& Engine() { return m_koru->Engine(); }

  // Plays messages in one cycle, in order.
  void Play(const std::vector<uint32_t>& messages) {
    for (size_t i = 0; i < messages.size(); ++i) m_peer.QueueShort(m_keys, uint32_t(i), messages[i]);
  }
  // Waits until patch 'index' is live: the posts of the callback are handled
  // as the program's message loop handles them.
  bool WaitForLivePatch(int index) {
    return WaitFor([&] {
      DispatchWindowMessages();
      return App().View()->LivePatchIndex() == index;
    });
  }
  // Plays a marker note under patch B and waits until synth B heard it, so
  // everything played before it has been filtered; the notes and pedals each
  // synth heard, the marker left out.
  std::pair<std::vector<uint32_t>, std::vector<uint32_t>> Heard() {
    Play({Msg(0x90, 100, 1)});
    const uint32_t marker = Msg(0x94, 100, 1);
    WaitFor([&] {
      for (const CJackPeer::Event& e : m_peer.Received(m_synthB))
        if (e.Packed() == marker) return true;
      return false;
    });
    auto heard = [&](int port) {
      std::vector<uint32_t> messages;
      for (const CJackPeer::Event& e : m_peer.Received(port))
        if (IsNoteOrPedal(e.Packed()) && e.Packed() != marker) messages.push_back(e.Packed());
      return messages;
    };
    return {heard(m_synthA), heard(m_synthB)};
  }
  // Waits until the synths heard 'a' and 'b' messages in all.
  bool WaitForReceived(size_t a, size_t b) {
    return m_peer.WaitForReceived(m_synthA, a) && m_peer.WaitForReceived(m_synthB, b);
  }
  void ClearReceived() {
    m_peer.ClearReceived(m_synthA);
    m_peer.ClearReceived(m_synthB);
  }
  uint64_t Lost() const { return m_peer.LostReceives() + m_peer.LostSends(); }

 private:
  CJackPeer m_peer{UniqueClientName("kft")};
  int m_synthA = -1, m_synthB = -1, m_keys = -1;
  std::unique_ptr<CLiveAppFixture> m_koru;
  bool m_ok = false;
};

using Messages = std::vector<uint32_t>;

// The chord C4 E4 G4 as patch A sends it: an octave up on synth A channel 1,
// as played on synth B channel 3.
const Messages kChordOnA{Msg(0x90, 72, 100), Msg(0x90, 76, 90), Msg(0x90, 79, 80)};
const Messages kChordOnB{Msg(0x92, 60, 100), Msg(0x92, 64, 90), Msg(0x92, 67, 80)};

}  // namespace

class FollowThroughJackTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { EmptyPlaylist(); }

  void AChordIsReleasedWhereItWasPlayedAfterAProgramChange() {
    CJackKoru koru(Setting::kOn);
    QVERIFY(koru.Ok());
    QVERIFY(koru.Engine().ReleaseWherePlayed());  // read from the profile at the start
    koru.ClearReceived();
    koru.Play({Msg(0x90, 60, 100), Msg(0x90, 64, 90), Msg(0x90, 67, 80)});
    QVERIFY(koru.WaitForReceived(3, 3));
    koru.Play({Msg(0xC0, 1)});  // patch 2 from the keyboard
    QVERIFY(koru.WaitForLivePatch(1));
    // Released with a note-off, a note-off with velocity and a note-on of
    // velocity 0.
    koru.Play({Msg(0x80, 60, 0), Msg(0x80, 64, 40), Msg(0x90, 67, 0)});
    const auto [a, b] = koru.Heard();
    Messages expectedA = kChordOnA;
    expectedA.insert(expectedA.end(), {Msg(0x80, 72, 0), Msg(0x80, 76, 40), Msg(0x90, 79, 0)});
    Messages expectedB = kChordOnB;
    expectedB.insert(expectedB.end(), {Msg(0x82, 60, 0), Msg(0x82, 64, 40), Msg(0x92, 67, 0)});
    QCOMPARE(a, expectedA);
    QCOMPARE(b, expectedB);  // nothing on channel 5, the new patch's
    QCOMPARE(koru.Lost(), uint64_t(0));
  }

  // The stuck note on a patch change: a bass key held through a program
  // change with a profile that never heard of the setting. Its note-off
  // reaches the channel of its note-on, not the new patch's.
  void AHeldNoteIsReleasedWhereItWasPlayedWithAFreshProfile() {
    CJackKoru koru(Setting::kAbsent);
    QVERIFY(koru.Ok());
    QVERIFY(koru.Engine().ReleaseWherePlayed());
    koru.ClearReceived();
    koru.Play({Msg(0x90, 48, 100)});
    QVERIFY(koru.WaitForReceived(1, 1));
    koru.Play({Msg(0xC0, 1)});
    QVERIFY(koru.WaitForLivePatch(1));
    koru.Play({Msg(0x80, 48, 0)});
    const auto [a, b] = koru.Heard();
    QCOMPARE(a, (Messages{Msg(0x90, 60, 100), Msg(0x80, 60, 0)}));
    QCOMPARE(b, (Messages{Msg(0x92, 48, 100), Msg(0x82, 48, 0)}));  // channel 3, never 5
    QCOMPARE(koru.Lost(), uint64_t(0));
  }

  void AChordIsReleasedWhereItWasPlayedAfterAPlaylistStep() {
    CJackKoru koru(Setting::kOn);
    QVERIFY(koru.Ok());
    g_playlist[0] = 0;
    g_playlist[1] = 1;
    g_playlistCount = 2;
    g_playlistPos = 0;
    koru.ClearReceived();
    koru.Play({Msg(0x90, 60, 100), Msg(0x90, 64, 90), Msg(0x90, 67, 80)});
    QVERIFY(koru.WaitForReceived(3, 3));
    koru.Play({Msg(0xB0, 96, 127)});  // the increment controller
    QVERIFY(koru.WaitForLivePatch(1));
    koru.Play({Msg(0x80, 64, 0), Msg(0x80, 60, 0)});
    // A key pressed under the new patch follows the new patch.
    koru.Play({Msg(0x90, 62, 70)});
    koru.Play({Msg(0x80, 67, 0), Msg(0x80, 62, 0)});
    const auto [a, b] = koru.Heard();
    Messages expectedA = kChordOnA;
    expectedA.insert(expectedA.end(), {Msg(0x80, 76, 0), Msg(0x80, 72, 0), Msg(0x80, 79, 0)});
    Messages expectedB = kChordOnB;
    expectedB.insert(expectedB.end(), {Msg(0x82, 64, 0), Msg(0x82, 60, 0), Msg(0x94, 62, 70),
                                       Msg(0x82, 67, 0), Msg(0x84, 62, 0)});
    QCOMPARE(a, expectedA);
    QCOMPARE(b, expectedB);
    QCOMPARE(koru.Lost(), uint64_t(0));
  }

  void APedalHeldAcrossTheChangeIsReleasedOldAndNew() {
    CJackKoru koru(Setting::kOn);
    QVERIFY(koru.Ok());
    koru.ClearReceived();
    koru.Play({Msg(0xB0, 64, 127), Msg(0x90, 60, 100)});
    QVERIFY(koru.WaitForReceived(2, 2));
    koru.Play({Msg(0xC0, 1)});
    QVERIFY(koru.WaitForLivePatch(1));
    koru.Play({Msg(0x80, 60, 0)});
    koru.Play({Msg(0xB0, 64, 0)});
    const auto [a, b] = koru.Heard();
    QCOMPARE(a, (Messages{Msg(0xB0, 64, 127), Msg(0x90, 72, 100), Msg(0x80, 72, 0), Msg(0xB0, 64, 0)}));
    // Synth B: the press and the note on channel 3; the release on channel 5
    // (the live patch) and on channel 3 (where the press went), once each.
    QCOMPARE(b, (Messages{Msg(0xB2, 64, 127), Msg(0x92, 60, 100), Msg(0x82, 60, 0), Msg(0xB4, 64, 0),
                          Msg(0xB2, 64, 0)}));
  }

  void WithTheSettingOffTheNewPatchTakesTheReleases() {
    CJackKoru koru(Setting::kOff);
    QVERIFY(koru.Ok());
    QVERIFY(!koru.Engine().ReleaseWherePlayed());
    koru.ClearReceived();
    koru.Play({Msg(0xB0, 64, 127), Msg(0x90, 60, 100), Msg(0x90, 64, 90), Msg(0x90, 67, 80)});
    QVERIFY(koru.WaitForReceived(4, 4));
    koru.Play({Msg(0xC0, 1)});
    QVERIFY(koru.WaitForLivePatch(1));
    koru.Play({Msg(0x80, 60, 0), Msg(0x80, 64, 40), Msg(0x90, 67, 0), Msg(0xB0, 64, 0)});
    const auto [a, b] = koru.Heard();
    Messages expectedA{Msg(0xB0, 64, 127)};
    expectedA.insert(expectedA.end(), kChordOnA.begin(), kChordOnA.end());
    Messages expectedB{Msg(0xB2, 64, 127)};
    expectedB.insert(expectedB.end(), kChordOnB.begin(), kChordOnB.end());
    expectedB.insert(expectedB.end(),
                     {Msg(0x84, 60, 0), Msg(0x84, 64, 40), Msg(0x94, 67, 0), Msg(0xB4, 64, 0)});
    QCOMPARE(a, expectedA);
    QCOMPARE(b, expectedB);
  }

  void ThePanicReleasesWhatStillSoundsWherePlayed() {
    CJackKoru koru(Setting::kOn);
    QVERIFY(koru.Ok());
    koru.ClearReceived();
    koru.Play({Msg(0x90, 60, 100)});
    QVERIFY(koru.WaitForReceived(1, 1));
    koru.Play({Msg(0xC0, 1)});
    QVERIFY(koru.WaitForLivePatch(1));
    koru.ClearReceived();
    koru.App().View()->OnPanic();
    // The panic sequence per port and channel, then the held note's own
    // note-off where it went: synth A channel 1, synth B channel 3.
    const auto [a, b] = koru.Heard();
    QVERIFY(!a.empty() && !b.empty());
    QCOMPARE(a.back(), Msg(0x80, 72, 0));
    QCOMPARE(b.back(), Msg(0x82, 60, 0));
    // Released by the panic: the key's note-off now takes the live route.
    koru.ClearReceived();
    koru.Play({Msg(0x80, 60, 0)});
    const auto [a2, b2] = koru.Heard();
    QVERIFY(a2.empty());
    QCOMPARE(b2, Messages{Msg(0x84, 60, 0)});
  }
};

QTEST_MAIN(FollowThroughJackTest)
#include "follow_through_jack_test.moc"
