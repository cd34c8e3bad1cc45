// SPDX-License-Identifier: GPL-3.0-or-later
// Setup > Release notes where they were played in the whole program: the checked item
// shows and changes the setting (on for a fresh profile) and the profile
// keeps it; with it on no
// patch change, filter switch or range edit in the editor leaves a held key
// sounding, and with it off the editor's edits take the releases as before.
#include <QAction>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "zone_map.h"

class ReleaseWherePlayedTest : public QObject {
  Q_OBJECT

 private slots:
  void TheSetupItemShowsAndChangesTheSetting();
  void AHandEditedProfileTurnsItOff();
  void APatchChangeFromTheKeyboardLeavesNoNoteHanging();
  void SwitchingAFilterOffLeavesNoNoteHanging();
  void DraggingAZoneAwayLeavesNoNoteHanging();
  void WithTheSettingOffTheEditsTakeTheReleases();
};

namespace {

QAction* Item(CAppFixture& f) { return f.Frame().Action(Cmd::kReleaseWherePlayed); }

QByteArray ProfileWithSetting(const char* value) {
  return QByteArray(kTwoPortsProfile) + "[Settings]\nRelease Notes Where Played=" + value + "\n";
}

// Filter 1 to Synth A channel 1, filter 2 to Synth B channel 3; both on.
void Layer(CAppFixture& f) {
  f.SwitchOn(0);
  f.SwitchOn(1);
  f.List(Ctl::kOutPort)->setCurrentIndex(1);
  f.List(Ctl::kOutChannel)->setCurrentIndex(2);
  f.Sent();
}

}  // namespace

void ReleaseWherePlayedTest::TheSetupItemShowsAndChangesTheSetting() {
  CAppFixture f;
  QCOMPARE(Item(f)->text(), QStringLiteral("&Release notes where they were played"));
  QVERIFY(Item(f)->isCheckable());
  QVERIFY(Item(f)->isChecked());
  QVERIFY(f.engine->ReleaseWherePlayed());
  Item(f)->trigger();
  QVERIFY(!Item(f)->isChecked());
  QVERIFY(!f.engine->ReleaseWherePlayed());
  CPrivateProfile profile(f.iniPath.toStdString());
  QCOMPARE(profile.GetInt("Settings", "Release Notes Where Played", -1), 0);
  Item(f)->trigger();
  QVERIFY(f.engine->ReleaseWherePlayed());
  QCOMPARE(CPrivateProfile(f.iniPath.toStdString()).GetInt("Settings", "Release Notes Where Played", -1), 1);
}

void ReleaseWherePlayedTest::AHandEditedProfileTurnsItOff() {
  const QByteArray text = ProfileWithSetting("0");
  CAppFixture::Setup setup;
  setup.profile = text.constData();
  CAppFixture f(setup);
  QVERIFY(!f.engine->ReleaseWherePlayed());
  QVERIFY(!Item(f)->isChecked());
}

void ReleaseWherePlayedTest::APatchChangeFromTheKeyboardLeavesNoNoteHanging() {
  CAppFixture f;  // a fresh profile: on
  Layer(f);
  f.Play(Msg(0x90, 60, 100));
  f.Play(Msg(0xB0, 64, 127));
  f.Play(Msg(0xC0, 9));  // patch 10: every filter off
  f.Sent();
  f.Play(Msg(0x80, 60, 0));
  f.Play(Msg(0xB0, 64, 0));
  const auto sent = f.SentPerDevice();
  QCOMPARE(sent[0], (std::vector<uint32_t>{Msg(0x80, 60, 0), Msg(0xB0, 64, 0)}));
  QCOMPARE(sent[1], (std::vector<uint32_t>{Msg(0x82, 60, 0), Msg(0xB2, 64, 0)}));
}

void ReleaseWherePlayedTest::SwitchingAFilterOffLeavesNoNoteHanging() {
  CAppFixture f;
  Layer(f);
  f.Play(Msg(0x90, 60, 100));
  f.Check(Ctl::kFilterSwitch)->setChecked(false);  // filter 2, held on Synth B
  f.Sent();
  f.Play(Msg(0x80, 60, 0));
  const auto sent = f.SentPerDevice();
  QCOMPARE(sent[0], std::vector<uint32_t>{Msg(0x80, 60, 0)});
  QCOMPARE(sent[1], std::vector<uint32_t>{Msg(0x82, 60, 0)});
}

void ReleaseWherePlayedTest::DraggingAZoneAwayLeavesNoNoteHanging() {
  CAppFixture f;
  f.SwitchOn(0);
  f.Frame().FitToView();
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
  f.Sent();
  f.Play(Msg(0x90, 40, 100));
  CZoneMap& map = *f.View().ZoneMap();
  const QRect bar = map.BarRect(0);
  const QPoint to(map.KeyRect(60).center().x(), bar.center().y());
  QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(bar.left(), bar.center().y()));
  QTest::mouseMove(&map, to);
  QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, to);
  QCOMPARE(int(f.Patch(0).lowNote[0]), 60);  // key 40 is out of the range now
  f.Sent();
  f.Play(Msg(0x80, 40, 0));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x80, 40, 0)});
  f.Play(Msg(0x90, 40, 100));
  QVERIFY(f.Sent(0).empty());
}

void ReleaseWherePlayedTest::WithTheSettingOffTheEditsTakeTheReleases() {
  const QByteArray text = ProfileWithSetting("0");
  CAppFixture::Setup setup;
  setup.profile = text.constData();
  CAppFixture f(setup);
  Layer(f);
  f.Play(Msg(0x90, 60, 100));
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  f.Play(Msg(0xC0, 9));
  f.Sent();
  f.Play(Msg(0x80, 60, 0));
  const auto sent = f.SentPerDevice();
  QVERIFY(sent[0].empty());
  QVERIFY(sent[1].empty());
}

QTEST_MAIN(ReleaseWherePlayedTest)
#include "release_where_played_test.moc"
