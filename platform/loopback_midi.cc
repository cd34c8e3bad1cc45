// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_midi.h"

#include "device_watch.h"
#include "live_load_gate.h"

// Simulates a MIDI system in memory: inputs and outputs live in two fixed arrays of entries that
// are marked absent rather than erased. Callers pass device ids, which count present entries only
// and so shift on a removal; EntryOf turns an id into an entry index, while handles stay tied to
// their entry. Opening gives out a handle, StartIn lets Inject call the callback, and SendShort
// records into m_sent until TakeSent copies it out. Removing a device or stopping the server
// clears only the connected flags, and RefreshDevices sets them again.
CLoopbackMidiSystem::CLoopbackMidiSystem(size_t sendCapacity) : m_sent(sendCapacity) {}

template <typename Entries>
int CLoopbackMidiSystem::EntryOf(const Entries& entries, int count, int device) {
  // A negative id would never count down to 0 in the loop, so it is refused here.
  if (device < 0) return -1;
  // The id counts down on present entries only, because && skips the decrement for absent ones.
  // With entries A, removed B and C, id 1 passes A, skips B and returns entry 2.
  for (int i = 0; i < count; ++i)
    if (entries[size_t(i)].present && device-- == 0) return i;
  return -1;
}

template <typename Entries>
int CLoopbackMidiSystem::PresentCount(const Entries& entries, int count) {
  int present = 0;
  for (int i = 0; i < count; ++i) present += entries[size_t(i)].present;
  return present;
}

namespace {

// The device id of an entry: the present entries before it.
template <typename Entries>
int DeviceOf(const Entries& entries, int entry) {
  int device = 0;
  for (int i = 0; i < entry; ++i) device += entries[size_t(i)].present;
  return device;
}

// An entry of that name that was removed, else a new one; -1 when full.
template <typename Entries>
int EntryForAdd(Entries& entries, int& count, const std::string& name) {
  // Removed entries are searched before the capacity check, so a known name can return even when
  // the array is full. A name that is still present gets a second entry.
  for (int i = 0; i < count; ++i)
    if (!entries[size_t(i)].present && entries[size_t(i)].name == name) return i;
  if (count == int(std::size(entries))) return -1;
  entries[size_t(count)].name = name;
  return count++;
}

template <typename Entries>
int PresentEntryNamed(const Entries& entries, int count, const std::string& name) {
  for (int i = 0; i < count; ++i)
    if (entries[size_t(i)].present && entries[size_t(i)].name == name) return i;
  return -1;
}

}  // namespace

// Returns -1 when all 64 entries are used. A port still open on a returning entry stays
// disconnected here; RefreshDevices connects it.
int CLoopbackMidiSystem::AddInput(const std::string& name) {
  const int entry = EntryForAdd(m_inputs, m_inputCount, name);
  if (entry < 0) return -1;
  m_inputs[size_t(entry)].present = true;
  AnnounceDevicesChanged();
  return DeviceOf(m_inputs, entry);
}

int CLoopbackMidiSystem::AddOutput(const std::string& name) {
  const int entry = EntryForAdd(m_outputs, m_outputCount, name);
  if (entry < 0) return -1;
  m_outputs[size_t(entry)].present = true;
  AnnounceDevicesChanged();
  return DeviceOf(m_outputs, entry);
}

bool CLoopbackMidiSystem::RemoveInput(const std::string& name) {
  const int entry = PresentEntryNamed(m_inputs, m_inputCount, name);
  if (entry < 0) return false;
  m_inputs[size_t(entry)].present = false;
  // Handle, callback and started flag stay, so a reconnected port delivers again without another
  // StartIn.
  m_inputs[size_t(entry)].connected = false;
  AnnounceDevicesChanged();
  return true;
}

bool CLoopbackMidiSystem::RemoveOutput(const std::string& name) {
  const int entry = PresentEntryNamed(m_outputs, m_outputCount, name);
  if (entry < 0) return false;
  m_outputs[size_t(entry)].present = false;
  // Released for senders on other threads: SendShort then counts the message as disconnected
  // instead of recording it.
  m_outputs[size_t(entry)].connected.store(false, std::memory_order_release);
  AnnounceDevicesChanged();
  return true;
}

// Leaves m_linked set, so devices are still listed and ServerRunning stays true until the next
// RefreshDevices. The present flags are untouched, so the same devices return with the server.
void CLoopbackMidiSystem::StopServer() {
  m_serverUp = false;
  for (int i = 0; i < m_inputCount; ++i) m_inputs[size_t(i)].connected = false;
  for (int i = 0; i < m_outputCount; ++i)
    m_outputs[size_t(i)].connected.store(false, std::memory_order_release);
  AnnounceDevicesChanged();
}

