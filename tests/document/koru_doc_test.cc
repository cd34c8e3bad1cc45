// SPDX-License-Identifier: GPL-3.0-or-later
// The document: construction and destruction in their orders, New, Open and
// Save with the refused and failed cases, and the four commands.
#include "koru_doc.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "config_file.h"
#include "doc_fixture.h"
#include "editor_state.h"
#include "file_read.h"
#include "patch_list.h"
#include "playlist.h"

namespace {

// Each route reads on, input channel, output channel, output port, controller: the first sends
// controller 74 from channel 2 to channel 3 on port 1. The two routes differ in nearly every
// field, so a swapped route or field shows up in the checks.
ConfigFile SampleConfig() {
  ConfigFile c{};
  c.voiceSetIndex[ConfigEntry(1, 3)] = 2;
  c.panicWithNotes[ConfigEntry(0, 5)] = 1;
  c.routes[0] = ControllerRoute{1, 2, 3, 1, 74};
  c.routes[1] = ControllerRoute{1, 4, 5, 0, 71};
  return c;
}

TEST_F(DocTest, ConstructionReadsTheConfigAndHandsBothRoutesToTheLiveTable) {
  WriteBytes(ConfigPath(), BytesOf(SampleConfig()));
  WriteProfile("[Instrument List]\n0=Drums\n[Drums]\n36=Kick\n");
  // A playlist entry left over from before, so that the -1 values checked below can only come from
  // the construction.
  g_playlist[0] = 5;
  g_playlistCount = 1;
  g_playlistPos = 0;
  MakeDoc();
  ASSERT_TRUE(m_doc->IsValid());
  // The whole log is compared, so the wait cursor has to be taken back and no message or dialog
  // may come between.
  EXPECT_EQ(m_shell.log, (std::vector<std::string>{"wait", "normal"}));
  EXPECT_STREQ(g_patchbank[0]->name, "1 Initial Patch");
  EXPECT_STREQ(g_patchbank[127]->name, "128 Initial Patch");
  EXPECT_EQ(g_voiceSetIndex[ConfigEntry(1, 3)], 2);
  // The arguments are voice, channel and port, the reverse order of ConfigEntry(1, 3). Set index 2
  // leads to the profile's entry 0, Drums, whose voice 36 is Kick.
  EXPECT_EQ(GetVoiceName(36, 3, 1), "Kick");

  const LivePatchTable* t = m_engine->LiveTable();
  using namespace LiveOffset;
  // The live table numbers its routes from 1 while g_routes and the config file count from 0, so
  // RouteField(1, ...) holds routes[0] and RouteField(2, ...) holds routes[1].
  EXPECT_EQ(LoadWord(t, RouteField(1, routeOn)), 1u);
  EXPECT_EQ(LoadByte(t, RouteField(1, routeInChannel)), 2);
  EXPECT_EQ(LoadByte(t, RouteField(1, routeOutChannel)), 3);
  EXPECT_EQ(LoadWord(t, RouteField(1, routeOutPort)), 1u);
  EXPECT_EQ(LoadByte(t, RouteField(1, routeController)), 74);
  EXPECT_EQ(LoadByte(t, RouteField(2, routeController)), 71);
  EXPECT_EQ(LoadByte(t, RouteField(2, routeInChannel)), 4);

  EXPECT_EQ(g_playlist[0], -1);
  EXPECT_EQ(g_playlistPos, -1);
  // The playlist is global and outlives the test, so the count set above is put back by hand.
  g_playlistCount = 0;
}

TEST_F(DocTest, WithoutKoruCfgEverySetIsGeneralMidiAndTheRoutesAreOff) {
  // The globals start with values that are not the defaults. Without this, a constructor that left
  // them alone could pass.
  g_voiceSetIndex.fill(7);
  g_panicWithNotes.fill(1);
  g_routes[0].on = 1;
  MakeDoc();
  decltype(g_voiceSetIndex) generalMidi;
  generalMidi.fill(kGeneralMidiSet);
  EXPECT_EQ(g_voiceSetIndex, generalMidi);
  EXPECT_EQ(g_panicWithNotes, decltype(g_panicWithNotes){});
  EXPECT_EQ(+g_routes[0].on, 0u);
  EXPECT_EQ(LoadWord(m_engine->LiveTable(), RouteField(1, LiveOffset::routeOn)), 0u);
  EXPECT_EQ(m_doc->GetTitle(), "KORU");
  EXPECT_EQ(m_doc->GetPathName(), "");
  EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DocTest, DestructionFreesTheRecordsThenWritesKoruCfg) {
  MakeDoc();
  g_routes[1] = ControllerRoute{1, 9, 8, 2, 20};  // as the router dialog leaves it
  g_panicWithNotes[ConfigEntry(2, 2)] = 1;
  // Destroyed here and not in TearDown, because the file is written during destruction and has to
  // be read back afterwards. The edits above went straight into the globals, which is where the
  // document takes the values from.
  m_doc.reset();
  EXPECT_EQ(g_patchbank[0], nullptr);
  ConfigFile written{};
  // The size is checked apart from the reading, so a change in the layout of ConfigFile is noticed
  // even if writer and reader still agree with each other.
  ASSERT_EQ(ReadBytes(ConfigPath()).size(), 2070u);
  ASSERT_TRUE(ReadConfigFile(ConfigPath(), written));
  EXPECT_EQ(+written.routes[1].controller, 20);
  EXPECT_EQ(+written.panicWithNotes[ConfigEntry(2, 2)], 1);
  EXPECT_TRUE(m_shell.messages.empty());
}

TEST_F(DocTest, KoruCfgThatCannotBeSavedAtExitSaysSoOnce) {
  // The folder "gone" does not exist. That does no harm at construction, where a missing koru.cfg
  // means defaults, so the single message expected below belongs to the write at destruction.
  MakeDoc(m_dir.File("gone/koru.cfg"));
  m_doc.reset();
  EXPECT_EQ(m_shell.messages, std::vector<std::string>{kConfigWriteFailedText});
}

TEST_F(DocTest, SaveThenOpenGivesBackEveryRecordByteForByte) {
  MakeDoc();
  const auto pattern = PatternBytes(kPatchbankFileSize, 9);
  SetRecords(pattern);
  m_doc->SetModifiedFlag();
  const std::string path = m_dir.File("LIVE.PBK");
  ASSERT_EQ(m_doc->OnSavePatchbank(path), FileError::kNone);
  // The file is the 128 records one after another with no header, so its bytes equal the pattern
  // itself.
  EXPECT_EQ(ReadBytes(path), pattern);
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetPathName(), path);
  EXPECT_EQ(m_doc->GetTitle(), "LIVE.PBK");
  EXPECT_EQ(m_doc->SaveQuestionText(), "Save changes to " + path + "?");

