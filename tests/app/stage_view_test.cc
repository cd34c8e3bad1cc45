// SPDX-License-Identifier: GPL-3.0-or-later
// The stage view: it follows the patches the keyboard selects at once, shows
// the playlist around the position, marks a sound that is not the patch the
// editor shows, fills a 1024x600 screen with readable type, and while it is
// shown full screen every accelerator still works and Esc brings the editor
// back with the focus where it was.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "lost_messages_pane.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "playlist.h"
#include "stage_view.h"

// Drives the stage view at three depths: through a whole application in a fixture fed with MIDI
// messages and key presses, through GatherPlaylist alone, which turns the global playlist into a
// StageState, and through a bare CStageView that is handed a StageState made by hand. The checks
// read back the texts, lamps and fonts that result. The playlist lives in globals that outlast a
// fixture, so init empties it before each test. Tests that write those globals directly must call
// UpdateCommandUI or RefreshStage before they read the view's texts.
class StageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void FollowsAProgramChangeAtOnce();
  void FollowsThePlaylistStepsOfTheKeyboard();
  // QtTest pairs a slot ending in _data with the test of the same name and runs that test, init
  // included, once for each row, so the two names must stay in step.
  void ShowsThePlaylistNeighboursOfTheWalk_data();
  void ShowsThePlaylistNeighboursOfTheWalk();
  void MarksASoundThatIsNotThePatchShown_data();
  void MarksASoundThatIsNotThePatchShown();
  void SoloOfTheEditorIsMarked();
  void F11ShowsItFullScreenAndEscBringsTheEditorBack();
  void AcceleratorsKeepWorkingOnTheStage();
  void TheWindowIsRememberedAsItWasBeforeTheStage();
  void TypeFillsA1024By600Screen();
  void TheSongsTitleAndNoteComeFromTheSetlist();
  void ASongsTitleAndNoteAreReadableOnA1024By600Screen();
  void ShowsTheLostMessagesOfTheStatusBar();
  void LampsLightWhileMidiPassesAPort();
};

namespace {

// strncpy writes no terminator once the name reaches kPatchNameMax characters, and it leaves bytes
// beyond that count alone. Filling the whole array first keeps remains of an older name out of
// those bytes.
void Name(PatchRecord& patch, const char* name) {
  std::fill(std::begin(patch.name), std::end(patch.name), '\0');
  std::strncpy(patch.name, name, kPatchNameMax);
}

CStageView& Stage(CAppFixture& f) { return *f.Frame().StageView(); }

}  // namespace

void StageViewTest::init() {
  EmptyPlaylist();
  g_playlistCount = 0;
}

void StageViewTest::FollowsAProgramChangeAtOnce() {
  CAppFixture f;
  Name(f.Patch(5), "Warm Strings");
  Name(f.Patch(41), "Organ");
  // Program numbers count from 0 and the stage shows them from 1: program 5 picks the patch named
  // "Warm Strings" and reads "6".
  f.Play(Msg(0xC0, 5));  // master channel 1
  QCOMPARE(Stage(f).NumberText(), QString("6"));
  QCOMPARE(Stage(f).NameText(), QString("Warm Strings"));
  QCOMPARE(Stage(f).MarkText(), QString());
  f.Play(Msg(0xC0, 41));
  QCOMPARE(Stage(f).NumberText(), QString("42"));
  QCOMPARE(Stage(f).NameText(), QString("Organ"));
  // A program change on another channel selects nothing.
  f.Play(Msg(0xC3, 7));
  // 0xC3 is channel 4. Had program 7 been taken, the number would now be 8 instead of the 42 left
  // by the step before.
  QCOMPARE(Stage(f).NumberText(), QString("42"));
}

