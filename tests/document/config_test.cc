// SPDX-License-Identifier: GPL-3.0-or-later
// koru.cfg storage and the voice-name sets of the profile.
#include "config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "file_bytes.h"
#include "file_read.h"
#include "private_profile.h"
#include "temp_folder.h"

namespace {

// The functions under test work on global tables, so each test starts and ends with them cleared.
// The usual path is to write a profile, load the list titles and then the names, point an entry of
// g_voiceSetIndex at a set and ask GetVoiceName. Sets 0 and 1 are the two numberings, and list n
// of the profile becomes set n + 2.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearConfig();
    FreeVoiceNames();
  }
  void TearDown() override {
    ClearConfig();
    FreeVoiceNames();
    g_instrumentListCount = 0;
  }

  // A profile whose file holds 'text'.
  CPrivateProfile Profile(const std::string& text) {
    // Each call writes the same file again, so a later profile replaces the earlier one in the
    // test's folder.
    const std::string path = m_dir.File("KORU.INI");
    WriteBytes(path, {text.begin(), text.end()});
    return CPrivateProfile(path);
  }
  void Load(const std::string& profileText) {
    const CPrivateProfile profile = Profile(profileText);
    // The titles must be loaded first, as they name the sections from which LoadVoiceNames takes
    // the voices.
    LoadInstrumentLists(profile);
    ASSERT_TRUE(LoadVoiceNames(profile));
  }

  CTempFolder m_dir;
};

TEST_F(ConfigTest, NoInstrumentListGivesTheTwoNumberSets) {
  // In the third text entry 0 is empty, which ends the list before Brass is reached.
  for (const char* text : {"", "[Instrument List]\n", "[Instrument List]\n0=\n1=Brass\n"}) {
    Load(text);
    EXPECT_EQ(g_instrumentListCount, 0) << text;
    EXPECT_EQ(g_voiceSetTitles[0], "0 - 127");
    EXPECT_EQ(g_voiceSetTitles[1], "1 - 128");
    EXPECT_EQ(g_voiceSetTitles[2], "");
  }
}

TEST_F(ConfigTest, AGapEndsTheListAndLaterTitlesAreNeverRead) {
  Load("[Instrument List]\n0=Strings\n2=Brass\n[Strings]\n0=Violins\n[Brass]\n0=Horns\n");
  EXPECT_EQ(g_instrumentListCount, 1);
  EXPECT_EQ(g_voiceSetTitles[2], "Strings");
  EXPECT_EQ(g_voiceSetTitles[3], "");
  g_voiceSetIndex[0] = 2;
  // Title 2=Brass comes after the missing 1, so set 3 stays unloaded and its voice 0 falls back to
  // the number.
  g_voiceSetIndex[1] = 3;  // would be Brass, which is not loaded
  EXPECT_EQ(GetVoiceName(0, 0, 0), "Violins");
  EXPECT_EQ(GetVoiceName(0, 1, 0), "0");
}

TEST_F(ConfigTest, SixteenListsAtMost) {
  std::string text = "[Instrument List]\n";
  // Writes seventeen titles, 0 to 16, one more than is kept. The last one kept, "Set 15", lands at
  // index 17.
  for (int n = 0; n <= 16; ++n) text += std::to_string(n) + "=Set " + std::to_string(n) + "\n";
  text += "[Set 15]\n127=Last\n";
  Load(text);
  EXPECT_EQ(g_instrumentListCount, 16);
  EXPECT_EQ(g_voiceSetTitles[17], "Set 15");
  g_voiceSetIndex[ConfigEntry(15, 15)] = 17;
  EXPECT_EQ(GetVoiceName(127, 15, 15), "Last");
  EXPECT_EQ(GetVoiceName(126, 15, 15), "126");
  g_voiceSetIndex[ConfigEntry(15, 15)] = 19;  // names no set
  EXPECT_EQ(GetVoiceName(127, 15, 15), "127");
  // General MIDI keeps its place after the sixteenth list.
  const std::vector<int32_t> sets = VoiceSetsInListOrder();
  // Two numberings, General MIDI and sixteen lists make 19 sets, with "Set 15" on the last row,
  // 18.
  ASSERT_EQ(sets.size(), 19u);
  EXPECT_EQ(sets[2], kGeneralMidiSet);
  EXPECT_EQ(VoiceSetTitle(sets[18]), "Set 15");
}

