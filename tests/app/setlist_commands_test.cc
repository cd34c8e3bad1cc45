// SPDX-License-Identifier: GPL-3.0-or-later
// The setlist commands of the File menu in a whole KORU: a setlist opened
// becomes the playlist, saved and saved under a new name it keeps the
// titles and notes, a bad file is refused in a box that does not wait and
// changes nothing, the recent setlists follow, the title marks unsaved
// changes, the exit asks one question for the patchbank and the setlist,
// and the last setlist reopens at the next start beside the last bank. A
// KORU that never had a setlist asks nothing about its playlist.
#include <QAction>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "file_bytes.h"
#include "playlist.h"
#include "private_profile.h"
#include "recent_files.h"
#include "setlist_doc.h"
#include "temp_folder.h"

namespace {

// Three songs, each a title, a patch index and a note. The middle note is empty and the last index
// is 127, so a comparison with Gig() after a write and a read also covers a song without a note.
// The count checks of 3 below depend on this list.
Setlist Gig() {
  Setlist gig;
  gig.songs = {{"Night Train", 11, "Count in four."}, {"Ballad", 2, ""}, {"Encore", 127, "If they ask."}};
  return gig;
}

// Returns the path even if the write failed. QVERIFY expands to a bare return, which a function
// returning QString can't hold, so it sits in a lambda of its own: a failure is recorded there and
// only the lambda is left.
QString WriteGig(const CAppFixture& f, const QString& name, const Setlist& setlist = Gig()) {
  const QString path = f.Path(name);
  [&] { QVERIFY(WriteSetlist(path.toStdString(), setlist).Ok()); }();
  return path;
}

// QAction ignores trigger() while it is disabled, so a command that is switched off shows here
// only as an effect that did not happen.
void Trigger(CAppFixture& f, int id) { f.Frame().Action(id)->trigger(); }

}  // namespace

// The playlist (g_playlistSongs, g_playlistCount) and the scripted prompts are global and outlive
// a fixture. A test that starts KORU twice must therefore clear the playlist itself before it can
// tell what the second start loaded.
class SetlistCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void OpenMakesTheSetlistThePlaylistAndTheTitleNamesIt() {
    CAppFixture f;
    // windowTitle() returns Qt's [*] placeholder as written, whether or not the window is
    // modified. The setlist's own mark is a plain star after its file name, so only that one can
    // be read from the text.
    QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Koru  Master Keyboard Controller"));
    CScriptedPrompts::setlistOpenPath = WriteGig(f, "gig.setlist");
    Trigger(f, Cmd::kSetlistOpen);
    QCOMPARE(CSetlistDoc::Current(), Gig());
    QCOMPARE(g_playlistCount, 3);
    QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - gig.setlist - Koru  Master Keyboard Controller"));
    QCOMPARE(f.app->RecentSetlists().Paths(), QStringList{f.Path("gig.setlist")});
    QAction* recent = f.Frame().Action(Cmd::kRecentSetlist1);
    QVERIFY(recent->isVisible());
    QCOMPARE(recent->text(), "&5 " + f.Path("gig.setlist"));

