// SPDX-License-Identifier: GPL-3.0-or-later
// The port manager: device names and lookups, opening ports at their port
// index, the ports saved in the profile at start-up, and closing everything
// at exit.
#include <algorithm>
#include <string>

#include "live_companion.h"
#include "midi_engine.h"
#include "midi_input_handler.h"
#include "midi_system.h"
#include "private_profile.h"

namespace O = LiveOffset;

int CMidiEngine::Direction::Usable() const { return std::min(reported, kPorts); }

int CMidiEngine::Direction::Find(const std::string& name) const {
  // An empty key means "no port"; it must not pick a device without a name.
  if (name.empty()) return -1;
  for (int d = 0; d < Usable(); ++d)
    if (names[d] == name) return d;
  return -1;
}

bool CMidiEngine::GetInPortName(int device, std::string& name) const {
  if (device < 0 || device >= m_in.Usable()) return false;
  name = m_in.names[device];
  return true;
}

bool CMidiEngine::GetOutPortName(int device, std::string& name) const {
  if (device < 0 || device >= m_out.Usable()) return false;
  name = m_out.names[device];
  return true;
}

int CMidiEngine::FindInPort(const std::string& name) const { return m_in.Find(name); }

int CMidiEngine::FindOutPort(const std::string& name) const { return m_out.Find(name); }

uint32_t CMidiEngine::InHandle(int port) const { return port >= 0 && port < kPorts ? m_inHandle[port] : 0; }

uint32_t CMidiEngine::OutHandle(int port) const {
  if (!m_table || port < 0 || port >= kPorts) return 0;
  return LoadWord(m_table, SlotWord(O::outHandle, port));
}

void CMidiEngine::CloseInHandle(uint32_t handle) {
  m_system->StopIn(handle);
  m_system->ResetIn(handle);
  m_system->CloseIn(handle);
}

// A port that another device displaces at its index is closed: nothing could
// address it any more, and its device becomes free to open elsewhere.
bool CMidiEngine::OpenInPort(int device, int port) {
  if (!m_table || port < 0 || port >= kPorts || device < 0 || device >= m_in.Usable()) return false;
  const uint32_t handle = m_system->OpenIn(device, &MidiInputHandler, reinterpret_cast<uintptr_t>(m_table));
  if (handle == 0) return false;
  const uint32_t displaced = m_inHandle[port];
  m_inHandle[port] = handle;
  m_inDevice[size_t(port)] = m_in.names[size_t(device)];
  if (displaced != 0) CloseInHandle(displaced);
  m_system->StartIn(handle);
  return true;
}

bool CMidiEngine::OpenOutPort(int device, int port) {
  if (!m_table || port < 0 || port >= kPorts || device < 0 || device >= m_out.Usable()) return false;
  const uint32_t handle = m_system->OpenOut(device);
  if (handle == 0) return false;
  const size_t field = SlotWord(O::outHandle, port);
  const uint32_t displaced = LoadWord(m_table, field);
  // The callback switches to the new handle first; a send that still goes
  // to the old one after it is closed does nothing.
  StoreWord(m_table, field, handle);
  m_outDevice[size_t(port)] = m_out.names[size_t(device)];
  if (displaced != 0) m_system->CloseOut(displaced);
  return true;
}

bool CMidiEngine::OpenPort(bool input, int device, int port) {
  return input ? OpenInPort(device, port) : OpenOutPort(device, port);
}

std::string CMidiEngine::SavedPort(bool input, int port) const {
  return m_profile.GetString(kPortsSection, (input ? kInKeyPrefix : kOutKeyPrefix) + std::to_string(port));
}

// Every saved key is looked at, whatever the number of devices present: a
// missing device must not hide a port saved at a higher index.
int CMidiEngine::OpenSavedPorts(bool input) {
  const Direction& direction = input ? m_in : m_out;
  int opened = 0;
  for (int n = 0; n < kPorts; ++n) {
    const int device = direction.Find(SavedPort(input, n));
    if (device != -1 && OpenPort(input, device, n)) ++opened;
  }
  return opened;
}

// The warning, with what KORU waits for: no MIDI system, or the saved ports
// that are not connected (it connects them when they appear).
std::string CMidiEngine::StartupWarning() const {
  std::string text = kNoPortsWarning;
  if (IsWithoutMidiSystem()) text += std::string("\n\n") + kNoMidiSystemNote;
  const std::vector<std::string> outputs = AbsentPorts(false);
  const std::vector<std::string> inputs = AbsentPorts(true);
  if (!outputs.empty() || !inputs.empty()) text += "\n";
  for (const auto* names : {&outputs, &inputs})
    for (const std::string& name : *names) text += "\n" + std::string(kNotConnectedPrefix) + name;
  return text;
}

void CMidiEngine::OpenPortsAtStartup(uint32_t mainWindow, CWarningBox& warning) {
  SetNotifyWindow(mainWindow);
  // Devices that came since the engine listed them, before anyone watched.
  std::vector<uint32_t> none;
  m_system->RefreshDevices(none);
  EnumerateDevices();
  // Outputs first, so no input delivers a message before its outputs exist.
  const int outputs = OpenSavedPorts(false);
  const int inputs = OpenSavedPorts(true);
  // The first patch's sends follow at once; they must not be lost.
  m_system->WaitUntilConnectionsCarry();
  if (outputs == 0 || inputs == 0) warning.ShowPortsWarning(StartupWarning());
  ReadSettings();
}

void CMidiEngine::CloseAllPorts() {
  if (!m_table) return;
  // Inputs first, so no callback runs while the outputs go.
  for (uint32_t& handle : m_inHandle) {
    if (handle != 0) CloseInHandle(handle);
    handle = 0;
  }
  m_inDevice.fill(std::string());
  m_outDevice.fill(std::string());
  for (int port = 0; port < kPorts; ++port) {
    const size_t field = SlotWord(O::outHandle, port);
    if (const uint32_t handle = LoadWord(m_table, field)) {
      StoreWord(m_table, field, 0);
      m_system->CloseOut(handle);
    }
  }
  if (LiveTableCompanion(m_table) == m_follow.get()) SetLiveTableCompanion(nullptr, nullptr);
  FreeLiveTable(m_table);
  m_table = nullptr;
  m_follow.reset();
}
