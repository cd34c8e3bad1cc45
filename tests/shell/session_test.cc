// SPDX-License-Identifier: GPL-3.0-or-later
// KORU's side of a session, with a session manager of the test's own:
// joining (or why not), the session's folder and places, the user's
// profile taken into a new session, reports sent only when they change,
// a stranger's requests counted where the owner sees them, and the
// headless run's open and save in the session.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <string>

#include "fake_session_manager.h"
#include "headless_app.h"
#include "koru_doc.h"
#include "loopback_fixture.h"
#include "midi_engine.h"
#include "nsm_client.h"
#include "patchbank.h"
#include "patchbank_file.h"
#include "playlist.h"
#include "private_profile.h"
#include "recent_files.h"
#include "session.h"
#include "setlist_doc.h"

namespace {

using Args = std::vector<std::string>;

// Runs the event loop until at least 'count' messages for this path have arrived; false after 30
// seconds. Callers can index the list only once this holds.
bool WaitFor(const CFakeSessionManager& manager, const std::string& path, size_t count = 1) {
  return QTest::qWaitFor([&] { return manager.Received(path).size() >= count; }, 30000);
}

// The same wait for the client's answers to a request of the manager's, which are kept apart from
// the messages it sends unasked.
bool WaitForReplies(const CFakeSessionManager& manager, const std::string& request, size_t count = 1) {
  return QTest::qWaitFor([&] { return manager.RepliesTo(request).size() >= count; }, 30000);
}

// A file that cannot be opened reads as empty, so a comparison with expected text fails.
QByteArray Contents(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// The headless run's start options that place its patchbank and koru.cfg
// where the session keeps them.
CHeadlessApp::Options SessionOptions(const CSession& session) {
  // The session's setlist is not set here; the test that needs it adds its path itself.
  CHeadlessApp::Options options;
  options.sessionBank = session.BankPath();
  options.configPath = session.ConfigPath();
  return options;
}

}  // namespace

// Each test sets up its own manager and temporary folder and hands the manager's address to
// JoinSession, so the tests share no session. The manager's answer is chosen before the join,
// because the join's result already depends on it.
class SessionShellTest : public QObject {
  Q_OBJECT

 private slots:
  void JoinsAndMakesTheSessionsFolder();
  void WhyKoruRunsOutsideTheSession();
  void AFolderThatCannotBeMadeEndsTheJoin();
  void ANewSessionStartsFromTheUsersProfile();
  void ReportsAreSentOnlyWhenTheyChange();
  void AStrangersSaveIsCountedAndNotRequested();
  void TheHeadlessRunOpensAndSavesInTheSession();
  void ASessionsSaveFailsWhenTheRecentFilesCannotBeSaved();
  void TheHeadlessRunKeepsItsSetlistInTheSession();
};

void SessionShellTest::JoinsAndMakesTheSessionsFolder() {
  QTemporaryDir sessions;
  // None of the folders below the temporary one exist yet, so the join has to make the parents as
  // well.
  const std::string path = sessions.filePath("songs/evening/KORU.nQ").toStdString();
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(path, "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  // The first argument says whether there is a window. The enum values are cast to int so that a
  // failed comparison can print them.
  QCOMPARE(int(session.JoinSession(false, "koru", note, manager.Url())), int(CSession::Join::kJoined));
  QVERIFY(note.empty());
  QVERIFY(session.Active());
  QVERIFY(QFileInfo(QString::fromStdString(path)).isDir());
  QCOMPARE(session.BankPath(), path + "/KORU.PBK");
  QCOMPARE(session.ConfigPath(), path + "/koru.cfg");
  QCOMPARE(session.ProfilePath(), path + "/KORU.INI");
  QCOMPARE(session.ClientId(), std::string("KORU.nQ"));
  // Without a window there is nothing to show or hide.
  QCOMPARE(manager.Received("/nsm/server/announce")[0].arguments[1], std::string(":dirty:message:"));
}

// Both a refusal by the manager and an unusable address give kNotJoined with a note for the user,
// and the session stays inactive.
void SessionShellTest::WhyKoruRunsOutsideTheSession() {
  {
    CFakeSessionManager manager;
    manager.RefuseAnnounce(kNsmErrGeneral, "no more clients");
    CSession session;
    std::string note;
    QCOMPARE(int(session.JoinSession(true, "koru", note, manager.Url())), int(CSession::Join::kNotJoined));
    // The manager's own words, "no more clients", are carried into the note.
    QCOMPARE(note, std::string(
                       "the session manager refused KORU: no more clients; KORU runs outside the session."));
    QVERIFY(!session.Active());
  }
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(true, "koru", note, "nonsense")), int(CSession::Join::kNotJoined));
  // The note repeats the address under the variable's name, so the user can see which setting was
  // wrong.
  QVERIFY(note.find("NSM_URL=nonsense") != std::string::npos);
  QVERIFY(!session.Active());
}