void StageViewTest::FollowsThePlaylistStepsOfTheKeyboard() {
  CAppFixture f;
  // The names carry the index from 0 while the entry texts put the number from 1 before it, so
  // index 9 reads "10 - Song 9".
  for (int p : {9, 19, 29}) Name(f.Patch(p), QByteArray("Song ").append(QByteArray::number(p)).constData());
  g_playlist[0] = 9;
  g_playlist[1] = 19;
  g_playlist[2] = 29;
  g_playlistCount = 3;
  // -1 stands before the first entry: no step has been made, the position reads "-" and entry 0 is
  // the next one.
  g_playlistPos = -1;
  // The playlist was written straight into the globals, so this call is what brings the stage up
  // to date before the first checks.
  f.app->UpdateCommandUI();
  QCOMPARE(Stage(f).PlaylistText(), QString("- / 3"));
  QCOMPARE(Stage(f).NextText(), QString("10 - Song 9 \u25B6"));

  // The step goes from -1 to entry 0, patch index 9. The entry before it wraps to the last one,
  // index 29, which reads "30 - Song 29".
  f.Play(Msg(0xB0, 96, 127));  // the increment controller
  QCOMPARE(Stage(f).NumberText(), QString("10"));
  QCOMPARE(Stage(f).PlaylistText(), QString("1 / 3"));
  QCOMPARE(Stage(f).PreviousText(), QString("\u25C0 30 - Song 29"));
  QCOMPARE(Stage(f).NextText(), QString("20 - Song 19 \u25B6"));
  f.Play(Msg(0xB0, 97, 127));  // decrement: round to the last entry
  QCOMPARE(Stage(f).NumberText(), QString("30"));
  QCOMPARE(Stage(f).PlaylistText(), QString("3 / 3"));
  QCOMPARE(Stage(f).NextText(), QString("10 - Song 9 \u25B6"));
}

void StageViewTest::ShowsThePlaylistNeighboursOfTheWalk_data() {
  QTest::addColumn<QList<int>>("entries");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("previous");
  QTest::addColumn<QString>("next");
  // Without a position the neighbours are still the two ends of the list: the last entry, patch 5,
  // as previous and the first, patch 3, as next.
  QTest::newRow("no step yet") << QList<int>{3, 4, 5} << -1 << "6 - P5"
                               << "4 - P3";
  QTest::newRow("middle") << QList<int>{3, 4, 5} << 1 << "4 - P3"
                          << "6 - P5";
  QTest::newRow("last wraps forward") << QList<int>{3, 4, 5} << 2 << "5 - P4"
                                      << "4 - P3";
  // With a single entry both directions wrap round to that entry, so it is its own neighbour on
  // either side.
  QTest::newRow("one entry") << QList<int>{7} << 0 << "8 - P7"
                             << "8 - P7";
  // An entry of -1 names no patch. The walk does not skip it in the text: next is empty rather
  // than "6 - P5", which here appears only as the previous entry, wrapped from 0 to 2.
  QTest::newRow("empty entry shows nothing") << QList<int>{3, -1, 5} << 0 << "6 - P5"
                                             << "";
}

void StageViewTest::ShowsThePlaylistNeighboursOfTheWalk() {
  QFETCH(QList<int>, entries);
  QFETCH(int, position);
  QFETCH(QString, previous);
  QFETCH(QString, next);
  CAppFixture f;
  // Indexes 0 to 7 cover the highest patch a row uses, the 7 of "one entry"; a row with a higher
  // one needs more names here.
  for (int p = 0; p < 8; ++p) Name(f.Patch(p), QByteArray("P").append(QByteArray::number(p)).constData());
  for (int i = 0; i < int(entries.size()); ++i) g_playlist[size_t(i)] = entries[i];
  g_playlistCount = int32_t(entries.size());
  g_playlistPos = position;
  // GatherPlaylist is called on its own, so this checks the neighbours without the arrows that the
  // view adds to its texts.
  StageState state;
  GatherPlaylist(state);
  QCOMPARE(state.previousEntry, previous);
  QCOMPARE(state.nextEntry, next);
  QCOMPARE(state.playlistPos, position);
}

