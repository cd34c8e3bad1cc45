// SPDX-License-Identifier: GPL-3.0-or-later
// The headless run's report of lost messages: a line on the console when the
// MIDI system, the record of followed notes or the notification queue lost
// more than at the last look, counted from the report's start, and nothing
// while no more were lost.
#include <QtTest>

#include <cstdio>
#include <memory>

#include "console_shell.h"
#include "loopback_fixture.h"
#include "loopback_midi.h"
#include "loss_report.h"
#include "loss_tally.h"
#include "note_follow.h"
#include "temp_folder.h"
#include "window_posts.h"

namespace {

QString ReadAll(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  QString text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, stream)) text += QString::fromUtf8(buffer);
  return text;
}

// More posts than the queue holds, to a window nobody registered.
void OverfillTheQueue(size_t beyond) {
  for (size_t i = 0; i < kWindowMessageCapacity + beyond; ++i) PostMessage(0x7FFFFF01u, 0x0400, i, 0);
}

// Key 60 pressed again while it sounds, each time in one more place: the
// 17th place does not fit, and its release is lost.
void PressInSeventeenPlaces(CNoteFollow& follow) {
  const uint32_t generation = follow.Generation();
  note_follow::Entry& key = follow.Note(0, 60);
  for (uint32_t place = 0; place <= uint32_t(note_follow::kTargets); ++place) {
    note_follow::Entry now;
    note_follow::CTargetWriter writer(now, generation);
    writer.Add(note_follow::Pack(place / 16, place % 16, 60));
    writer.Finish();
    follow.Merge(key, generation, now);
  }
}

}  // namespace

class LossReportTest : public QObject {
  Q_OBJECT

 private slots:
  void SaysWhenMoreWereLostAndNothingOtherwise();
  void CountsReleasesTheFollowedNotesCouldNotKeep();
  void TheTallyNamesEveryKindAndCountsXrunsApart();
};

// The one tally the report and the window's pane read: each kind has its
// text, the followed notes and the window messages are its last two kinds,
// and the MIDI messages lost leave out the xruns (cycles, not messages) and
// the window messages.
void LossReportTest::TheTallyNamesEveryKindAndCountsXrunsApart() {
  const CInstalledMidiSystem installed(std::make_unique<CLoopbackMidiSystem>());
  DiscardWindowMessages();
  CNoteFollow follow;
  CLossTally tally(&follow);
  const CLossTally::Counts before = tally.Read();
  OverfillTheQueue(3);
  PressInSeventeenPlaces(follow);
  const CLossTally::Counts after = tally.Read();
  QCOMPARE(after[CLossTally::kWindowKind] - before[CLossTally::kWindowKind], uint64_t(3));
  QCOMPARE(after[CLossTally::kFollowKind] - before[CLossTally::kFollowKind], uint64_t(1));
  DiscardWindowMessages();

  QSet<QString> texts;
  CLossTally::Counts counts{};
  uint64_t messages = 0;
  for (int kind = 0; kind < CLossTally::kKinds; ++kind) {
    texts.insert(QString::fromLatin1(CLossTally::KindText(kind)));
    counts[size_t(kind)] = uint64_t(1) << kind;
    if (kind != CLossTally::kWindowKind && !QString::fromLatin1(CLossTally::KindText(kind)).contains("xruns"))
      messages += counts[size_t(kind)];
  }
  QCOMPARE(texts.size(), CLossTally::kKinds);
  QCOMPARE(CLossTally::MidiMessages(counts), messages);
}

void LossReportTest::SaysWhenMoreWereLostAndNothingOtherwise() {
  DiscardWindowMessages();
  // A MIDI system whose record of sends holds two.
  auto system = std::make_unique<CLoopbackMidiSystem>(2);
  CLoopbackMidiSystem& midi = *system;
  midi.AddOutput("Synth");
  const CInstalledMidiSystem installed(std::move(system));
  const uint32_t out = midi.OpenOut(0);
  QVERIFY(out != 0);
  midi.SendShort(out, 0x403C90);  // lost before the report starts: not its business
  midi.SendShort(out, 0x403C90);
  midi.SendShort(out, 0x403C90);
  OverfillTheQueue(1);
  DiscardWindowMessages();

  std::FILE* stream = std::tmpfile();
  CConsoleShell console(stream);
  CLossReport report(console, 1000000);
  report.Check();
  QCOMPARE(ReadAll(stream), QString());

  midi.SendShort(out, 0x403C90);
  midi.SendShort(out, 0x403C90);
  report.Check();
  QCOMPARE(ReadAll(stream), QString("KORU lost 2 MIDI messages and 0 notifications since the start.\n"));
  report.Check();
  OverfillTheQueue(1);
  DiscardWindowMessages();
  report.Check();
  QCOMPARE(ReadAll(stream), QString("KORU lost 2 MIDI messages and 0 notifications since the start.\n"
                                    "KORU lost 2 MIDI messages and 1 notification since the start.\n"));
  std::fclose(stream);
}

void LossReportTest::CountsReleasesTheFollowedNotesCouldNotKeep() {
  DiscardWindowMessages();
  const CInstalledMidiSystem installed(std::make_unique<CLoopbackMidiSystem>(16));
  CNoteFollow follow;
  follow.SetEnabled(true);
  std::FILE* stream = std::tmpfile();
  CConsoleShell console(stream);
  CLossReport report(console, 1000000, &follow);
  report.Check();
  QCOMPARE(ReadAll(stream), QString());
  PressInSeventeenPlaces(follow);
  QCOMPARE(follow.Overflows(), uint64_t(1));
  report.Check();
  QCOMPARE(ReadAll(stream), QString("KORU lost 1 MIDI message and 0 notifications since the start.\n"));
  std::fclose(stream);
}

QTEST_GUILESS_MAIN(LossReportTest)
#include "loss_report_test.moc"