// One lookup: the value stored for the port and channel, the voice counted from 0, and the text it
// must give.
struct NameCase {
  int32_t set;
  int voice;
  const char* expected;
};

TEST_F(ConfigTest, VoiceNamesByTheSetOfThePortAndChannel) {
  Load("[Instrument List]\n0=Piano\n[Piano]\n0=Grand\n4=Upright\n6=E-Piano\n");
  const NameCase cases[] = {
      {0, 0, "0"},
      {0, 127, "127"},
      {1, 0, "1"},
      {1, 127, "128"},
      {2, 0, "Grand"},
      {2, 4, "Upright"},
      {2, 5, "5"},
      {2, 6, "E-Piano"},
      {3, 4, "4"},
      {-1, 4, "4"},
      {-2147483647 - 1, 9, "9"},
      {2147483647, 9, "9"},
      // The built-in set, whatever the profile holds.
      {kGeneralMidiSet, 0, "Acoustic Grand Piano"},
      {kGeneralMidiSet, 33, "Electric Bass (finger)"},
      {kGeneralMidiSet, 48, "String Ensemble 1"},
      {kGeneralMidiSet, 127, "Gunshot"},
      {kGeneralMidiSet, 128, "128"},
      {kGeneralMidiSet + 1, 4, "4"},
  };
  // Voices without a name show their number as it is, and set 1 alone adds one, so 127 reads
  // "128". The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  for (const auto& c : cases) {
    // ConfigEntry takes the port first and the channel second, while GetVoiceName takes the voice,
    // the channel and then the port.
    g_voiceSetIndex[ConfigEntry(3, 9)] = c.set;
    EXPECT_EQ(GetVoiceName(c.voice, 9, 3), c.expected) << "set " << c.set << " voice " << c.voice;
  }
  // Other ports and channels keep their own set: General MIDI, the default.
  EXPECT_EQ(GetVoiceName(4, 9, 2), "Electric Piano 1");
}

TEST_F(ConfigTest, PortsAndChannelsOutOfRangeShowNumbers) {
  Load("[Instrument List]\n0=Piano\n[Piano]\n0=Grand\n");
  // With every entry on the Piano set, a bad port or channel wrongly mapped to some entry would
  // read "Grand" instead of "0".
  g_voiceSetIndex.fill(2);
  EXPECT_EQ(GetVoiceName(0, 0, 0), "Grand");
  for (const auto& [channel, port] : {std::pair{16, 0}, {0, 16}, {255, 255}, {-1, 0}, {0, -1}})
    EXPECT_EQ(GetVoiceName(0, channel, port), "0") << channel << " " << port;
  EXPECT_EQ(ConfigEntry(15, 15), 255);
  EXPECT_EQ(ConfigEntry(16, 0), -1);
}

TEST_F(ConfigTest, TheSetsAreListedNumbersFirstThenGeneralMidiThenTheUsersOwn) {
  Load("[Instrument List]\n0=Piano\n1=Strings\n[Strings]\n3=Cellos\n");
  const std::vector<int32_t> sets = VoiceSetsInListOrder();
  // General MIDI stands third in the list, yet the user's sets keep the indexes 2 and 3. Piano is
  // listed although the profile has no section for it.
  EXPECT_EQ(sets, (std::vector<int32_t>{0, 1, kGeneralMidiSet, 2, 3}));
  std::vector<std::string> titles;
  for (const int32_t set : sets) titles.push_back(VoiceSetTitle(set));
  EXPECT_EQ(titles, (std::vector<std::string>{"0 - 127", "1 - 128", "General MIDI", "Piano", "Strings"}));
  // A user's list keeps the index koru.cfg holds for it.
  g_voiceSetIndex[0] = 3;
  EXPECT_EQ(GetVoiceName(3, 0, 0), "Cellos");
}

