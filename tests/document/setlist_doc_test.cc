// SPDX-License-Identifier: GPL-3.0-or-later
// The open setlist around the playlist: opening makes a file the running
// order (and a bad file changes nothing), saving writes the running order,
// and the modified flag follows every change of entries, titles and notes,
// while a plain playlist of a KORU that never had a setlist counts as none.
#include "setlist_doc.h"

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "playlist.h"
#include "temp_folder.h"

namespace {

Setlist Gig() {
  Setlist gig;
  gig.songs = {{"Night Train", 11, "Count in four.\nSustain only."}, {"Ballad", 2, ""}, {"", 127, "Encore"}};
  return gig;
}

class SetlistDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyPlaylist();
    g_playlistCount = 0;
  }
  void TearDown() override {
    EmptyPlaylist();
    g_playlistCount = 0;
  }
  std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }
  CTempFolder m_folder;
};

TEST_F(SetlistDocTest, OpenMakesTheFileTheRunningOrder) {
  ASSERT_TRUE(WriteSetlist(Path("gig.setlist"), Gig()).Ok());
  g_playlistPos = 1;
  CSetlistDoc doc;
  ASSERT_TRUE(doc.Open(Path("gig.setlist")).Ok());
  EXPECT_EQ(g_playlistCount, 3);
  EXPECT_EQ(g_playlist[0], 11);
  EXPECT_EQ(g_playlist[1], 2);
  EXPECT_EQ(g_playlist[2], 127);
  EXPECT_EQ(g_playlist[3], -1);
  EXPECT_EQ(g_playlistPos, -1);  // the next step goes to the first song
  EXPECT_EQ(g_playlistSongs[0].title, "Night Train");
  EXPECT_EQ(g_playlistSongs[0].note, "Count in four.\nSustain only.");
  EXPECT_EQ(CSetlistDoc::Current(), Gig());
  EXPECT_EQ(doc.Path(), Path("gig.setlist"));
  EXPECT_EQ(doc.Title(), "gig.setlist");
  EXPECT_TRUE(doc.InUse());
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(SetlistDocTest, ABadFileChangesNothing) {
  CSetlistDoc doc;
  ASSERT_TRUE(WriteSetlist(Path("gig.setlist"), Gig()).Ok());
  ASSERT_TRUE(doc.Open(Path("gig.setlist")).Ok());
  const std::string bad = "KORU setlist 1\ntitle: A\npatch: 129\nend\n";
  WriteBytes(Path("bad.setlist"), std::vector<uint8_t>(bad.begin(), bad.end()));
  const SetlistError error = doc.Open(Path("bad.setlist"));
  EXPECT_FALSE(error.Ok());
  EXPECT_EQ(error.line, 3u);
  EXPECT_EQ(CSetlistDoc::Current(), Gig());
  EXPECT_EQ(doc.Path(), Path("gig.setlist"));
  EXPECT_FALSE(doc.Open(Path("missing.setlist")).Ok());
  EXPECT_EQ(CSetlistDoc::Current(), Gig());
}

TEST_F(SetlistDocTest, EveryChangeOfTheRunningOrderMarksItAndSavingClearsIt) {
  CSetlistDoc doc;
  ASSERT_TRUE(WriteSetlist(Path("gig.setlist"), Gig()).Ok());
  ASSERT_TRUE(doc.Open(Path("gig.setlist")).Ok());
  struct Change {
    const char* what;
    void (*make)();
  };
  const Change changes[] = {
      {"a title", [] { g_playlistSongs[1].title = "Slow Ballad"; }},
      {"a note", [] { g_playlistSongs[2].note = "Encore\nFast"; }},
      {"a patch", [] { g_playlist[0] = 12; }},
      {"the order", [] { std::swap(g_playlist[0], g_playlist[1]); }},
      {"a song more", [] { g_playlist[3] = 5, g_playlistCount = 4; }},
      {"a song less", [] { g_playlistCount = 2; }},
  };
  for (const Change& change : changes) {
    CSetlistDoc::Apply(Gig());
    ASSERT_FALSE(doc.IsModified()) << change.what;
    change.make();
    EXPECT_TRUE(doc.IsModified()) << change.what;
  }
  // A step is no change.
  CSetlistDoc::Apply(Gig());
  g_playlistPos = 2;
  EXPECT_FALSE(doc.IsModified());

  g_playlistSongs[0].title = "Night Train (long)";
  ASSERT_TRUE(doc.Save(Path("other.setlist")).Ok());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.Path(), Path("other.setlist"));
  Setlist written;
  ASSERT_TRUE(ReadSetlist(Path("other.setlist"), written).Ok());
  EXPECT_EQ(written, CSetlistDoc::Current());
}

TEST_F(SetlistDocTest, AFailedSaveKeepsTheFileAndTheMark) {
  CSetlistDoc doc;
  ASSERT_TRUE(WriteSetlist(Path("gig.setlist"), Gig()).Ok());
  ASSERT_TRUE(doc.Open(Path("gig.setlist")).Ok());
  g_playlistSongs[0].title = std::string(kSetlistTitleMax + 1, 'x');
  const SetlistError error = doc.Save(Path("gig.setlist"));
  EXPECT_FALSE(error.Ok());
  EXPECT_EQ(error.song, 1u);
  EXPECT_TRUE(doc.IsModified());
  Setlist kept;
  ASSERT_TRUE(ReadSetlist(Path("gig.setlist"), kept).Ok());
  EXPECT_EQ(kept, Gig());
  EXPECT_FALSE(doc.Save(Path("no/such/folder.setlist")).Ok());
  EXPECT_EQ(doc.Path(), Path("gig.setlist"));
}

TEST_F(SetlistDocTest, APlainPlaylistIsNoSetlistUntilASongHasText) {
  CSetlistDoc doc;
  SetPlaylist({0, 5, 9});
  EXPECT_FALSE(doc.InUse());
  EXPECT_FALSE(doc.IsModified());  // a KORU that never had a setlist asks nothing
  EXPECT_EQ(doc.Title(), kUntitledSetlist);
  g_playlistSongs[1].note = "capo 2";
  EXPECT_TRUE(doc.IsModified());  // but a note is not lost silently
  doc.New();
  EXPECT_EQ(g_playlistCount, 0);
  EXPECT_EQ(g_playlistSongs[1].note, "");
  EXPECT_TRUE(doc.InUse());
  EXPECT_FALSE(doc.IsModified());
  SetPlaylist({3});
  EXPECT_TRUE(doc.IsModified());  // once there is a setlist every entry counts
  EXPECT_EQ(doc.SaveQuestionText(), "Save changes to the setlist Untitled?");
}

TEST_F(SetlistDocTest, EmptyEntriesAreNoSongs) {
  SetPlaylist({4, 200, 6});  // 200 is kept as an empty entry
  const Setlist current = CSetlistDoc::Current();
  ASSERT_EQ(current.songs.size(), 2u);
  EXPECT_EQ(current.songs[0].patchIndex, 4);
  EXPECT_EQ(current.songs[1].patchIndex, 6);
}

}  // namespace
