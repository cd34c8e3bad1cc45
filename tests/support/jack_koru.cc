// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_koru.h"

#include <QDir>

#include "wait_for.h"
#include "window_messages.h"

CJackKoru::CJackKoru(const std::string& profileTail, const std::function<void()>& writePatches)
    : m_peer(UniqueClientName("kft")) {
  m_ok = m_peer.Open() && (m_synthA = m_peer.AddInput("a")) >= 0 && (m_synthB = m_peer.AddInput("b")) >= 0 &&
         (m_keys = m_peer.AddOutput("keys")) >= 0 && m_peer.Activate();
  if (!m_ok) return;
  std::string note;
  m_ok = std::string(StartMidiSystem(&note).Name()) == "jack";
  if (!m_ok) return;
  m_profile.Write("[Opend Ports]\nOut_0=" + m_peer.InputName(m_synthA) + "\nOut_1=" +
                  m_peer.InputName(m_synthB) + "\nIn_0=" + m_peer.OutputName(m_keys) + "\n" + profileTail);
  m_oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(m_profile.Folder().Path()));
  CScriptedPrompts::Install();
  m_engine = std::make_unique<CMidiEngine>(m_profile.Profile());
  m_app = std::make_unique<CKoruApp>(*m_engine, m_profile.Profile());
  CKoruApp::Options options;
  options.openStartFile = false;
  options.warning = &m_warnings;
  m_ok = m_app->StartUp(options) && m_warnings.texts.empty() && m_engine->InHandle(0) != 0;
  if (!m_ok) return;
  writePatches();
  m_app->View()->LoadPatchLive();
  // Connections made now carry data two cycles later.
  m_ok = m_peer.WaitForCycle(m_peer.Cycle() + 2);
}

CJackKoru::~CJackKoru() {
  m_app.reset();
  m_engine.reset();
  StopMidiSystem();
  m_peer.Close();
  SetAppPrompts(DefaultAppPrompts());
  if (!m_oldDir.isEmpty()) QDir::setCurrent(m_oldDir);
}

void CJackKoru::Play(const std::vector<uint32_t>& messages) {
  for (size_t i = 0; i < messages.size(); ++i) m_peer.QueueShort(m_keys, uint32_t(i), messages[i]);
}

bool CJackKoru::WaitForLivePatch(int index) {
  return WaitFor([&] {
    DispatchWindowMessages();
    return m_app->View()->LivePatchIndex() == index;
  });
}

bool CJackKoru::WaitForReceived(size_t a, size_t b) {
  return m_peer.WaitForReceived(m_synthA, a) && m_peer.WaitForReceived(m_synthB, b);
}

void CJackKoru::ClearReceived() {
  m_peer.ClearReceived(m_synthA);
  m_peer.ClearReceived(m_synthB);
}