// Restores the link only; open ports stay disconnected until RefreshDevices. With the server down
// it reports the link as it stands, which is still true between StopServer and the next refresh.
bool CLoopbackMidiSystem::Reconnect() {
  if (m_serverUp) m_linked = true;
  return m_linked;
}

int CLoopbackMidiSystem::InDeviceCount() { return m_linked ? PresentCount(m_inputs, m_inputCount) : 0; }

int CLoopbackMidiSystem::OutDeviceCount() { return m_linked ? PresentCount(m_outputs, m_outputCount) : 0; }

bool CLoopbackMidiSystem::InDeviceName(int device, std::string& name) {
  const int entry = EntryOf(m_inputs, m_inputCount, device);
  if (entry < 0 || !m_linked) return false;
  name = m_inputs[size_t(entry)].name;
  return true;
}

bool CLoopbackMidiSystem::OutDeviceName(int device, std::string& name) {
  const int entry = EntryOf(m_outputs, m_outputCount, device);
  if (entry < 0 || !m_linked) return false;
  name = m_outputs[size_t(entry)].name;
  return true;
}

// Sets the flag on every entry of that name, present or not. Opening does not clear it, so opens
// fail until a call with false.
void CLoopbackMidiSystem::FailOpenOf(const std::string& name, bool fail) {
  for (int i = 0; i < m_inputCount; ++i)
    if (m_inputs[i].name == name) m_inputs[i].failOpen = fail;
  for (int i = 0; i < m_outputCount; ++i)
    if (m_outputs[i].name == name) m_outputs[i].failOpen = fail;
}

CLoopbackMidiSystem::Input* CLoopbackMidiSystem::FindInput(uint32_t handle) {
  // Closed entries hold handle 0, so without this check 0 would match the first closed input.
  if (handle == 0) return nullptr;
  for (int i = 0; i < m_inputCount; ++i)
    if (m_inputs[i].handle == handle) return &m_inputs[i];
  return nullptr;
}

int CLoopbackMidiSystem::FindOutput(uint32_t handle) const {
  const Output* out = FindHandleSlot(m_outputs, handle, true);
  return out ? int(out - m_outputs.data()) : -1;
}

uint32_t CLoopbackMidiSystem::OpenIn(int device, MidiInProc callback, uintptr_t instance) {
  const int entry = EntryOf(m_inputs, m_inputCount, device);
  if (entry < 0 || !m_linked) return 0;
  Input& in = m_inputs[size_t(entry)];
  // An entry carries one port at a time; a second open gets 0 until CloseIn.
  if (in.handle != 0 || in.failOpen) return 0;
  in.callback = callback;
  in.instance = instance;
  in.started = false;
  in.connected = true;
  // The handle packs serial, direction and entry: serial 1 on entry 2 gives 0x102 for an input,
  // and would give 0x182 for an output.
  in.handle = m_handles.Next(size_t(entry), false);
  return in.handle;
}

bool CLoopbackMidiSystem::StartIn(uint32_t handle) {
  Input* in = FindInput(handle);
  if (!in) return false;
  in->started = true;
  return true;
}

bool CLoopbackMidiSystem::StopIn(uint32_t handle) {
  Input* in = FindInput(handle);
  if (!in) return false;
  in->started = false;
  return true;
}

// A reset also stops the input, as CMidiSystem promises.
bool CLoopbackMidiSystem::ResetIn(uint32_t handle) { return StopIn(handle); }

bool CLoopbackMidiSystem::CloseIn(uint32_t handle) {
  Input* in = FindInput(handle);
  if (!in) return false;
  in->handle = 0;
  in->started = false;
  in->connected = false;
  in->callback = nullptr;
  in->instance = 0;
  return true;
}

uint32_t CLoopbackMidiSystem::OpenOut(int device) {
  const int entry = EntryOf(m_outputs, m_outputCount, device);
  if (entry < 0 || !m_linked) return 0;
  Output& out = m_outputs[size_t(entry)];
  if (out.handle.load(std::memory_order_relaxed) != 0 || out.failOpen) return 0;
  const uint32_t handle = m_handles.Next(size_t(entry), true);
  // Connected is stored before the handle is published, so a sender that finds the new handle does
  // not see the port as disconnected.
  out.connected.store(true, std::memory_order_release);
  out.handle.store(handle, std::memory_order_release);
  return handle;
}

bool CLoopbackMidiSystem::CloseOut(uint32_t handle) {
  const int entry = FindOutput(handle);
  if (entry < 0) return false;
  m_outputs[size_t(entry)].handle.store(0, std::memory_order_release);
  m_outputs[size_t(entry)].connected.store(false, std::memory_order_release);
  return true;
}

