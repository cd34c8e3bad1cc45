// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI Ports dialog's lists: filled from the devices and the ports saved
// in the profile, applied back by opening the chosen ports and saving them.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "midi_engine.h"
#include "private_profile.h"

namespace {

std::string PortKey(bool input, int n) { return (input ? kInKeyPrefix : kOutKeyPrefix) + std::to_string(n); }

struct Line {
  std::string text;
  bool selected = false;
  bool absent = false;
};

}  // namespace

void CMidiEngine::FillInPortList(CPortList& list) { FillPortList(list, true); }

void CMidiEngine::FillOutPortList(CPortList& list) { FillPortList(list, false); }

void CMidiEngine::ApplyInPortList(const CPortList& list) { ApplyPortList(list, true); }

void CMidiEngine::ApplyOutPortList(const CPortList& list) { ApplyPortList(list, false); }

void CMidiEngine::UpdateInPortList(CPortList& list) { UpdatePortList(list, true); }

void CMidiEngine::UpdateOutPortList(CPortList& list) { UpdatePortList(list, false); }

// Every saved port stands at its port index, selected: a present device's
// line, or the saved name marked absent. One device stands at one position
// (the first key that names it); an absent name is shown once. The other
// devices fill the free positions from the top, in device order, and follow
// below; a free position left over above a saved port is an empty line, so
// no saved port moves. The profile is not changed, but for empty keys
// written back as empty.
void CMidiEngine::FillPortList(CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  std::array<Line, kPorts> placed;
  std::array<bool, kPorts> devicePlaced{};
  int last = -1;
  for (int n = 0; n < kPorts; ++n) {
    const std::string name = SavedPort(input, n);
    if (name.empty()) continue;
    int device = -1;
    for (int d = 0; d < direction.Usable() && device < 0; ++d)
      if (!devicePlaced[size_t(d)] && direction.names[size_t(d)] == name) device = d;
    const bool absent = direction.Find(name) == -1;
    const bool shown = std::any_of(placed.begin(), placed.end(),
                                   [&](const Line& line) { return line.absent && line.text == name; });
    if (device < 0 && (!absent || shown)) continue;
    if (device >= 0) devicePlaced[size_t(device)] = true;
    placed[size_t(n)] = Line{name, true, absent};
    last = n;
  }
  std::vector<Line> lines;
  int next = 0;  // the next device not placed
  const auto nextDevice = [&]() -> const std::string* {
    while (next < direction.Usable() && devicePlaced[size_t(next)]) ++next;
    return next < direction.Usable() ? &direction.names[size_t(next++)] : nullptr;
  };
  for (int n = 0; n <= last; ++n) {
    const std::string* free = placed[size_t(n)].selected ? nullptr : nextDevice();
    lines.push_back(placed[size_t(n)].selected ? placed[size_t(n)] : Line{free ? *free : ""});
  }
  while (const std::string* rest = nextDevice()) lines.push_back(Line{*rest});

  list.Clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    list.Append(lines[i].text);
    list.SetSelected(int(i), lines[i].selected);
    list.SetAbsent(int(i), lines[i].absent);
  }
  for (int n = 0; n < direction.Usable(); ++n)
    if (SavedPort(input, n).empty()) m_profile.WriteString(kPortsSection, PortKey(input, n), "");
}

// Stores a handle at a port index; the callback switches to it at once.
void CMidiEngine::SetPortHandle(bool input, int port, uint32_t handle) {
  if (input)
    m_inHandle[size_t(port)] = handle;
  else
    StoreWord(m_table, SlotWord(LiveOffset::outHandle, port), handle);
}

