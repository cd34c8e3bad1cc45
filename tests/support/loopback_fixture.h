// SPDX-License-Identifier: GPL-3.0-or-later
// The loopback MIDI system with named virtual devices, installed as the
// process's MIDI system for the fixture's life; afterwards a fresh loopback
// system without devices takes its place, so no test sees another's devices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loopback_midi.h"
#include "midi_system.h"

// Any MIDI system, installed for the object's life.
class CInstalledMidiSystem {
 public:
  explicit CInstalledMidiSystem(std::unique_ptr<CMidiSystem> system);
  ~CInstalledMidiSystem();
  CInstalledMidiSystem(const CInstalledMidiSystem&) = delete;
  CInstalledMidiSystem& operator=(const CInstalledMidiSystem&) = delete;
};

class CLoopbackFixture {
 public:
  // Devices in system order: input i and output i have device id i.
  CLoopbackFixture(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

  CLoopbackMidiSystem& Midi() const { return *m_midi; }
  // What reached the outputs since the last call: the messages of one output
  // device, or of all when device is -1.
  std::vector<uint32_t> Sent(int device = -1);

 private:
  static std::unique_ptr<CLoopbackMidiSystem> Make(const std::vector<std::string>& inputs,
                                                   const std::vector<std::string>& outputs);
  CLoopbackFixture(std::unique_ptr<CLoopbackMidiSystem> system);

  CLoopbackMidiSystem* m_midi;
  CInstalledMidiSystem m_installed;
};