void CLoopbackMidiSystem::SendShort(uint32_t handle, uint32_t message) {
  const int entry = FindOutput(handle);
  if (entry < 0) return;
  if (!m_outputs[size_t(entry)].connected.load(std::memory_order_acquire)) {
    m_disconnected.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The atomic increment gives each concurrent sender its own slot, so records are written without
  // a lock.
  const size_t slot = m_sentCount.fetch_add(1, std::memory_order_acq_rel);
  if (slot >= m_sent.size()) {
    // Takes back the claim on a full record. With 65536 slots, the claim of slot 65536 is undone
    // and counted as dropped.
    m_sentCount.fetch_sub(1, std::memory_order_relaxed);
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_sent[slot] = Sent{handle, message, entry};
}

void CLoopbackMidiSystem::RefreshDevices(std::vector<uint32_t>& reconnected) {
  // The link is dropped here, not in StopServer. If the server was started again before this call,
  // the link survives and the ports reconnect at once.
  if (!m_serverUp) m_linked = false;
  if (!m_linked) return;
  for (int i = 0; i < m_inputCount; ++i) {
    Input& in = m_inputs[size_t(i)];
    // Skips closed ports, those still connected and those whose device is absent. Handles are
    // appended to the caller's list, which is not cleared first.
    if (in.handle == 0 || in.connected || !in.present) continue;
    in.connected = true;
    reconnected.push_back(in.handle);
  }
  for (int i = 0; i < m_outputCount; ++i) {
    Output& out = m_outputs[size_t(i)];
    const uint32_t handle = out.handle.load(std::memory_order_relaxed);
    if (handle == 0 || out.connected.load(std::memory_order_relaxed) || !out.present) continue;
    out.connected.store(true, std::memory_order_release);
    reconnected.push_back(handle);
  }
}

bool CLoopbackMidiSystem::IsConnected(uint32_t handle) {
  // The direction bit keeps input and output handles apart, so trying inputs first cannot match an
  // output. An unknown or closed handle gives false.
  if (const Input* in = FindInput(handle)) return in->connected;
  const int entry = FindOutput(handle);
  return entry >= 0 && m_outputs[size_t(entry)].connected.load(std::memory_order_acquire);
}

bool CLoopbackMidiSystem::Inject(int inDevice, uint32_t message, uint32_t code) {
  const int entry = EntryOf(m_inputs, m_inputCount, inDevice);
  if (entry < 0) return false;
  const Input& in = m_inputs[size_t(entry)];
  // Checked before entering the gate, so a refused message returns without waiting for a load.
  if (in.handle == 0 || !in.started || !in.callback || !in.connected) return false;
  // As the ALSA input thread: waits while a patch load runs.
  const CLiveLoadGate::CReadScope reading(LiveLoadGate());
  in.callback(in.handle, code, in.instance, message, 0);
  return true;
}

std::vector<CLoopbackMidiSystem::Sent> CLoopbackMidiSystem::TakeSent() {
  // The counter can briefly exceed the capacity while a full send is undone; the minimum keeps the
  // copy inside the record.
  const size_t count = std::min(m_sentCount.load(std::memory_order_acquire), m_sent.size());
  std::vector<Sent> result(m_sent.begin(), m_sent.begin() + long(count));
  m_sentCount.store(0, std::memory_order_release);
  return result;
}

uint32_t CLoopbackMidiSystem::InHandleOf(int device) const {
  const int entry = EntryOf(m_inputs, m_inputCount, device);
  return entry >= 0 ? m_inputs[size_t(entry)].handle : 0;
}

uint32_t CLoopbackMidiSystem::OutHandleOf(int device) const {
  const int entry = EntryOf(m_outputs, m_outputCount, device);
  return entry >= 0 ? m_outputs[size_t(entry)].handle.load(std::memory_order_acquire) : 0;
}

bool CLoopbackMidiSystem::IsInStarted(int device) const {
  const int entry = EntryOf(m_inputs, m_inputCount, device);
  return entry >= 0 && m_inputs[size_t(entry)].started;
}

// Counts handles, so ports whose device was removed are included.
int CLoopbackMidiSystem::OpenInCount() const {
  int n = 0;
  for (int i = 0; i < m_inputCount; ++i) n += m_inputs[i].handle != 0;
  return n;
}

int CLoopbackMidiSystem::OpenOutCount() const {
  int n = 0;
  for (int i = 0; i < m_outputCount; ++i) n += m_outputs[i].handle.load() != 0;
  return n;
}

std::unique_ptr<CMidiSystem> CreateLoopbackMidiSystem() { return std::make_unique<CLoopbackMidiSystem>(); }
