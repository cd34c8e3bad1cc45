// koru: the MIDI master-keyboard controller. The MIDI system is chosen
// first, then the engine is built (it lists the devices and allocates the
// live table), then the Qt application with the document and the windows.
// The engine goes last, closing every port after all windows are gone.
#include <cstdio>
#include <optional>

#include <QApplication>

#include "app_doc_shell.h"
#include "app_prompts.h"
#include "app_style.h"
#include "koru_app.h"
#include "message_log.h"
#include "midi_engine.h"
#include "private_profile.h"
#include "screenshots.h"

namespace {

constexpr const char* kNoMemoryText = "Not enough memory to start KORU.";

// Screenshots are made without a user to answer: no box is shown.
class CSilentWarningBox : public CWarningBox {
 public:
  void ShowWarning(const std::string&) override {}
};

int RunApplication(int argc, char** argv, CMidiEngine& engine, CPrivateProfile& profile) {
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("KORU"));
  application.setQuitOnLastWindowClosed(false);
  ApplyDialogColours(application);
  InstallMessageLogFromEnvironment();

  QStringList arguments = application.arguments().mid(1);
  std::optional<QString> screenshotFolder;
  if (arguments.size() == 2 && arguments[0] == QLatin1String("--screenshots")) screenshotFolder = arguments[1];

  if (!engine.IsValid()) {
    AppPrompts().showMessage(nullptr, QString::fromLatin1(kNoMemoryText));
    return 1;
  }
  CSilentWarningBox silent;
  CKoruApp koru(engine, profile);
  CKoruApp::Options options;
  options.arguments = arguments;
  if (screenshotFolder) {
    options.openStartFile = false;
    options.warning = &silent;
  }
  if (!koru.StartUp(options)) {
    AppPrompts().showMessage(nullptr, QString::fromLatin1(kNoMemoryText));
    return 1;
  }
  if (screenshotFolder) {
    const bool ok = RenderScreenshots(koru, engine, *screenshotFolder);
    koru.Shutdown();
    return ok ? 0 : 1;
  }
  const int result = koru.QuitRequested() ? 0 : application.exec();
  koru.Shutdown();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  CPrivateProfile profile(CPrivateProfile::DefaultPath());
  std::string fallback;
  StartMidiSystem(&fallback);
  if (!fallback.empty()) std::fprintf(stderr, "koru: %s\n", fallback.c_str());
  int result = 0;
  {
    CMidiEngine engine(profile);
    result = RunApplication(argc, argv, engine, profile);
  }
  StopMidiSystem();
  return result;
}
