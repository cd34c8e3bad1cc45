// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenshots.h"

#include <array>
#include <cstring>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "about_dlg.h"
#include "command_ids.h"
#include "dialogs.h"
#include "edit_filter.h"
#include "edit_filter_controls.h"
#include "help_viewer.h"
#include "koru_app.h"
#include "loopback_midi.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "midi_monitor.h"
#include "midi_traffic_hub.h"
#include "patch_record.h"
#include "patchbank.h"
#include "playlist.h"
#include "private_profile.h"
#include "stage_view.h"
#include "zone_map.h"

namespace {

constexpr const char* kKeyboard = "Master Keyboard";
constexpr std::array<const char*, 2> kModules{"Piano Module", "String Machine"};

// Plays on the keyboard of the pictures and shows what passed at once.
void Play(CKoruApp& app, std::initializer_list<uint32_t> messages) {
  if (auto* loopback = dynamic_cast<CLoopbackMidiSystem*>(&MidiSystem()))
    for (uint32_t message : messages) loopback->Inject(0, message);
  DispatchWindowMessages();
  app.Traffic()->Drain();
}

constexpr uint32_t Msg(uint32_t status, uint32_t data1, uint32_t data2 = 0) {
  return status | data1 << 8 | data2 << 16;
}

bool Save(QWidget* widget, const QDir& folder, const QString& name) {
  return widget->grab().save(folder.filePath(name + QStringLiteral(".png")));
}

// Patch 1, filter 1 on with a split and a few renames, as a musician might
// set it up; filter 2 stays off.
void PrepareExample(CEditFilter& view) {
  auto list = [&](int id) { return static_cast<QComboBox*>(view.Control(id)); };
  static_cast<QCheckBox*>(view.Control(Ctl::kFilterSwitch))->setChecked(true);
  list(Ctl::kVolume)->setCurrentIndex(101);
  list(Ctl::kController1In)->setCurrentIndex(12);  // controller 11
  list(Ctl::kController1Out)->setCurrentIndex(2);  // controller 1
}

// Patch 1 as a split with a layer: filter 1 below middle C to port 1,
// filter 2 from middle C up an octave higher to port 2, filter 3 strings
// over the middle to port 1 channel 3; filter 2 selected, a chord held.
bool SaveZoneMap(CKoruApp& app, CEditFilter& view, const QDir& folder) {
  PatchRecord& patch = *g_patchbank[0];
  const std::array<Zone, 3> zones{{{0, 0, 59, 0, 0, 0}, {1, 60, 127, 12, 1, 0}, {2, 36, 84, 0, 0, 2}}};
  for (const Zone& zone : zones) {
    patch.filterOn[zone.filter] = 1;
    patch.lowNote[zone.filter] = uint8_t(zone.low);
    patch.highNote[zone.filter] = uint8_t(zone.high);
    patch.noteShift[zone.filter] = int8_t(zone.shift);
    patch.outPort[zone.filter] = uint8_t(zone.port);
    patch.outChannel[zone.filter] = uint8_t(zone.channel);
  }
  view.LoadPatchLive();
  view.SelectFilter(1);
  Play(app, {Msg(0x90, 48, 80), Msg(0x90, 60, 90), Msg(0x90, 64, 85), Msg(0x90, 67, 88)});
  return Save(view.ZoneMap(), folder, QStringLiteral("zone-map"));
}

// A setlist of three songs, stepped to the second, for the stage view.
void PrepareSetList() {
  struct Song {
    int patch;
    const char* name;
    const char* title;
    const char* note;
  };
  const std::array<Song, 3> songs{
      {{3, "Intro Pads", "Night Train", "Count in four."},
       {0, "Grand Piano", "Ballad for Anna", "Soft, no pedal in the verse.\nCapo 2."},
       {7, "Organ Solo", "Encore: Green Onions", ""}}};
  for (size_t i = 0; i < songs.size(); ++i) {
    PatchRecord& patch = *g_patchbank[size_t(songs[i].patch)];
    std::fill(std::begin(patch.name), std::end(patch.name), '\0');
    std::strncpy(patch.name, songs[i].name, kPatchNameMax);
    g_playlist[i] = songs[i].patch;
    g_playlistSongs[i] = {songs[i].title, songs[i].note};
  }
  g_playlistCount = int32_t(songs.size());
  g_playlistPos = 1;
}

// The monitor after a few bars: the chord released, the sustain pedal, a
// program change for a sound module's own channel, a bend, the clock.
bool SaveMonitor(CKoruApp& app, CMainFrame& frame, const QDir& folder) {
  frame.Action(Cmd::kMidiMonitor)->trigger();
  CMidiMonitor* monitor = app.Monitor();
  if (!monitor) return false;
  monitor->resize(1000, 420);
  Play(app, {Msg(0xB0, 64, 127), Msg(0x80, 48, 40), Msg(0x80, 60, 0), Msg(0xF8, 0), Msg(0xE0, 0, 80),
             Msg(0xE0, 0, 64), Msg(0x90, 72, 100), Msg(0xF8, 0), Msg(0xC4, 12), Msg(0x80, 72, 64),
             Msg(0xB0, 64, 0)});
  const bool ok = Save(monitor, folder, QStringLiteral("midi-monitor"));
  monitor->hide();
  return ok;
}

// The stage view as a 1024x600 screen shows it.
bool SaveStageView(CKoruApp& app, const QDir& folder) {
  CStageView stage;
  stage.resize(1024, 600);
  stage.Show(app.Stage()->Gather());
  return Save(&stage, folder, QStringLiteral("stage-view"));
}

}  // namespace