TEST_F(ConfigTest, AVoiceListHas129EntriesOffFirst) {
  Load("[Instrument List]\n0=Piano\n[Piano]\n0=Grand\n");
  g_voiceSetIndex[ConfigEntry(1, 2)] = 2;
  // "OFF" takes item 0, so voice v is item v + 1, and item 128 is voice 127. That voice has no
  // name in Piano and reads "127"; under set 1 it reads "128".
  const auto items = FillVoiceCombo(2, 1);
  ASSERT_EQ(items.size(), 129u);
  EXPECT_EQ(items[0], "OFF");
  EXPECT_EQ(items[1], "Grand");
  EXPECT_EQ(items[128], "127");
  g_voiceSetIndex[ConfigEntry(1, 2)] = 1;
  const auto numbered = FillVoiceCombo(2, 1);
  EXPECT_EQ(numbered[1], "1");
  EXPECT_EQ(numbered[128], "128");
  // A channel and port out of range still give a list of full length.
  EXPECT_EQ(FillVoiceCombo(99, 99).size(), 129u);
}

TEST_F(ConfigTest, FreedNamesShowNumbers) {
  Load("[Instrument List]\n0=Piano\n[Piano]\n0=Grand\n");
  g_voiceSetIndex[0] = 2;
  // The entry still points at set 2, but with the names gone the lookup must fall back to the
  // number.
  FreeVoiceNames();
  EXPECT_EQ(GetVoiceName(0, 0, 0), "0");
}

TEST_F(ConfigTest, WriteThenReadRestoresAllThreeBlocks) {
  for (int i = 0; i < kConfigEntries; ++i) {
    // The values run from -100 to 155, so indexes that name no set must also come back from the
    // file unchanged.
    g_voiceSetIndex[i] = i - 100;
    g_panicWithNotes[i] = i % 7 == 0;
  }
  g_routes[0] = ControllerRoute{1, 1, 2, 3, 11};
  g_routes[1] = ControllerRoute{0, 0xFF, 0xFF, 255, 0xFF};
  const auto setIndex = g_voiceSetIndex;
  const auto panic = g_panicWithNotes;
  const std::string path = m_dir.File("koru.cfg");
  ASSERT_TRUE(WriteConfig(path));
  // Pins the size of the stored layout: a changed field width or table size would show here.
  EXPECT_EQ(ReadBytes(path).size(), 2070u);

  // Wipes the tables, so that what is compared below can only have come from the file.
  ClearConfig();
  ASSERT_TRUE(ReadConfig(Profile(""), path));
  EXPECT_EQ(g_voiceSetIndex, setIndex);
  EXPECT_EQ(g_panicWithNotes, panic);
  // The unary plus hands the macro a promoted copy, so a small field is compared and printed as a
  // number.
  EXPECT_EQ(+g_routes[0].controller, 11);
  EXPECT_EQ(+g_routes[0].outPort, 3u);
  EXPECT_EQ(+g_routes[1].inChannel, 0xFF);
  EXPECT_EQ(+g_routes[1].outPort, 255u);
}