  ASSERT_TRUE(m_doc->OnNewPatchbank());
  // New must really have replaced the records, or the Open that follows would prove nothing. The
  // flag is set again for the same reason: Open has to clear it.
  EXPECT_NE(Records(), pattern);
  m_doc->SetModifiedFlag();
  ASSERT_EQ(m_doc->OnOpenPatchbank(path), FileError::kNone);
  EXPECT_EQ(Records(), pattern);
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetTitle(), "LIVE.PBK");
}

// The shell hears of each change of the flag once, whichever step made it;
// a failed save or open leaves the flag and says nothing.
TEST_F(DocTest, TheShellHearsEveryChangeOfTheModifiedFlagOnce) {
  MakeDoc();
  const std::string path = m_dir.File("LIVE.PBK");
  m_doc->SetModifiedFlag();
  m_doc->SetModifiedFlag();
  EXPECT_NE(m_doc->OnSavePatchbank(m_dir.File("missing-folder/x.pbk")), FileError::kNone);
  // Three calls so far but one entry: the second SetModifiedFlag finds the flag already set, and
  // the failed save leaves it set.
  EXPECT_EQ(m_shell.modifiedChanges, std::vector<bool>{true});
  ASSERT_EQ(m_doc->OnSavePatchbank(path), FileError::kNone);
  ASSERT_EQ(m_doc->OnSavePatchbank(path), FileError::kNone);
  m_doc->SetModifiedFlag();
  ASSERT_TRUE(m_doc->OnNewPatchbank());
  m_doc->SetModifiedFlag();
  EXPECT_NE(m_doc->OnOpenPatchbank(m_dir.File("nothing.pbk")), FileError::kNone);
  ASSERT_EQ(m_doc->OnOpenPatchbank(path), FileError::kNone);
  // In order: the first edit sets the flag, the first good save clears it, the second save changes
  // nothing, an edit sets it, New clears it, an edit sets it, the failed open changes nothing and
  // the good open clears it. That makes six changes.
  EXPECT_EQ(m_shell.modifiedChanges, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(DocTest, OpenKeepsTheFullPathOfARelativeName) {
  MakeDoc();
  ASSERT_EQ(m_doc->OnSavePatchbank(m_dir.File("a.pbk")), FileError::kNone);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(m_dir.Path());
  const FileError error = m_doc->OnOpenPatchbank("a.pbk");
  // The current folder belongs to the whole process, so it is put back before the ASSERT, which
  // would leave the test early on a failure.
  std::filesystem::current_path(here);
  ASSERT_EQ(error, FileError::kNone);
  EXPECT_EQ(m_doc->GetPathName(), m_dir.File("a.pbk"));
}

TEST_F(DocTest, NewReinitialisesPatchesAndLeavesConfigAndPlaylistAlone) {
  MakeDoc();
  // Saving first gives the document a path and a title, so New has something to take away.
  ASSERT_EQ(m_doc->OnSavePatchbank(m_dir.File("x.pbk")), FileError::kNone);
  g_patchbank[4]->filterOn[2] = 1;
  std::strcpy(g_patchbank[4]->name, "Edited");
  m_doc->SetModifiedFlag();
  // From here on the edits are to state that belongs to koru.cfg or the playlist, not to the
  // patchbank. New must not touch them.
  g_voiceSetIndex[3] = 1;
  g_panicWithNotes[4] = 1;
  g_routes[0].controller = 5;
  g_playlist[0] = 9;
  ASSERT_TRUE(m_doc->OnNewPatchbank());
  EXPECT_STREQ(g_patchbank[4]->name, "5 Initial Patch");
  EXPECT_EQ(+g_patchbank[4]->filterOn[2], 0);
  EXPECT_EQ(m_doc->GetTitle(), "KORU");
  EXPECT_EQ(m_doc->GetPathName(), "");
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_doc->SaveQuestionText(), "Save changes to KORU?");
  EXPECT_EQ(m_doc->ProposedSaveName(), "KORU.PBK");
  EXPECT_EQ(g_voiceSetIndex[3], 1);
  EXPECT_EQ(g_panicWithNotes[4], 1);
  EXPECT_EQ(+g_routes[0].controller, 5);
  EXPECT_EQ(g_playlist[0], 9);
  // New leaves the playlist as it was, so the entry set above has to be cleared here for the tests
  // that follow.
  EmptyPlaylist();
}

// One file length and the error it must give. GoogleTest finds PrintTo through the argument's type
// and uses it to show the parameter in its output.
struct Refused {
  size_t size;
  FileError error;
  friend void PrintTo(const Refused& r, std::ostream* os) { *os << r.size << " bytes"; }
};

class DocRefusedOpen : public DocTest, public testing::WithParamInterface<Refused> {};

TEST_P(DocRefusedOpen, ChangesNeitherRecordsNorTitleNorFlag) {
  MakeDoc();
  const std::string current = m_dir.File("CURRENT.PBK");
  ASSERT_EQ(m_doc->OnSavePatchbank(current), FileError::kNone);
  // Edited after the save, so memory now differs from CURRENT.PBK. An Open that fell back to the
  // file on disk would be caught as well as one that took the bad bytes.
  g_patchbank[0]->transpose = 3;
  m_doc->SetModifiedFlag();
  const auto before = Records();
  const std::string bad = m_dir.File("BAD.PBK");
  WriteBytes(bad, PatternBytes(GetParam().size, 13));
  EXPECT_EQ(m_doc->OnOpenPatchbank(bad), GetParam().error);
  EXPECT_EQ(Records(), before);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetPathName(), current);
  EXPECT_EQ(m_doc->GetTitle(), "CURRENT.PBK");
}

