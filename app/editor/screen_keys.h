// SPDX-License-Identifier: GPL-3.0-or-later
// The note a click on the zone map's keyboard sounds: played through the
// live patch as the keyboard's would be (CEngineSends::PlayFromScreen), on
// the input channel of the filter being edited, and always released: by
// the next key of a drag, by the button's release, by the map hidden or
// its window left, and at the end. One note at a time. UI thread.
#pragma once

#include <cstdint>

class CEngineSends;

class CScreenKeys {
 public:
  explicit CScreenKeys(CEngineSends& sends) : m_sends(sends) {}
  ~CScreenKeys() { Release(); }
  CScreenKeys(const CScreenKeys&) = delete;
  CScreenKeys& operator=(const CScreenKeys&) = delete;

  // Releases the note that sounds, if any, and plays 'key' (0-127) with
  // 'velocity' (1-127) on 'channel' (0-15).
  void Press(int key, int velocity, int channel);
  // Releases the note that sounds; nothing when none does.
  void Release();
  // The key that sounds, -1 when none.
  int Sounding() const { return m_key; }

 private:
  CEngineSends& m_sends;
  int m_key = -1;
  int m_channel = 0;
};