TEST_F(ConfigTest, MissingOrShortFileKeepsTheDefaultsBeyondItsEnd) {
  // A missing koru.cfg is not an error: the read succeeds and the tables keep their defaults.
  ASSERT_TRUE(ReadConfig(Profile("[Instrument List]\n0=Piano\n"), m_dir.File("none.cfg")));
  decltype(g_voiceSetIndex) generalMidi;
  generalMidi.fill(kGeneralMidiSet);
  EXPECT_EQ(g_voiceSetIndex, generalMidi);
  EXPECT_EQ(+g_routes[0].on, 0u);
  EXPECT_EQ(g_instrumentListCount, 1);  // the voice names are read all the same

  // The 256 set indexes of four bytes each fill the first 1024 bytes, so four bytes of the panic
  // block remain. The second panic flag and the routes lie beyond the end and keep their defaults.
  std::vector<uint8_t> shortFile(1028, 0);
  shortFile[0] = 1;
  shortFile[1024] = 1;  // panic flag of port 1, channel 1
  WriteBytes(m_dir.File("koru.cfg"), shortFile);
  ASSERT_TRUE(ReadConfig(Profile(""), m_dir.File("koru.cfg")));
  EXPECT_EQ(g_voiceSetIndex[0], 1);
  EXPECT_EQ(g_panicWithNotes[0], 1);
  EXPECT_EQ(g_panicWithNotes[1], 0);
  EXPECT_EQ(+g_routes[1].controller, 0);
}

TEST_F(ConfigTest, AFailedWriteKeepsThePreviousFile) {
  const std::string path = m_dir.File("koru.cfg");
  g_voiceSetIndex[0] = 1;
  ASSERT_TRUE(WriteConfig(path));
  const auto before = ReadBytes(path);
  g_voiceSetIndex[0] = 2;
  // Makes the next write fail as if the disk were full. The fault must be set back to 0, or later
  // writes would fail as well.
  SetAtomicWriteFault(ENOSPC);
  EXPECT_FALSE(WriteConfig(path));
  SetAtomicWriteFault(0);
  EXPECT_EQ(ReadBytes(path), before);
  // The folder does not exist, so this write fails without an injected fault.
  EXPECT_FALSE(WriteConfig(m_dir.File("missing/koru.cfg")));
}

// A profile of many sections (a studio's worth of hand-kept lists besides
// the sixteen instrument lists) loads its 2048 names by looking at each line
// of the file a bounded number of times, not once per name: the loading
// time grows with the file, not with the file times the names.
TEST_F(ConfigTest, VoiceNamesOfAProfileOfManySectionsLoadInLinearTime) {
  std::string text = "[Instrument List]\n";
  for (int n = 0; n < kMaxInstrumentLists; ++n)
    text += std::to_string(n) + "=List " + std::to_string(n) + "\n";
  // Each section adds 21 lines, 63000 in all, placed between the titles and the lists, so a search
  // from the top for each name would pass them every time.
  for (int s = 0; s < 3000; ++s) {
    text += "[Other " + std::to_string(s) + "]\n";
    for (int k = 0; k < 20; ++k) text += std::to_string(k) + "=x\n";
  }
  for (int n = 0; n < kMaxInstrumentLists; ++n) {
    text += "[list " + std::to_string(n) + "]\n";  // titles match without regard to case
    for (int v = 0; v < kPrograms; ++v)
      text += std::to_string(v) + "=Voice " + std::to_string(n) + "." + std::to_string(v) + "\n";
  }
  const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
  const CPrivateProfile profile = Profile(text);
  // The counter keeps running, so the difference is taken, starting after the profile object is
  // built.
  const uint64_t before = ProfileLinesExamined();
  LoadInstrumentLists(profile);
  ASSERT_TRUE(LoadVoiceNames(profile));
  const uint64_t examined = ProfileLinesExamined() - before;
  // The file has 65081 lines, which allows 130162 looks; one pass for each of the 2048 names would
  // go far beyond that.
  EXPECT_LE(examined, 2 * lines) << "lines of a " << lines << "-line profile looked at";

  ASSERT_EQ(g_instrumentListCount, kMaxInstrumentLists);
  for (int n = 0; n < kMaxInstrumentLists; ++n) {
    // List n goes on port n, so each port must answer from its own list, checked at the first, a
    // middle and the last voice.
    g_voiceSetIndex[ConfigEntry(n, 0)] = 2 + n;
    for (const int v : {0, 77, 127})
      EXPECT_EQ(GetVoiceName(v, 0, n), "Voice " + std::to_string(n) + "." + std::to_string(v));
  }
}

}  // namespace