// 129024 is 128 times 1008 and is recognised as an older layout, with an error of its own. 174081
// does not divide by 128, so it cannot be a whole number of records. The last argument makes test
// names such as Bytes1000, since GoogleTest allows no spaces or punctuation there.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DocRefusedOpen,
    testing::Values(Refused{0, FileError::kWrongLength}, Refused{1000, FileError::kWrongLength},
                    Refused{129024, FileError::kOlderLayout}, Refused{174081, FileError::kWrongLength}),
    [](const testing::TestParamInfo<Refused>& info) { return "Bytes" + std::to_string(info.param.size); });

TEST_F(DocTest, AMissingFileIsNotFoundAndTheNewPatchbankStays) {
  MakeDoc();
  const auto before = Records();
  EXPECT_EQ(m_doc->OnOpenPatchbank(m_dir.File("KORU.PBK")), FileError::kNotFound);
  EXPECT_EQ(Records(), before);
  EXPECT_EQ(m_doc->GetTitle(), "KORU");
}

TEST_F(DocTest, AFailedSaveKeepsTheOldFileTheRecordsAndTheFlag) {
  MakeDoc();
  const std::string path = m_dir.File("LIVE.PBK");
  ASSERT_EQ(m_doc->OnSavePatchbank(path), FileError::kNone);
  const auto onDisk = ReadBytes(path);
  g_patchbank[7]->voice[0] = 12;
  m_doc->SetModifiedFlag();
  const auto edited = Records();

  // The fault stays in force until it is set to 0, so both saves below fail: one to a new name,
  // one over the existing file. It is lifted before any check runs.
  SetAtomicWriteFault(ENOSPC);
  const FileError error = m_doc->OnSavePatchbank(m_dir.File("OTHER.PBK"));
  const FileError again = m_doc->OnSavePatchbank(path);
  SetAtomicWriteFault(0);
  EXPECT_EQ(error, FileError::kDiskFull);
  EXPECT_EQ(again, FileError::kDiskFull);
  EXPECT_EQ(FileErrorText(again, path), "Destination disk drive is full.");
  EXPECT_EQ(ReadBytes(path), onDisk);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("OTHER.PBK")));
  EXPECT_EQ(Records(), edited);
  EXPECT_TRUE(m_doc->IsModified());
  // The failed save to OTHER.PBK must not have moved the document to that name, or the next plain
  // save would go to the wrong file.
  EXPECT_EQ(m_doc->GetPathName(), path);
}

