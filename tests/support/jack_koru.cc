// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_koru.h"

#include "wait_for.h"
#include "window_messages.h"

// Brings up the program under test wired to an outside JACK client, then plays into it and reads
// back what it sent. The client comes first, because the profile the program starts with names the
// client's ports. A failed step leaves m_ok false and ends the setup there; if the client itself
// failed, m_koru stays null, so Ok() must be checked before App() or Engine() is used.
CJackKoru::CJackKoru(const std::string& profileTail, const std::function<void()>& writePatches)
    : m_peer(UniqueClientName("kft")) {
  m_ok = m_peer.Open() && (m_synthA = m_peer.AddInput("a")) >= 0 && (m_synthB = m_peer.AddInput("b")) >= 0 &&
         (m_keys = m_peer.AddOutput("keys")) >= 0 && m_peer.Activate();
  if (!m_ok) return;
  m_koru = std::make_unique<CLiveAppFixture>(
      "jack", "[Opend Ports]\nOut_0=" + m_peer.InputName(m_synthA) + "\nOut_1=" + m_peer.InputName(m_synthB) +
                  "\nIn_0=" + m_peer.OutputName(m_keys) + "\n" + profileTail);
  m_ok = m_koru->Ok() && m_koru->warnings.texts.empty() && Engine().InHandle(0) != 0;
  if (!m_ok) return;
  writePatches();
  App().View()->LoadPatchLive();
  // Connections made now carry data two cycles later.
  m_ok = m_peer.WaitForCycle(m_peer.Cycle() + 2);
}

CJackKoru::~CJackKoru() {
  m_koru.reset();
  m_peer.Close();
}

// The index doubles as the frame, so three messages go out at frames 0, 1 and 2, in the frame
// order the queue needs.
void CJackKoru::Play(const std::vector<uint32_t>& messages) {
  for (size_t i = 0; i < messages.size(); ++i) m_peer.QueueShort(m_keys, uint32_t(i), messages[i]);
}

bool CJackKoru::WaitForLivePatch(int index) {
  return WaitFor([&] {
    DispatchWindowMessages();
    return App().View()->LivePatchIndex() == index;
  });
}

bool CJackKoru::WaitForReceived(size_t a, size_t b) {
  return m_peer.WaitForReceived(m_synthA, a) && m_peer.WaitForReceived(m_synthB, b);
}

void CJackKoru::ClearReceived() {
  m_peer.ClearReceived(m_synthA);
  m_peer.ClearReceived(m_synthB);
}
