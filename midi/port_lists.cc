// The MIDI Ports dialog's lists: filled from the devices and the ports saved
// in the profile, applied back by opening the chosen ports and saving them.
#include <string>

#include "midi_engine.h"
#include "private_profile.h"

namespace {

// The line holding exactly 'name'. The list's own search matches prefixes
// and ignores case, so for devices "Synth" and "Synth 2" it can return the
// other device's line; moving that line would drop a device from the list
// and show another twice. Such a hit is replaced by an exact search in the
// same order (second line first, first line last).
int LineOf(const CPortList& list, const std::string& name) {
  const int found = list.FindPrefix(name);
  if (found >= 0 && list.Text(found) == name) return found;
  const int count = list.Count();
  for (int i = 1; i <= count; ++i)
    if (list.Text(i % count) == name) return i % count;
  return -1;
}

std::string PortKey(bool input, int n) {
  return (input ? kInKeyPrefix : kOutKeyPrefix) + std::to_string(n);
}

}  // namespace

void CMidiEngine::FillInPortList(CPortList& list) { FillPortList(list, true); }

void CMidiEngine::FillOutPortList(CPortList& list) { FillPortList(list, false); }

void CMidiEngine::ApplyInPortList(const CPortList& list) { ApplyPortList(list, true); }

void CMidiEngine::ApplyOutPortList(const CPortList& list) { ApplyPortList(list, false); }

// Applied in key order, this moves the saved ports, in their saved order, to
// the top of the list, selected.
void CMidiEngine::FillPortList(CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  list.Clear();
  for (int d = 0; d < direction.Usable(); ++d) list.Append(direction.names[d]);
  for (int n = 0; n < direction.Usable(); ++n) {
    const std::string key = PortKey(input, n);
    const std::string name = m_profile.GetString(kPortsSection, key);
    if (direction.Find(name) == -1) {
      m_profile.WriteString(kPortsSection, key, "");
      continue;
    }
    const int p = LineOf(list, name);
    // A selected line above n already stands at an earlier key of the same
    // name; one device has one position, the first one saved.
    if (p < 0 || (p < n && list.IsSelected(p))) continue;
    // Also a line above its key position (after an empty or stale key) is
    // moved down to it, so the saved port index holds.
    list.Delete(p);
    list.Insert(n, name);
    list.SetSelected(n, true);
  }
}

// Nothing is closed for a deselected line: the port stays open until exit.
void CMidiEngine::ApplyPortList(const CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  for (int n = 0; n < direction.Usable(); ++n) {
    const std::string key = PortKey(input, n);
    const std::string text = list.IsSelected(n) ? list.Text(n) : std::string();
    const int device = direction.Find(text);
    if (device == -1) {
      m_profile.WriteString(kPortsSection, key, "");
      continue;
    }
    OpenPort(input, device, n);
    m_profile.WriteString(kPortsSection, key, text);
  }
}