void SessionShellTest::AFolderThatCannotBeMadeEndsTheJoin() {
  QTemporaryDir sessions;
  // A plain file named "file" stands where the path needs a folder, so file/KORU.nQ cannot be
  // created.
  QFile blocker(sessions.filePath("file"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(sessions.filePath("file/KORU.nQ").toStdString(), "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  // This is kFailed and not kNotJoined: the manager had taken KORU in and asked it to open, so the
  // failure also has to be answered.
  QCOMPARE(int(session.JoinSession(true, "koru", note, manager.Url())), int(CSession::Join::kFailed));
  QVERIFY(!session.Active());
  // The answer must have arrived before the next line takes element 0 of the list.
  QVERIFY(WaitForReplies(manager, "/nsm/client/open"));
  const auto reply = manager.RepliesTo("/nsm/client/open")[0];
  QCOMPARE(reply.path, std::string("/error"));
  // The error code is the second argument, after the path of the request it answers; it is
  // compared as text.
  QCOMPARE(reply.arguments[1], std::to_string(kNsmErrCreateFailed));
}

void SessionShellTest::ANewSessionStartsFromTheUsersProfile() {
  QTemporaryDir folder;
  const QString user = folder.filePath("user.ini");
  QFile file(user);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("[Opend Ports]\nIn_0=Keys\n");
  file.close();
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(folder.filePath("KORU.nQ").toStdString(), "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(true, "koru", note, manager.Url())), int(CSession::Join::kJoined));
  const QString own = QString::fromStdString(session.ProfilePath());
  // The session has no profile yet, so this first call copies the user's.
  session.TakeUserProfile(user.toStdString());
  QCOMPARE(Contents(own), QByteArray("[Opend Ports]\nIn_0=Keys\n"));
  // The session's own profile is never replaced.
  QVERIFY(file.open(QIODevice::WriteOnly));
  // Opening for writing has emptied the file, so the user's profile now names only Other; a second
  // copy would show in the session's profile.
  file.write("[Opend Ports]\nIn_0=Other\n");
  file.close();
  session.TakeUserProfile(user.toStdString());
  QCOMPARE(Contents(own), QByteArray("[Opend Ports]\nIn_0=Keys\n"));
  // The user's profile is copied, not moved: it is still in its place.
  QVERIFY(QFile::exists(user));
}

void SessionShellTest::ReportsAreSentOnlyWhenTheyChange() {
  QTemporaryDir folder;
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(folder.filePath("KORU.nQ").toStdString(), "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(true, "koru", note, manager.Url())), int(CSession::Join::kJoined));
  session.Attach();
  // Five calls give three reports: clean, dirty, clean. The first false is sent although nothing
  // changed, since nothing had been reported before it.
  for (bool dirty : {false, false, true, true, false}) session.SetDirty(dirty);
  // Three calls give two reports, shown and then hidden.
  for (bool shown : {true, true, false}) session.SetWindowShown(shown);
  // The hidden report is the last one sent, so the test waits for it before it takes the list of
  // all messages.
  QVERIFY(WaitFor(manager, "/nsm/client/gui_is_hidden"));
  Args paths;
  for (const auto& message : manager.Received()) paths.push_back(message.path);
  // The announcement, three dirty-state reports and two window reports make six. The exact list
  // also fixes their order and shows that no repeat was sent.
  QCOMPARE(paths, (Args{"/nsm/server/announce", "/nsm/client/is_clean", "/nsm/client/is_dirty",
                        "/nsm/client/is_clean", "/nsm/client/gui_is_shown", "/nsm/client/gui_is_hidden"}));
  // Requests through the event loop reach the signals.
  int saves = 0;
  QObject::connect(&session, &CSession::SaveRequested, [&] { ++saves; });
  manager.SendSave();
  QTRY_COMPARE(saves, 1);
}

void SessionShellTest::AStrangersSaveIsCountedAndNotRequested() {
  QTemporaryDir folder;
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(folder.filePath("KORU.nQ").toStdString(), "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(false, "koru", note, manager.Url())), int(CSession::Join::kJoined));
  session.Attach();
  int saves = 0;
  QObject::connect(&session, &CSession::SaveRequested, [&] { ++saves; });
  CFakeSessionManager stranger;
  stranger.Impersonate(manager);
  stranger.SendSave();
  // Waiting for the count proves that the stranger's save has arrived; without that, zero saves
  // could just mean it was still on its way.
  QTRY_COMPARE_WITH_TIMEOUT(session.Strangers(), uint64_t(1), 30000);
  QCOMPARE(saves, 0);
  manager.SendSave();
  QTRY_COMPARE(saves, 1);
  // The manager's own save raises neither count, and the stranger's was not put among the ignored
  // messages.
  QCOMPARE(session.Strangers(), uint64_t(1));
  QCOMPARE(session.Ignored(), uint64_t(0));
}

void SessionShellTest::TheHeadlessRunOpensAndSavesInTheSession() {
  QTemporaryDir folder;
  CFakeSessionManager manager;
  manager.OpenOnAnnounce(folder.filePath("KORU.nQ").toStdString(), "KORU", "KORU.nQ");
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(false, "koru", note, manager.Url())), int(CSession::Join::kJoined));
  // No ports on either side: this test is about files only.
  const CLoopbackFixture loopback({}, {});
  std::FILE* stream = std::tmpfile();
  {
    // The app holds on to the engine, the profile and the console, so it is made last and goes
    // first. The inner block ends them all before the stream is closed.
    CPrivateProfile profile(session.ProfilePath());
    CMidiEngine engine(profile);
    CConsoleShell console(stream);
    CHeadlessApp koru(engine, profile, console);
    CHeadlessApp::Options options = SessionOptions(session);
    options.bank = folder.filePath("elsewhere.pbk").toStdString();  // not looked at in a session
    QVERIFY(koru.StartUp(options));
    QCOMPARE(int(koru.SessionBankError()), int(FileError::kNone));
    // The session is new: the missing patchbank is no error, and the start itself writes one at
    // full size, as the next check shows.
    QVERIFY(!koru.SessionBankExisted());
    QCOMPARE(QFileInfo(QString::fromStdString(session.BankPath())).size(), qint64(kPatchbankFileSize));
    QCOMPARE(QFileInfo(QString::fromStdString(session.ConfigPath())).size(), qint64(2070));
    QVERIFY(QFileInfo::exists(QString::fromStdString(session.ProfilePath())));
    QCOMPARE(koru.Document()->GetPathName(), session.BankPath());

    // The session's save writes the patchbank where the session keeps it.
    std::string message;
    g_patchbank[0]->filterOn[4] = 1;
    // The patch was changed directly in the global bank, which does not tell the document, so the
    // flag is set by hand.
    koru.Document()->SetModifiedFlag();
    QVERIFY(koru.SaveAll(message));
    QVERIFY(!koru.Document()->IsModified());
    PatchRecord first{};
    // The patchbank file begins with patch 1's record, so its first bytes are enough to find the
    // changed filter. The temporary byte array lives until the copy is done.
    std::memcpy(&first, Contents(QString::fromStdString(session.BankPath())).constData(), sizeof first);
    QCOMPARE(first.filterOn[4], 1);
  }
  std::fclose(stream);
}

// The session's save writes koru.cfg and the recent files; a list the
// profile cannot take (its path runs through a file) fails the save, with
// the list's message.
void SessionShellTest::ASessionsSaveFailsWhenTheRecentFilesCannotBeSaved() {
  QTemporaryDir folder;
  QFile blocker(folder.filePath("not-a-folder"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  CPrivateProfile unwritable(folder.filePath("not-a-folder/KORU.INI").toStdString());
  CRecentFileList recent;
  recent.Add(folder.filePath("live.pbk"));
  std::string message;
  // The path for koru.cfg is writable, so the recent-file list alone makes this save fail.
  QVERIFY(!SaveSessionSettings(folder.filePath("koru.cfg").toStdString(), recent, unwritable, message));
  QCOMPARE(message, RecentFilesNotSavedText(unwritable.Path()));
  CPrivateProfile writable(folder.filePath("KORU.INI").toStdString());
  message.clear();
  // The same list goes to a profile that can be written: the failed attempt must not have used up
  // what there was to save.
  QVERIFY(SaveSessionSettings(folder.filePath("koru.cfg").toStdString(), recent, writable, message));
  QCOMPARE(QString::fromStdString(writable.GetString(kRecentFileSection, "File1")),
           folder.filePath("live.pbk"));
}

// A session's save writes the setlist into its folder and the next start
// of the session plays it again, without a window.
void SessionShellTest::TheHeadlessRunKeepsItsSetlistInTheSession() {
  QTemporaryDir folder;
  const std::string clientPath = folder.filePath("KORU.nQ").toStdString();
  const CLoopbackFixture loopback({}, {});
  std::FILE* stream = std::tmpfile();
  Setlist saved;
  // Two starts share one client folder. Manager, session, engine and app are made anew each time,
  // so the setlist can pass from the first to the second only through the session's file, once the
  // globals are emptied.
  for (int start = 0; start < 2; ++start) {
    CFakeSessionManager manager;
    manager.OpenOnAnnounce(clientPath, "KORU", "KORU.nQ");
    CSession session;
    std::string note;
    QCOMPARE(int(session.JoinSession(false, "koru", note, manager.Url())), int(CSession::Join::kJoined));
    CPrivateProfile profile(session.ProfilePath());
    CMidiEngine engine(profile);
    CConsoleShell console(stream);
    CHeadlessApp koru(engine, profile, console);
    CHeadlessApp::Options options = SessionOptions(session);
    options.sessionSetlist = session.SetlistPath();
    QVERIFY(koru.StartUp(options));
    if (start == 0) {
      QCOMPARE(g_playlistCount, 0);
      SetPlaylist({2, 5, 8});
      // Song texts go by position in the playlist, not by patch: index 2 is the third entry, which
      // plays patch index 8.
      g_playlistSongs[2] = {"Encore", "If they ask."};
      std::string message;
      QVERIFY2(koru.SaveAll(message), message.c_str());
      // Reads the file back on its own, to show that the save reached the disk; the result is kept
      // for the second start.
      QVERIFY(ReadSetlist(session.SetlistPath(), saved).Ok());
      QCOMPARE(saved, CSetlistDoc::Current());
      // The playlist is global and outlives this round's app. Left filled, it would let the second
      // start pass without reading the file.
      EmptyPlaylist();
      g_playlistCount = 0;
    } else {
      QCOMPARE(CSetlistDoc::Current(), saved);
      // The document also has to know its path, not just the songs, for later saves to go to the
      // session's file.
      QCOMPARE(koru.SetlistDocument().Path(), session.SetlistPath());
    }
  }
  std::fclose(stream);
}

QTEST_GUILESS_MAIN(SessionShellTest)
#include "session_test.moc"