void UseScreenshotDevices(CPrivateProfile& profile) {
  auto system = std::make_unique<CLoopbackMidiSystem>();
  system->AddInput(kKeyboard);
  for (const char* module : kModules) system->AddOutput(module);
  SetMidiSystem(std::move(system));
  const CPrivateProfile::CBatch ports(profile);
  profile.WriteString(kPortsSection, "In_0", kKeyboard);
  for (size_t n = 0; n < kModules.size(); ++n)
    profile.WriteString(kPortsSection, "Out_" + std::to_string(n), kModules[n]);
}

bool RenderScreenshots(CKoruApp& app, CMidiEngine& engine, const QString& folder) {
  QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) return false;
  CMainFrame& frame = *app.MainFrame();
  CEditFilter& view = *app.View();
  // The whole form, whatever the screen the pictures are made on.
  frame.resize(frame.sizeHint());
  PrepareExample(view);
  bool ok = Save(&frame, dir, QStringLiteral("main-filter-on"));
  view.SelectFilter(1);
  ok = Save(&frame, dir, QStringLiteral("main-filter-off")) && ok;
  view.SelectFilter(0);
  frame.Action(Cmd::kSolo)->trigger();
  ok = Save(&frame, dir, QStringLiteral("main-solo")) && ok;
  frame.Action(Cmd::kSolo)->trigger();
  // As the first window opens on the screen of the pictures: fitted to it,
  // the status bar at the bottom.
  const QSize wholeForm = frame.size();
  frame.FitToView();
  ok = Save(&frame, dir, QStringLiteral("main-fitted")) && ok;
  frame.resize(wholeForm);
  // Learning the low note, on a 1024x600 laptop's screen: the form scrolls.
  const QSize whole = frame.size();
  frame.resize(1024, 520);
  frame.activateWindow();
  view.Control(Ctl::kLearnLowNote)->setFocus();
  view.StartLearning(1);
  QCoreApplication::processEvents();  // the layout and the focus
  ok = Save(&frame, dir, QStringLiteral("main-small-screen-learning")) && ok;
  view.StopLearning();
  view.Control(Ctl::kPatchList)->setFocus();
  frame.resize(whole);
  ok = SaveZoneMap(app, view, dir) && ok;
  ok = SaveMonitor(app, frame, dir) && ok;
  PrepareSetList();
  view.FillPatchList(0);
  app.UpdateCommandUI();
  Play(app, {Msg(0x90, 55, 70)});
  ok = SaveStageView(app, dir) && ok;

  // Each menu as it drops down.
  int index = 0;
  for (QAction* menuAction : frame.menuBar()->actions()) {
    if (QMenu* menu = menuAction->menu()) {
      menu->adjustSize();
      ok = Save(menu, dir, QStringLiteral("menu-%1").arg(++index)) && ok;
    }
  }

  CAboutDlg about(&frame);
  about.adjustSize();
  ok = Save(&about, dir, QStringLiteral("about")) && ok;
  if (!HelpFilePath().isEmpty()) {
    CHelpWindow help(HelpFilePath());
    help.show();  // laid out, so the find scrolls to its place
    help.FindField()->setText(QStringLiteral("solo"));
    help.Find();
    ok = Save(&help, dir, QStringLiteral("help")) && ok;
  }
  if (app.Document()) RenderDialogScreenshots(folder, engine, engine, engine, engine, *app.Document());
  return ok;
}
