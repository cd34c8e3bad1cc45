// SPDX-License-Identifier: GPL-3.0-or-later
// A whole KORU in the test process on the test run's private JACK server,
// played by an outside client with one keyboard output ("keys") and two
// sound-module inputs ("a" on output port 1, "b" on port 2): the window
// offscreen, the keyboard on input port 1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "jack_peer.h"

class CJackKoru {
 public:
  // 'profileTail' is added to the profile after its ports; 'writePatches'
  // fills the bank, and patch 1 is made live after it.
  CJackKoru(const std::string& profileTail, const std::function<void()>& writePatches);
  ~CJackKoru();
  CJackKoru(const CJackKoru&) = delete;
  CJackKoru& operator=(const CJackKoru&) = delete;

  bool Ok() const { return m_ok; }
  CKoruApp& App() { return m_koru->App(); }
  CMidiEngine& Engine() { return m_koru->Engine(); }
  CJackPeer& Peer() { return m_peer; }
  // The peer's ports: the two sound modules, the keyboard.
  int SynthA() const { return m_synthA; }
  int SynthB() const { return m_synthB; }

  // Plays messages from the keyboard in one cycle, in order.
  void Play(const std::vector<uint32_t>& messages);
  // Waits until patch 'index' is live: the posts of the callback are handled
  // as the program's message loop handles them.
  bool WaitForLivePatch(int index);
  // Waits until the synths heard 'a' and 'b' messages in all.
  bool WaitForReceived(size_t a, size_t b);
  void ClearReceived();
  // What the peer lost, sending or receiving.
  uint64_t Lost() const { return m_peer.LostReceives() + m_peer.LostSends(); }

 private:
  CJackPeer m_peer;
  int m_synthA = -1, m_synthB = -1, m_keys = -1;
  std::unique_ptr<CLiveAppFixture> m_koru;
  bool m_ok = false;
};