    // A change shows in the title; saving clears it and writes the file.
    g_playlistSongs[1].note = "Brushes.";
    // The note was written straight into the global playlist, so the app has to be told before its
    // title can follow.
    f.app->SetlistChanged();
    QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - gig.setlist* - Koru  Master Keyboard Controller"));
    Trigger(f, Cmd::kSetlistSave);
    QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - gig.setlist - Koru  Master Keyboard Controller"));
    Setlist saved;
    QVERIFY(ReadSetlist(f.Path("gig.setlist").toStdString(), saved).Ok());
    QCOMPARE(saved.songs[1].note, std::string("Brushes."));
    QVERIFY(CScriptedPrompts::messages.empty());
  }

  void ABadSetlistIsRefusedInABoxThatDoesNotWaitAndChangesNothing() {
    CAppFixture f;
    CScriptedPrompts::setlistOpenPath = WriteGig(f, "gig.setlist");
    Trigger(f, Cmd::kSetlistOpen);
    const QString bad = f.Path("bad.setlist");
    const std::string text = "KORU setlist 1\ntitle: A\npatch: 5\ntempo: 120\nend\n";
    WriteBytes(bad.toStdString(), std::vector<uint8_t>(text.begin(), text.end()));
    CAppPrompts prompts{};
    // Any call of the waiting box fails the test; the notice below records its text instead.
    prompts.showMessage = [](QWidget*, const QString&) { QFAIL("a box that waits"); };
    prompts.showNotice = [](QWidget*, const QString& message) {
      CScriptedPrompts::messages.push_back(message);
    };
    SetAppPrompts(prompts);
    CScriptedPrompts::setlistOpenPath = bad;
    // The path goes directly to the framework, so no file dialog takes part in the refusal.
    f.app->SetlistFramework()->Open(bad);
    Setlist ignored;
    const SetlistError error = ReadSetlist(bad.toStdString(), ignored);
    QCOMPARE(CScriptedPrompts::messages,
             std::vector<QString>{QString::fromStdString(SetlistErrorText(error, bad.toStdString(), false))});
    QVERIFY(CScriptedPrompts::messages.front().contains("line 4"));
    QCOMPARE(CSetlistDoc::Current(), Gig());
    QCOMPARE(QString::fromStdString(f.app->SetlistDocument().Path()), f.Path("gig.setlist"));
    QCOMPARE(f.app->RecentSetlists().Paths(), QStringList{f.Path("gig.setlist")});
    // Puts the scripted prompts back in place of this test's own two.
    CScriptedPrompts::Install();
  }

  void ARecentSetlistThatCannotBeOpenedLeavesTheList() {
    CAppFixture f;
    QVERIFY(f.app->SetlistFramework()->Open(WriteGig(f, "a.setlist")));
    QVERIFY(f.app->SetlistFramework()->Open(WriteGig(f, "b.setlist")));
    QCOMPARE(f.app->RecentSetlists().Paths(), (QStringList{f.Path("b.setlist"), f.Path("a.setlist")}));
    QVERIFY(QFile::remove(f.Path("a.setlist")));
    // The newest file stands first, so b.setlist is entry 1 and the deleted a.setlist is entry 2,
    // one id further on.
    Trigger(f, Cmd::kRecentSetlist1 + 1);
    QCOMPARE(CScriptedPrompts::messages.size(), size_t(1));
    QCOMPARE(f.app->RecentSetlists().Paths(), QStringList{f.Path("b.setlist")});
    QVERIFY(!f.Frame().Action(Cmd::kRecentSetlist1 + 1)->isVisible());
  }

  void NewAndSaveAsAskAboutTheirOwnChangesOnly() {
    CAppFixture f;
    QVERIFY(f.app->SetlistFramework()->Open(WriteGig(f, "gig.setlist")));
    g_playlistSongs[0].title = "Night Train (long)";
    f.SwitchOn(0);  // the patchbank changed too: New Setlist asks only about the setlist
    CScriptedPrompts::answer = SaveAnswer::kCancel;
    Trigger(f, Cmd::kSetlistNew);
    // The title was changed without a call to SetlistChanged here, and New must still notice it.
    // The exact text also shows that the patchbank is left out of the question.
    QCOMPARE(CScriptedPrompts::questions,
             std::vector<QString>{"Save changes to the setlist " + f.Path("gig.setlist") + "?"});
    QCOMPARE(g_playlistCount, 3);  // cancelled
    CScriptedPrompts::answer = SaveAnswer::kNo;
    Trigger(f, Cmd::kSetlistNew);
    QCOMPARE(g_playlistCount, 0);
    // New leaves a setlist in use that has no file yet, hence "Untitled"; a KORU without a setlist
    // shows no such part in its title.
    QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Untitled - Koru  Master Keyboard Controller"));

    // Save of a setlist without a file asks for one.
    SetPlaylist({7});
    CScriptedPrompts::setlistSavePath = f.Path("new.setlist");
    Trigger(f, Cmd::kSetlistSave);
    QCOMPARE(CScriptedPrompts::proposedSetlistPaths, QStringList{"Untitled.setlist"});
    QCOMPARE(QString::fromStdString(f.app->SetlistDocument().Path()), f.Path("new.setlist"));
    Setlist saved;
    QVERIFY(ReadSetlist(f.Path("new.setlist").toStdString(), saved).Ok());
    QCOMPARE(saved.songs.size(), size_t(1));
    QCOMPARE(saved.songs[0].patchIndex, 7);
    // A failed save says so and keeps the mark.
    g_playlistSongs[0].title = std::string(kSetlistTitleMax + 1, 'x');
    // The title is one character over the limit, so the write must be refused. The message counts
    // songs from 1, so index 0 is "song 1", and no file may appear under the new name.
    CScriptedPrompts::setlistSavePath = f.Path("long.setlist");
    Trigger(f, Cmd::kSetlistSaveAs);
    QCOMPARE(CScriptedPrompts::messages.size(), size_t(1));
    QVERIFY(CScriptedPrompts::messages.front().contains("song 1"));
    QVERIFY(!QFile::exists(f.Path("long.setlist")));
    QVERIFY(f.app->SetlistDocument().IsModified());
  }

  // One question at exit for both; Yes saves both, Cancel keeps KORU.
  void TheExitAsksOnceForThePatchbankAndTheSetlist() {
    CAppFixture f;
    QVERIFY(f.app->SetlistFramework()->Open(WriteGig(f, "gig.setlist")));
    g_playlistSongs[2].title = "Encore!";
    f.SwitchOn(0);
    CScriptedPrompts::answer = SaveAnswer::kCancel;
    QVERIFY(!f.app->OnAppExit());
    QCOMPARE(CScriptedPrompts::questions,
             std::vector<QString>{"Save changes to KORU and to the setlist " + f.Path("gig.setlist") + "?"});
    CScriptedPrompts::answer = SaveAnswer::kYes;
    // The patchbank has no file yet and needs a name; the setlist is saved to the path it was
    // opened from.
    CScriptedPrompts::savePath = f.Path("live.pbk");
    QVERIFY(f.app->OnAppExit());
    // The total over both exits: one question cancelled, one answered with Yes.
    QCOMPARE(CScriptedPrompts::questions.size(), size_t(2));
    QVERIFY(QFile::exists(f.Path("live.pbk")));
    Setlist saved;
    QVERIFY(ReadSetlist(f.Path("gig.setlist").toStdString(), saved).Ok());
    QCOMPARE(saved.songs[2].title, std::string("Encore!"));
  }

  void TheExitAsksAboutASetlistAloneAndNothingForAPlainPlaylist() {
    {
      // The block ends this KORU before the next one is built.
      CAppFixture f;
      SetPlaylist({3, 4});  // a playlist as KORU always had it
      f.app->SetlistChanged();
      QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Koru  Master Keyboard Controller"));
      QVERIFY(f.app->OnAppExit());
      QVERIFY(CScriptedPrompts::questions.empty());
    }
    CAppFixture f;
    QVERIFY(f.app->SetlistFramework()->Open(WriteGig(f, "gig.setlist")));
    // Only the count drops and the song entries stay as they are; that alone must count as a
    // change.
    g_playlistCount = 2;  // a song less
    CScriptedPrompts::answer = SaveAnswer::kNo;
    QVERIFY(f.app->OnAppExit());
    QCOMPARE(CScriptedPrompts::questions,
             std::vector<QString>{"Save changes to the setlist " + f.Path("gig.setlist") + "?"});
    Setlist kept;
    QVERIFY(ReadSetlist(f.Path("gig.setlist").toStdString(), kept).Ok());
    // After No the file still holds all three songs.
    QCOMPARE(kept, Gig());
  }

  // Kept where the last bank is remembered, and opened again beside it.
  void TheLastSetlistReopensAtTheNextStart() {
    // The folder belongs to the test and not to a fixture, so the setlist file is there for both
    // starts.
    const CTempFolder gigs;
    const QString path = QString::fromStdString(gigs.Path() + "/gig.setlist");
    QVERIFY(WriteSetlist(path.toStdString(), Gig()).Ok());
    std::string profile;
    {
      CAppFixture f;
      QVERIFY(f.app->SetlistFramework()->Open(path));
      QVERIFY(f.app->Shutdown());
      profile = ReadText(f.iniPath.toStdString());
    }
    QVERIFY2(profile.find("[Recent File List]") != std::string::npos, profile.c_str());
    QVERIFY2(profile.find("Setlist1=" + path.toStdString()) != std::string::npos, profile.c_str());
    // Without this the first run's songs would still be in the globals, and the comparison below
    // could pass with nothing loaded.
    EmptyPlaylist();
    g_playlistCount = 0;
    CAppFixture::Setup setup;
    const std::string text =
        std::string(kTwoPortsProfile) + "[Recent File List]\nSetlist1=" + path.toStdString() + "\n";
    // The setup holds only a pointer into the text, so the string must stay alive and unchanged
    // until the fixture has been built.
    setup.profile = text.c_str();
    setup.openStartFile = true;
    CAppFixture again(setup);
    QCOMPARE(CSetlistDoc::Current(), Gig());
    QCOMPARE(QString::fromStdString(again.app->SetlistDocument().Path()), path);
    QVERIFY(!again.app->SetlistDocument().IsModified());
  }

  void ThePlaylistOfTheCommandLineOpensNoSetlist() {
    const CTempFolder gigs;
    const std::string path = gigs.Path() + "/gig.setlist";
    QVERIFY(WriteSetlist(path, Gig()).Ok());
    CAppFixture::Setup setup;
    const std::string text = std::string(kTwoPortsProfile) + "[Recent File List]\nSetlist1=" + path + "\n";
    setup.profile = text.c_str();
    setup.openStartFile = true;
    setup.playlist = {4, 5};
    CAppFixture f(setup);
    // Two songs and not Gig's three: the command line's playlist wins although the profile names a
    // setlist that exists and can be read.
    QCOMPARE(g_playlistCount, 2);
    QCOMPARE(g_playlist[0], 4);
    QVERIFY(!f.app->SetlistDocument().InUse());
  }
};

// The class is declared in this source file, so the moc output included below is needed for its
// slots to be found and linked.
QTEST_MAIN(SetlistCommandsTest)
#include "setlist_commands_test.moc"