void StageViewTest::MarksASoundThatIsNotThePatchShown_data() {
  QTest::addColumn<int>("live");
  QTest::addColumn<int>("shown");
  QTest::addColumn<int>("solo");
  QTest::addColumn<QString>("mark");
  QTest::newRow("the same patch") << 4 << 4 << -1 << "";
  QTest::newRow("another patch shown") << 4 << 9 << -1 << "EDITOR SHOWS 10 Shown";
  // The solo filter counts from 0 with -1 for none, so 2 is announced as filter 3. Live and shown
  // patch are equal here, yet the row expects a mark.
  QTest::newRow("solo") << 4 << 4 << 2 << "SOLO: ONLY FILTER 3 PLAYS";
  QTest::newRow("both") << 4 << 9 << 0 << "EDITOR SHOWS 10 Shown   |   SOLO: ONLY FILTER 1 PLAYS";
}

void StageViewTest::MarksASoundThatIsNotThePatchShown() {
  QFETCH(int, live);
  QFETCH(int, shown);
  QFETCH(int, solo);
  QFETCH(QString, mark);
  CStageView view;
  StageState state;
  state.livePatch = live;
  state.liveName = "Live";
  state.shownPatch = shown;
  state.shownName = "Shown";
  state.soloFilter = solo;
  view.Show(state);
  QCOMPARE(view.NumberText(), QString::number(live + 1));
  QCOMPARE(view.MarkText(), mark);
  // Differs must agree with the mark in each row, so it has to be true for a solo alone as well as
  // for another patch in the editor.
  QCOMPARE(state.Differs(), !mark.isEmpty());
}

void StageViewTest::SoloOfTheEditorIsMarked() {
  CAppFixture f;
  f.SwitchOn(0);
  f.SwitchOn(2);
  // Filter index 2 was switched on last and the solo falls on it, hence "FILTER 3". Triggering the
  // same action again ends the solo.
  f.Frame().Action(Cmd::kSolo)->trigger();
  QCOMPARE(Stage(f).MarkText(), QString("SOLO: ONLY FILTER 3 PLAYS"));
  f.Frame().Action(Cmd::kSolo)->trigger();
  QCOMPARE(Stage(f).MarkText(), QString());
}

void StageViewTest::F11ShowsItFullScreenAndEscBringsTheEditorBack() {
  CAppFixture f;
  f.Frame().show();
  // Qt reports a focus widget only while one of the application's windows is active, so the focus
  // checks below have to wait for that.
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.SwitchOn(0);  // the filter's fields take the focus only while it is on
  QWidget* lowNote = f.View().Control(Ctl::kLowNote);
  lowNote->setFocus();
  QCOMPARE(QApplication::focusWidget(), lowNote);

  QTest::keyClick(&f.Frame(), Qt::Key_F11);
  QVERIFY(f.Frame().InStageView());
  QVERIFY(f.Frame().isFullScreen());
  QVERIFY(f.Frame().Action(Cmd::kStageView)->isChecked());
  QVERIFY(Stage(f).isVisible());
  QVERIFY(!f.View().isVisible());
  QVERIFY(!f.Frame().menuBar()->isVisible());
  QVERIFY(!f.Frame().statusBar()->isVisible());
  QVERIFY(!f.Frame().ToolBar()->isVisible());
  // The stage view takes no focus of its own.
  QCOMPARE(Stage(f).focusPolicy(), Qt::NoFocus);
  QVERIFY(!Stage(f).isAncestorOf(QApplication::focusWidget()));

  QTest::keyClick(&f.Frame(), Qt::Key_Escape);
  QVERIFY(!f.Frame().InStageView());
  QVERIFY(!f.Frame().isFullScreen());
  QVERIFY(!f.Frame().Action(Cmd::kStageView)->isChecked());
  QVERIFY(f.View().isVisible());
  QVERIFY(f.Frame().menuBar()->isVisible());
  QVERIFY(f.Frame().statusBar()->isVisible());
  // Hiding the editor takes the focus from the field, so coming back must restore it to the very
  // same widget, not merely to some field of the editor.
  QCOMPARE(QApplication::focusWidget(), lowNote);

  // F11 both ways; a bar the user had hidden stays hidden.
  f.Frame().Action(Cmd::kViewToolbar)->trigger();
  // The toolbar was switched off just before. Leaving the stage has to bring back the bars as they
  // were found, so the status bar returns and the toolbar does not.
  QTest::keyClick(&f.Frame(), Qt::Key_F11);
  QVERIFY(f.Frame().InStageView());
  QTest::keyClick(&f.Frame(), Qt::Key_F11);
  QVERIFY(!f.Frame().InStageView());
  QVERIFY(!f.Frame().ToolBar()->isVisible());
  QVERIFY(f.Frame().statusBar()->isVisible());
  // Esc is the editor's again.
  QVERIFY(!f.Frame().Action(Cmd::kLeaveStageView)->isEnabled());
}

