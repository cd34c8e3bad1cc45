// A MIDI engine on loopback devices with a profile in a temporary folder,
// for the dialogs that commit through the engine. Messages the input
// callback posts to the notify window are collected.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "loopback_midi.h"
#include "midi_engine.h"
#include "private_profile.h"
#include "window_messages.h"

class CDialogEngine {
 public:
  struct Posted {
    uint32_t id;
    uintptr_t wParam;
  };

  // Devices in system order; ini: the profile's text before the engine starts.
  CDialogEngine(const QStringList& inputs, const QStringList& outputs, const QByteArray& ini = {}) {
    auto loop = std::make_unique<CLoopbackMidiSystem>();
    for (const QString& name : inputs) loop->AddInput(name.toStdString());
    for (const QString& name : outputs) loop->AddOutput(name.toStdString());
    midi = loop.get();
    SetMidiSystem(std::move(loop));
    const QString path = m_dir.filePath(QStringLiteral("KORU.INI"));
    if (!ini.isEmpty()) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(ini);
    }
    profile = std::make_unique<CPrivateProfile>(path.toStdString());
    engine = std::make_unique<CMidiEngine>(*profile);
  }
  ~CDialogEngine() {
    if (m_window) UnregisterWindow(m_window);
    engine.reset();  // closes every port before the devices go
    SetMidiSystem(CreateLoopbackMidiSystem());
  }

  // Opens the ports the profile names and reads the settings, as at start-up;
  // the callback's messages go to this fixture.
  void StartUp() {
    m_window = RegisterWindow(&m_target);
    engine->OpenPortsAtStartup(m_window, m_warnings);
    engine->SetNotifyWindow(m_window);
  }

  // Delivers the queued window messages and returns those for the fixture.
  std::vector<Posted> TakePosted() {
    DispatchWindowMessages();
    return std::exchange(m_target.posted, {});
  }

  std::string Setting(const char* section, const std::string& key) const {
    return profile->GetString(section, key, "<none>");
  }
  QString ProfileText() const {
    QFile file(m_dir.filePath(QStringLiteral("KORU.INI")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  uint32_t Window() const { return m_window; }

 private:
  QTemporaryDir m_dir;

 public:
  CLoopbackMidiSystem* midi = nullptr;
  std::unique_ptr<CPrivateProfile> profile;
  std::unique_ptr<CMidiEngine> engine;

 private:
  struct CTarget final : CMessageTarget {
    std::vector<Posted> posted;
    void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t) override {
      posted.push_back({id, wParam});
    }
  };
  struct CNoWarnings final : CWarningBox {
    void ShowWarning(const std::string&) override {}
  };

  CTarget m_target;
  CNoWarnings m_warnings;
  uint32_t m_window = 0;
};