// OK connects again what lost its connection, then makes the open ports
// what the list shows, so every port index reaches the device shown at its
// line at once: a port that is open at another index moves there under its
// handle (a JACK or ALSA connection is kept, nothing is sent twice), ports
// that no selected line shows are closed, and the remaining selected lines'
// devices are opened. A selected line marked absent keeps its key and, when
// its port is open (disconnected), the port, so it connects when the device
// is back. Outputs that moved or opened are due the live patch.
void CMidiEngine::ApplyPortList(const CPortList& list, bool input) {
  std::vector<uint32_t> reconnected;
  m_system->RefreshDevices(reconnected);
  EnumerateDevices();
  NoteReconnected(reconnected);
  const Direction& direction = input ? m_in : m_out;
  std::array<std::string, kPorts>& openDevice = input ? m_inDevice : m_outDevice;
  const int count = std::min(std::max(list.Count(), direction.Usable()), kPorts);

  std::array<std::string, kPorts> wanted;
  for (int n = 0; n < count; ++n)
    if (list.IsSelected(n)) wanted[size_t(n)] = list.Text(n);

  // Which open port each position keeps or takes over: its own when it
  // shows the same device, else the one open elsewhere.
  std::array<uint32_t, kPorts> before{};
  for (int n = 0; n < kPorts; ++n) before[size_t(n)] = input ? InHandle(n) : OutHandle(n);
  std::array<int, kPorts> from;
  from.fill(-1);
  std::array<bool, kPorts> taken{};
  const auto take = [&](int n, bool ownOnly) {
    const std::string& name = wanted[size_t(n)];
    if (name.empty() || from[size_t(n)] >= 0) return;
    for (int m = 0; m < kPorts; ++m) {
      if (ownOnly && m != n) continue;
      if (!taken[size_t(m)] && before[size_t(m)] != 0 && openDevice[size_t(m)] == name) {
        from[size_t(n)] = m;
        taken[size_t(m)] = true;
        return;
      }
    }
  };
  for (int n = 0; n < kPorts; ++n) take(n, true);
  for (int n = 0; n < kPorts; ++n) take(n, false);

  std::array<std::string, kPorts> devices;
  for (int n = 0; n < kPorts; ++n) {
    const int m = from[size_t(n)];
    const uint32_t handle = m >= 0 ? before[size_t(m)] : 0;
    if (m >= 0) devices[size_t(n)] = openDevice[size_t(m)];
    if (handle != before[size_t(n)]) {
      SetPortHandle(input, n, handle);
      if (!input && handle != 0) m_reconnectedOut.set(size_t(n));
    }
  }
  openDevice = devices;
  // The callback no longer reaches the ports left over: they go.
  for (int m = 0; m < kPorts; ++m) {
    if (taken[size_t(m)] || before[size_t(m)] == 0) continue;
    if (input)
      CloseInHandle(before[size_t(m)]);
    else
      m_system->CloseOut(before[size_t(m)]);
  }

  for (int n = 0; n < count; ++n) {
    const std::string key = PortKey(input, n);
    const std::string& text = wanted[size_t(n)];
    const int device = direction.Find(text);
    if (device == -1) {
      const bool keep = !text.empty() && list.IsAbsent(n);
      m_profile.WriteString(kPortsSection, key, keep ? text : "");
      continue;
    }
    if (from[size_t(n)] < 0 && OpenPort(input, device, n) && !input) m_reconnectedOut.set(size_t(n));
    m_profile.WriteString(kPortsSection, key, text);
  }
}

void CMidiEngine::UpdatePortList(CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  std::vector<std::string> unshown(direction.names.begin(), direction.names.begin() + direction.Usable());
  std::vector<int> gone;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string text = list.Text(i);
    if (text.empty()) continue;
    const auto present = std::find(unshown.begin(), unshown.end(), text);
    if (present != unshown.end()) {
      unshown.erase(present);
      list.SetAbsent(i, false);
    } else if (list.IsSelected(i) || list.IsAbsent(i)) {
      list.SetAbsent(i, true);
    } else {
      gone.push_back(i);
    }
  }
  const auto selectedBelow = [&](int line) {
    for (int i = line + 1; i < list.Count(); ++i)
      if (list.IsSelected(i)) return true;
    return false;
  };
  for (auto line = gone.rbegin(); line != gone.rend(); ++line) {
    list.Delete(*line);
    if (selectedBelow(*line - 1)) list.Insert(*line, "");
  }
  while (list.Count() > 0 && list.Text(list.Count() - 1).empty()) list.Delete(list.Count() - 1);
  for (const std::string& name : unshown) list.Append(name);
}