TEST_F(DocTest, CopyPatchSetsTheFlagAndPostsOnlyWhenAPatchWasCopied) {
  MakeDoc();
  g_filterViewWnd = kViewWindow;
  // The fixture's default dialog leaves the count as it got it, which stands for a dialog closed
  // without copying.
  m_doc->OnCopyPatch();
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_TRUE(Posted().empty());

  m_shell.copyPatchDialog = [](int& copied) { copied = 1; };
  m_doc->OnCopyPatch();
  EXPECT_TRUE(m_doc->IsModified());
  const auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].window, kViewWindow);
  EXPECT_EQ(posted[0].id, 0x414u);
  EXPECT_EQ(posted[0].wParam, 0u);
  EXPECT_EQ(posted[0].lParam, 0);

  // The dialog still reports a copied patch here, so the missing post is due to the window handle
  // of 0 alone.
  g_filterViewWnd = 0;
  m_doc->OnCopyPatch();
  EXPECT_TRUE(Posted().empty());
}

TEST_F(DocTest, VoiceNamesWritesKoruCfgAndPostsOnlyAfterAChange) {
  MakeDoc();
  g_filterViewWnd = kViewWindow;
  m_doc->OnVoiceNames();
  // This also shows that construction does not create koru.cfg.
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
  EXPECT_TRUE(Posted().empty());

  // The dialog edits the global table itself and only reports that it did. Writing the table to
  // koru.cfg is left to the document.
  m_shell.voiceNamesDialog = [](int& changed) {
    g_voiceSetIndex[ConfigEntry(4, 1)] = 1;
    changed = 1;
  };
  m_doc->OnVoiceNames();
  ConfigFile written{};
  ASSERT_TRUE(ReadConfigFile(ConfigPath(), written));
  EXPECT_EQ(+written.voiceSetIndex[ConfigEntry(4, 1)], 1);
  const auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, 0x417u);
  // Voice sets are kept in koru.cfg and not in the patchbank, so changing them gives no reason to
  // ask about saving the patchbank.
  EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DocTest, AKoruCfgThatCannotBeSavedIsReportedOnceUntilASaveWorksAgain) {
  MakeDoc();
  m_shell.voiceNamesDialog = [](int& changed) { changed = 1; };
  SetAtomicWriteFault(EIO);
  m_doc->OnVoiceNames();
  m_doc->OnVoiceNames();
  EXPECT_EQ(m_shell.messages, std::vector<std::string>{kConfigWriteFailedText});
  SetAtomicWriteFault(0);
  // A write that works arms the message again. The failures before it gave one message between
  // them and the one after it gives the second.
  m_doc->OnVoiceNames();
  SetAtomicWriteFault(EIO);
  m_doc->OnVoiceNames();
  // TearDown destroys the document, which writes koru.cfg once more, so the fault must be gone by
  // then.
  SetAtomicWriteFault(0);
  EXPECT_EQ(m_shell.messages.size(), 2u);
}