void StageViewTest::AcceleratorsKeepWorkingOnTheStage() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  g_playlist[0] = 11;
  g_playlist[1] = 22;
  g_playlistCount = 2;
  g_playlistPos = -1;
  f.Frame().SetStageView(true);
  // Empties the record of sent messages. The same call before the panic key matters more: it drops
  // what the patch change sent, so that the front of the next record is the panic's own first
  // message.
  f.Sent();
  // The step from -1 reaches entry 0, patch index 11, shown as 12. Posted messages must be
  // dispatched before the result can be read.
  QTest::keyClick(&f.Frame(), Qt::Key_Plus, Qt::AltModifier);
  DispatchWindowMessages();
  QCOMPARE(f.View().CurrentPatchIndex(), 11);
  QCOMPARE(Stage(f).NumberText(), QString("12"));
  f.Sent();
  QTest::keyClick(&f.Frame(), Qt::Key_F8);  // panic
  const std::vector<uint32_t> panic = f.Sent(0);
  QVERIFY(!panic.empty());
  // Controller 121 is Reset All Controllers in the MIDI standard, here on channel 1.
  QCOMPARE(panic.front(), Msg(0xB0, 121, 0));
  QVERIFY(f.Frame().InStageView());
}

void StageViewTest::TheWindowIsRememberedAsItWasBeforeTheStage() {
  CAppFixture f;
  f.Frame().show();
  f.Frame().SetStageView(true);
  QVERIFY(f.Frame().isFullScreen());
  // The frame really is full screen at this point, but Placement must report the state from
  // before, or a later start would take the stage's full screen for the window's own state.
  QCOMPARE(f.Frame().Placement().state, WindowState::Normal);
  f.Frame().SetStageView(false);
  f.Frame().showMaximized();
  f.Frame().SetStageView(true);
  QCOMPARE(f.Frame().Placement().state, WindowState::Maximized);
  f.Frame().SetStageView(false);
  QVERIFY(f.Frame().isMaximized());
  QVERIFY(!f.Frame().isFullScreen());
}

void StageViewTest::TypeFillsA1024By600Screen() {
  CStageView view;
  view.resize(1024, 600);
  StageState state;
  // Index 127 shows as 128, three digits, which tests the width the big number needs.
  state.livePatch = 127;
  state.liveName = "Grand Piano Layer With Strings";  // 30 characters, the longest name
  state.playlistCount = 12;
  state.playlistPos = 10;
  state.previousEntry = "127 - Brass Section Stabs Long";
  state.nextEntry = "12 - Electric Piano Tremolo!!";
  state.ports = {{"Keys", true, true}, {"Synth A", false, false}, {"Synth B", false, true}};
  view.Show(state);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  auto* number = view.findChild<QLabel*>("stageNumber");
  auto* name = view.findChild<QLabel*>("stageName");
  // findChild returns null when no label has that object name, so the pointers are checked before
  // the fonts are read.
  QVERIFY(number && name);
  // The number stands about a third of the screen high, the name about a
  // tenth, and both fit across it.
  QVERIFY2(number->font().pixelSize() >= 180, qPrintable(QString::number(number->font().pixelSize())));
  // On 600 pixels of height these floors are 30 percent for the number (180) and a fifteenth for
  // the name (40).
  QVERIFY2(name->font().pixelSize() >= 40, qPrintable(QString::number(name->font().pixelSize())));
  for (QLabel* label : {number, name}) {
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
    QVERIFY(QFontMetrics(label->font()).height() <= label->height() + 8);
  }
  QCOMPARE(int(view.Lamps().size()), 3);
  QCOMPARE(view.Lamps()[2], std::make_pair(QString("Synth B"), true));
}

