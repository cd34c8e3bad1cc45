// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_system.h"

#include "midi_backends.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

// The one backend of the process. Senders on the driver's thread read the
// pointer; it changes only while no port is open.
std::unique_ptr<CMidiSystem> g_midiSystemOwner;
std::atomic<CMidiSystem*> g_midiSystem{nullptr};
// The active backend is the empty loopback because nothing answered.
bool g_withoutMidiSystem = false;
std::string g_clientName = kDefaultMidiClientName;
// A backend whose close at the end did not return in time; never destroyed.
CMidiSystem* g_closingAtExit = nullptr;

void Install(std::unique_ptr<CMidiSystem> system, bool without = false) {
  g_midiSystem.store(system.get(), std::memory_order_release);
  g_midiSystemOwner = std::move(system);
  g_withoutMidiSystem = without;
}

std::unique_ptr<CMidiSystem> CreateByName(std::string_view name, std::string& error) {
  if (const MidiBackendKind* kind = FindMidiBackend(name)) return kind->create(error);
  error = "no MIDI system of KORU has this name (" + MidiBackendIdList() + ").";
  return nullptr;
}

// The first detected kind that starts, in table order (ALSA when the
// sequencer exists, else JACK when a server answers), else null. 'notes'
// collects why the others were passed over.
std::unique_ptr<CMidiSystem> AutoDetect(std::string& notes) {
  std::string why;
  bool first = true;
  for (const MidiBackendKind& kind : kMidiBackends) {
    if (!kind.detected) continue;
    std::string error;
    if (auto system = kind.create(error)) return system;
    why += (first ? "" : " ") + error;
    first = false;
  }
  notes += "No MIDI system was found (" + why +
           ") KORU runs without MIDI devices and connects when a JACK server starts.\n";
  return nullptr;
}

// The system KORU_MIDI asks for, else the first that answers; null when
// none does. 'notes' says why what was asked for is not used.
std::unique_ptr<CMidiSystem> Choose(std::string& notes) {
  std::unique_ptr<CMidiSystem> system;
  const char* wanted = std::getenv("KORU_MIDI");
  if (wanted && *wanted) {
    std::string error;
    system = CreateByName(wanted, error);
    if (!system) notes = "KORU_MIDI=" + std::string(wanted) + ": " + error + "\n";
  }
  if (system) return system;
  system = AutoDetect(notes);
  if (wanted && *wanted)
    notes += "KORU uses the " + std::string(system ? system->Name() : "loopback") + " MIDI system instead.\n";
  return system;
}

}  // namespace

std::string MidiBackendIdList() {
  std::string list;
  for (size_t i = 0; i < kMidiBackends.size(); ++i)
    list += (i == 0 ? "" : i + 1 == kMidiBackends.size() ? " or " : ", ") + std::string(kMidiBackends[i].id);
  return list;
}

CMidiSystem& StartMidiSystem(std::string* message) {
  std::string notes;
  std::unique_ptr<CMidiSystem> system = Choose(notes);
  if (message) *message = notes;
  if (system)
    Install(std::move(system));
  else
    Install(CreateLoopbackMidiSystem(), true);
  return *g_midiSystem.load(std::memory_order_acquire);
}

bool IsWithoutMidiSystem() { return g_withoutMidiSystem; }

bool RetryStartMidiSystem() {
  if (!g_withoutMidiSystem) return false;
  std::string notes;
  std::unique_ptr<CMidiSystem> system = Choose(notes);
  if (!system) return false;
  Install(std::move(system));
  return true;
}

void SetMidiSystem(std::unique_ptr<CMidiSystem> system) { Install(std::move(system)); }

void SetMidiClientName(const std::string& name) {
  g_clientName = name.empty() ? kDefaultMidiClientName : name;
}

const std::string& MidiClientName() { return g_clientName; }

CMidiSystem& MidiSystem() {
  if (!g_midiSystem.load(std::memory_order_acquire)) Install(CreateLoopbackMidiSystem());
  return *g_midiSystem.load(std::memory_order_acquire);
}

void StopMidiSystem() { Install(CreateLoopbackMidiSystem()); }

const CMidiSystem* MidiSystemClosingAtExit() { return g_closingAtExit; }

bool EndMidiSystemAtExit() {
  CMidiSystem* system = g_midiSystem.load(std::memory_order_acquire);
  if (system && !system->CloseWithin(kExitCloseLimit)) {
    // Its threads may still use it until the process ends.
    g_closingAtExit = g_midiSystemOwner.release();
    Install(CreateLoopbackMidiSystem());
    return false;
  }
  StopMidiSystem();
  return true;
}

void MidiOutShortMsg(uint32_t handle, uint32_t message) {
  if (handle == 0) return;
  if (CMidiSystem* system = g_midiSystem.load(std::memory_order_acquire)) system->SendShort(handle, message);
}