TEST_F(DocTest, PanicWithOnlyPortOneOpenSendsOnItsSixteenChannelsOnly) {
  ASSERT_TRUE(m_engine->OpenOutPort(0, 0));
  MakeDoc();
  g_panicWithNotes[ConfigEntry(0, 5)] = 1;
  g_panicWithNotes[ConfigEntry(1, 0)] = 1;  // port 2 is not open
  // The expected messages come from the engine itself, one Panic call for each channel, with notes
  // on channel index 5 only. TakeSent empties the record each time, so none of these are counted
  // again after OnPanic.
  std::vector<CLoopbackMidiSystem::Sent> expected;
  for (int ch = 0; ch < 16; ++ch) {
    ASSERT_TRUE(m_engine->Panic(0, ch, ch == 5));
    for (const auto& s : m_loop->TakeSent()) expected.push_back(s);
  }
  m_doc->OnPanic();
  const auto sent = m_loop->TakeSent();
  ASSERT_EQ(sent.size(), expected.size());
  std::array<bool, 16> channels{};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].device, 0);
    EXPECT_EQ(sent[i].message, expected[i].message) << i;
    // The status byte is the lowest byte of the packed message and its low four bits are the
    // channel: 0xB5 gives index 5.
    channels[sent[i].message & 0x0F] = true;
  }
  EXPECT_EQ(channels, (std::array<bool, 16>{true, true, true, true, true, true, true, true, true, true, true,
                                            true, true, true, true, true}));
}

TEST_F(DocTest, PatchListGoesToTheChosenFileWithTheDocumentsPath) {
  MakeDoc();
  const std::string bank = m_dir.File("LIVE.PBK");
  ASSERT_EQ(m_doc->OnSavePatchbank(bank), FileError::kNone);
  // Set so that the check at the end can show that exporting a list does not count as saving the
  // patchbank.
  m_doc->SetModifiedFlag();
  m_shell.patchListPath = m_dir.File("KORU.txt");
  m_doc->OnCreatePatchList();
  const auto text = ReadBytes(m_dir.File("KORU.txt"));
  EXPECT_EQ(std::string(text.begin(), text.end()), FormatPatchList(bank, g_patchbank));
  EXPECT_NE(std::string(text.begin(), text.end()).find("Patchbank - " + bank + "\r\n"), std::string::npos);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_TRUE(m_shell.messages.empty());
}

TEST_F(DocTest, CancelledPatchListWritesNothing) {
  MakeDoc();
  const auto before = m_dir.Entries();
  // The shell's patchListPath is still empty, which is how a cancelled save dialog reports back.
  m_doc->OnCreatePatchList();
  EXPECT_EQ(m_shell.log.back(), "save dialog");
  EXPECT_EQ(m_dir.Entries(), before);
  EXPECT_TRUE(m_shell.messages.empty());
}

TEST_F(DocTest, APatchListThatCannotBeWrittenShowsTheExportMessage) {
  MakeDoc();
  m_shell.patchListPath = m_dir.File("no/folder/KORU.txt");
  m_doc->OnCreatePatchList();
  m_shell.patchListPath = m_dir.File("KORU.txt");
  // The second attempt has a folder that exists but a disk that is full. Both causes must lead to
  // the same text, and the failed write must leave no file behind.
  SetAtomicWriteFault(ENOSPC);
  m_doc->OnCreatePatchList();
  SetAtomicWriteFault(0);
  EXPECT_EQ(m_shell.messages, (std::vector<std::string>{"Error:\n can not create Patch List File !",
                                                        "Error:\n can not create Patch List File !"}));
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("KORU.txt")));
}

}  // namespace
