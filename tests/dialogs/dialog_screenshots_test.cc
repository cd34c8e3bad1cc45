// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "config.h"
#include "dialogs.h"
#include "editor_state.h"
#include "engine_fixture.h"
#include "koru_doc.h"
#include "patchbank.h"
#include "playlist.h"

// Renders the dialogs to PNG files and checks that doing so leaves the program's state alone. The
// test starts a loopback engine, sets up a patch and a playlist, and takes copies of the patches
// and routes. After RenderDialogScreenshots() it checks the pictures, then compares the document,
// playlist, profile, routes, patches and MIDI output with the state before.
class DialogScreenshotsTest : public QObject {
  Q_OBJECT
 private slots:
  void writesOnePictureOfEveryDialogAndCommitsNothing() {
    QTemporaryDir dir;
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, "[Opend Ports]\nIn_0=Keys\nOut_0=Synth\n");
    fixture.StartUp();
    CKoruDoc doc(*fixture.engine, *fixture.profile, nullptr,
                 dir.filePath(QStringLiteral("koru.cfg")).toStdString());
    g_currentPatch = 3;
    g_playlist[0] = 4;
    g_playlistCount = 1;
    g_playlistPos = 0;
    std::vector<PatchRecord> before;
    for (const PatchRecord* p : g_patchbank) before.push_back(*p);
    const auto routes = g_routes;
    // Throws away what start-up sent, so that the final check sees only messages caused by the
    // rendering.
    fixture.midi->TakeSent();

    // KORU_DIALOG_SHOTS keeps the pictures for a look at them.
    const QString kept = qEnvironmentVariable("KORU_DIALOG_SHOTS");
    const QString folder = kept.isEmpty() ? dir.filePath(QStringLiteral("shots")) : kept;
    // Deletes whatever the folder held, including one named by the variable; leftover files would
    // upset the file count below.
    QDir(folder).removeRecursively();
    // The same engine is passed four times because it fills four separate parameters.
    RenderDialogScreenshots(folder, *fixture.engine, *fixture.engine, *fixture.engine, *fixture.engine, doc);

    const QStringList names = {"midi_ports", "master_channel", "ext_controller", "voice_names", "effect_pg",
                               "cc_router",  "playlist",       "copy_patch",     "patch_name"};
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), names.size());
    for (const QString& name : names) {
      const QImage image(QDir(folder).filePath(QStringLiteral("dialog_%1.png").arg(name)));
      QVERIFY2(!image.isNull(), qPrintable(name));
      // Rejects pictures that load but are too small to show a laid-out dialog.
      QVERIFY(image.width() > 100 && image.height() > 40);
    }
    QVERIFY(!doc.IsModified());
    QCOMPARE(g_playlistCount, 1);
    QCOMPARE(g_playlistPos, 0);
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(0));
    QCOMPARE(fixture.Setting("Opend Ports", "Out_0"), std::string("Synth"));
    QVERIFY(std::memcmp(&routes, &g_routes, sizeof routes) == 0);
    for (int i = 0; i < kPatches; ++i)
      QVERIFY(std::memcmp(&before[size_t(i)], g_patchbank[i], sizeof(PatchRecord)) == 0);
    QVERIFY(fixture.midi->TakeSent().empty());
  }
};

QTEST_MAIN(DialogScreenshotsTest)
#include "dialog_screenshots_test.moc"
