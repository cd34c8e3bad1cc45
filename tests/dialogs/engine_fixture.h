// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI engine on loopback devices with a profile in a temporary folder,
// for the dialogs that commit through the engine. Messages the input
// callback posts to the notify window are collected.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "captured_warnings.h"
#include "loopback_fixture.h"
#include "midi_engine.h"
#include "private_profile.h"
#include "temp_profile.h"
#include "window_posts.h"

class CDialogEngine {
 public:
  using Posted = CPostRecorder::Posted;

  // Devices in system order; ini: the profile's text before the engine starts.
  CDialogEngine(const QStringList& inputs, const QStringList& outputs, const QByteArray& ini = {})
      : m_profile(ini.toStdString()), m_loopback(Names(inputs), Names(outputs)) {
    midi = &m_loopback.Midi();
    profile = &m_profile.Profile();
    engine = std::make_unique<CMidiEngine>(*profile);
  }
  ~CDialogEngine() {
    m_posts.reset();
    engine.reset();  // closes every port before the devices go
  }

  // Opens the ports the profile names and reads the settings, as at start-up;
  // the callback's messages go to this fixture.
  void StartUp() {
    m_posts = std::make_unique<CPostRecorder>();
    engine->OpenPortsAtStartup(m_posts->Window(), m_warnings);
    engine->SetNotifyWindow(m_posts->Window());
  }

  // Delivers the queued window messages and returns those for the fixture.
  std::vector<Posted> TakePosted() { return m_posts ? m_posts->Take() : std::vector<Posted>{}; }

  std::string Setting(const char* section, const std::string& key) const {
    return profile->GetString(section, key, "<none>");
  }
  QString ProfileText() const { return QString::fromStdString(m_profile.Text()); }

  uint32_t Window() const { return m_posts ? m_posts->Window() : 0; }

 private:
  static std::vector<std::string> Names(const QStringList& names) {
    std::vector<std::string> result;
    for (const QString& name : names) result.push_back(name.toStdString());
    return result;
  }

  CTempProfile m_profile;
  CLoopbackFixture m_loopback;

 public:
  CLoopbackMidiSystem* midi = nullptr;
  CPrivateProfile* profile = nullptr;
  std::unique_ptr<CMidiEngine> engine;

 private:
  CCapturedWarnings m_warnings;  // none shown: the dialogs' tests do not look
  std::unique_ptr<CPostRecorder> m_posts;
};
