#include "loopback_midi.h"

#include "live_load_gate.h"

CLoopbackMidiSystem::CLoopbackMidiSystem(size_t sendCapacity) : m_sent(sendCapacity) {}

int CLoopbackMidiSystem::AddInput(const std::string& name) {
  if (m_inputCount == int(kMaxDevices)) return -1;
  m_inputs[m_inputCount].name = name;
  return m_inputCount++;
}

int CLoopbackMidiSystem::AddOutput(const std::string& name) {
  if (m_outputCount == int(kMaxDevices)) return -1;
  m_outputs[m_outputCount].name = name;
  return m_outputCount++;
}

bool CLoopbackMidiSystem::InDeviceName(int device, std::string& name) {
  if (device < 0 || device >= m_inputCount) return false;
  name = m_inputs[device].name;
  return true;
}

bool CLoopbackMidiSystem::OutDeviceName(int device, std::string& name) {
  if (device < 0 || device >= m_outputCount) return false;
  name = m_outputs[device].name;
  return true;
}

void CLoopbackMidiSystem::FailOpenOf(const std::string& name, bool fail) {
  for (int i = 0; i < m_inputCount; ++i)
    if (m_inputs[i].name == name) m_inputs[i].failOpen = fail;
  for (int i = 0; i < m_outputCount; ++i)
    if (m_outputs[i].name == name) m_outputs[i].failOpen = fail;
}

CLoopbackMidiSystem::Input* CLoopbackMidiSystem::FindInput(uint32_t handle) {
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
  if (device < 0 || device >= m_inputCount) return 0;
  Input& in = m_inputs[device];
  if (in.handle != 0 || in.failOpen) return 0;
  in.callback = callback;
  in.instance = instance;
  in.started = false;
  in.handle = m_handles.Next(size_t(device), false);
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
  *in = Input{in->name, 0, false, in->failOpen, nullptr, 0};
  return true;
}

uint32_t CLoopbackMidiSystem::OpenOut(int device) {
  if (device < 0 || device >= m_outputCount) return 0;
  Output& out = m_outputs[device];
  if (out.handle.load(std::memory_order_relaxed) != 0 || out.failOpen) return 0;
  const uint32_t handle = m_handles.Next(size_t(device), true);
  out.handle.store(handle, std::memory_order_release);
  return handle;
}

bool CLoopbackMidiSystem::CloseOut(uint32_t handle) {
  const int device = FindOutput(handle);
  if (device < 0) return false;
  m_outputs[device].handle.store(0, std::memory_order_release);
  return true;
}

void CLoopbackMidiSystem::SendShort(uint32_t handle, uint32_t message) {
  const int device = FindOutput(handle);
  if (device < 0) return;
  const size_t slot = m_sentCount.fetch_add(1, std::memory_order_acq_rel);
  if (slot >= m_sent.size()) {
    m_sentCount.fetch_sub(1, std::memory_order_relaxed);
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_sent[slot] = Sent{handle, message, device};
}

bool CLoopbackMidiSystem::Inject(int inDevice, uint32_t message, uint32_t code) {
  if (inDevice < 0 || inDevice >= m_inputCount) return false;
  const Input& in = m_inputs[inDevice];
  if (in.handle == 0 || !in.started || !in.callback) return false;
  // As the ALSA input thread: waits while a patch load runs.
  const CLiveLoadGate::CReadScope reading(LiveLoadGate());
  in.callback(in.handle, code, in.instance, message, 0);
  return true;
}

std::vector<CLoopbackMidiSystem::Sent> CLoopbackMidiSystem::TakeSent() {
  const size_t count = std::min(m_sentCount.load(std::memory_order_acquire), m_sent.size());
  std::vector<Sent> result(m_sent.begin(), m_sent.begin() + long(count));
  m_sentCount.store(0, std::memory_order_release);
  return result;
}

uint32_t CLoopbackMidiSystem::InHandleOf(int device) const {
  return device >= 0 && device < m_inputCount ? m_inputs[device].handle : 0;
}

uint32_t CLoopbackMidiSystem::OutHandleOf(int device) const {
  return device >= 0 && device < m_outputCount
             ? m_outputs[device].handle.load(std::memory_order_acquire)
             : 0;
}

bool CLoopbackMidiSystem::IsInStarted(int device) const {
  return device >= 0 && device < m_inputCount && m_inputs[device].started;
}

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

std::unique_ptr<CMidiSystem> CreateLoopbackMidiSystem() {
  return std::make_unique<CLoopbackMidiSystem>();
}