// The neighbours are titled where the song has a title; an entry without
// one keeps the playlist's "%i - %s".
void StageViewTest::TheSongsTitleAndNoteComeFromTheSetlist() {
  CAppFixture f;
  Name(f.Patch(4), "Piano");
  SetPlaylist({2, 4, 6});
  // g_playlistSongs runs parallel to the playlist by position, not by patch. Entry 1 is left
  // without a title on purpose, to bring out the fallback text.
  g_playlistSongs[0] = {"Night Train", "Count in four."};
  g_playlistSongs[2] = {"Encore", ""};
  StageState state;
  GatherPlaylist(state);
  QCOMPARE(state.songTitle, QString());  // no step yet
  QCOMPARE(state.nextEntry, QString("Night Train"));
  g_playlistPos = 1;
  GatherPlaylist(state);
  QCOMPARE(state.songTitle, QString());
  QCOMPARE(state.songNote, QString());
  QCOMPARE(state.previousEntry, QString("Night Train"));
  QCOMPARE(state.nextEntry, QString("Encore"));
  g_playlistPos = 0;
  // Moving g_playlistPos alone changes nothing on the view; RefreshStage carries it over. At entry
  // 0 the next is untitled patch 4, "5 - Piano", and the previous wraps to "Encore".
  f.app->RefreshStage();
  QCOMPARE(Stage(f).SongTitleText(), QString("Night Train"));
  QCOMPARE(Stage(f).SongNoteText(), QString("Count in four."));
  QCOMPARE(Stage(f).NextText(), QString("5 - Piano \u25B6"));
  QCOMPARE(Stage(f).PreviousText(), QString("\u25C0 Encore"));
  g_playlistPos = 2;
  f.app->RefreshStage();
  QCOMPARE(Stage(f).SongTitleText(), QString("Encore"));
  QCOMPARE(Stage(f).SongNoteText(), QString());  // hidden without a note
}

void StageViewTest::ASongsTitleAndNoteAreReadableOnA1024By600Screen() {
  CStageView view;
  view.resize(1024, 600);
  StageState state;
  state.livePatch = 12;
  state.liveName = "Grand Piano Layer With Strings";
  state.playlistCount = 12;
  state.playlistPos = 2;
  state.songTitle = "Opening: Night Train (Extended)";
  state.songNote = "Count in four, slow, brushes on the snare.\nSustain pedal only.\nCapo on 2.";
  state.nextEntry = "Ballad For The Quiet Ones";
  view.Show(state);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  auto* title = view.findChild<QLabel*>("stageSongTitle");
  auto* note = view.findChild<QLabel*>("stageSongNote");
  auto* number = view.findChild<QLabel*>("stageNumber");
  QVERIFY(title && note && number);
  // From a metre away: the title about a tenth of the screen high, the note's
  // lines like the playlist line, everything across the width and uncut.
  QVERIFY2(title->font().pixelSize() >= 40, qPrintable(QString::number(title->font().pixelSize())));
  QVERIFY2(note->font().pixelSize() >= 24, qPrintable(QString::number(note->font().pixelSize())));
  // With a title and a note to make room for, the number may be half as large as without them: 90
  // pixels instead of 180.
  QVERIFY2(number->font().pixelSize() >= 90, qPrintable(QString::number(number->font().pixelSize())));
  for (QLabel* label : {title, note, number}) {
    const QFontMetrics metrics(label->font());
    // Widths are measured line by line, since the note holds line breaks. Its three lines together
    // may exceed the label's height by at most 8 pixels.
    const QStringList lines = label->text().split('\n');
    for (const QString& line : lines) QVERIFY(metrics.horizontalAdvance(line) <= label->width());
    QVERIFY2(metrics.height() * int(lines.size()) <= label->height() + 8, qPrintable(label->objectName()));
  }
}

void StageViewTest::ShowsTheLostMessagesOfTheStatusBar() {
  CAppFixture f;
  CLostMessagesPane* pane = f.Frame().LostMessagesPane();
  pane->Reset();
  f.app->RefreshStage();
  QCOMPARE(Stage(f).LostText(), QString());
  // Sends beyond what the loopback output's record holds are lost.
  const uint32_t out = f.midi->OutHandleOf(0);
  // 65536 messages fill the record and the other 3 are lost, which gives "LOST 3". Anything
  // already in the record would raise the figure, and a change of its capacity must be followed
  // here.
  for (int i = 0; i < (1 << 16) + 3; ++i) f.midi->SendShort(out, Msg(0x90, 60, 1));
  // The pane picks up the new count first; the stage then shows it on entering, with no
  // RefreshStage in between.
  pane->Refresh();
  f.Frame().SetStageView(true);
  QCOMPARE(Stage(f).LostText(), QString("LOST 3"));
  pane->Reset();
  f.app->RefreshStage();
  QCOMPARE(Stage(f).LostText(), QString());
}

// Lit while a message passed within kLampNs; seen at the time of the last
// message, so the test does not depend on how fast it runs.
void StageViewTest::LampsLightWhileMidiPassesAPort() {
  CAppFixture f;
  f.SwitchOn(0);  // to Synth A
  f.Frame().SetStageView(true);  // the lamps are kept while it is shown
  f.app->Traffic()->Drain();
  using Lamps = std::vector<std::pair<QString, bool>>;
  // Asks for the lamps as they stand at a given time instead of now, which lets the checks below
  // choose the moment.
  const auto lamps = [&](uint64_t at) {
    Lamps shown;
    for (const StagePort& port : f.app->Traffic()->Ports(at)) shown.emplace_back(port.name, port.active);
    return shown;
  };
  // Exactly kLampNs after the last message a lamp is already out: the limit itself no longer
  // counts as lit.
  const uint64_t quiet = f.app->Traffic()->LatestTime() + CMidiTrafficHub::kLampNs;
  QCOMPARE(lamps(quiet), (Lamps{{"Keys", false}, {"Synth A", false}, {"Synth B", false}}));
  f.Play(Msg(0x90, 60, 100));
  // Drain has to come before LatestTime, so that the note just played is counted. It lights the
  // input it came from and Synth A, where filter 0 sends it, while Synth B stays dark.
  f.app->Traffic()->Drain();
  const uint64_t played = f.app->Traffic()->LatestTime();
  QVERIFY(played >= quiet - CMidiTrafficHub::kLampNs);
  QCOMPARE(lamps(played), (Lamps{{"Keys", true}, {"Synth A", true}, {"Synth B", false}}));
  QCOMPARE(lamps(played + CMidiTrafficHub::kLampNs),
           (Lamps{{"Keys", false}, {"Synth A", false}, {"Synth B", false}}));
  // The stage view shows the lamps with the inputs first.
  f.app->RefreshStage();
  QCOMPARE(int(Stage(f).Lamps().size()), 3);
  QCOMPARE(Stage(f).Lamps()[0].first, QString("Keys"));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(StageViewTest)
#include "stage_view_test.moc"
