#include "jack_midi.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "device_names.h"
#include "midi_handles.h"
#include "midi_event_split.h"
#include "midi_message.h"

namespace {

static_assert(CJackMidiSystem::kSlots <= kHandleSlotMask + 1);
constexpr auto kCycleWaitLimit = std::chrono::seconds(2);
// How long the feeder waits for a cycle before it looks again, in case the
// server stopped running cycles.
constexpr auto kFeederWaitLimit = std::chrono::milliseconds(100);

void Silent(const char*) {}

std::vector<std::string> PortsOfOthers(jack_client_t* client, unsigned long flags) {
  const std::string own = std::string(jack_get_client_name(client)) + ":";
  std::vector<std::string> ports;
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** name = names; *name; ++name)
      if (std::string_view(*name).substr(0, own.size()) != own) ports.emplace_back(*name);
    jack_free(names);
  }
  return ports;
}

std::string ServerName() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  return name && *name ? name : "default";
}

}  // namespace

std::unique_ptr<CMidiSystem> CreateJackMidiSystem(std::string& error) {
  return CJackMidiSystem::Create(error);
}

std::unique_ptr<CJackMidiSystem> CJackMidiSystem::Create(std::string& error) {
  // libjack's own messages would only repeat ours on the console.
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
  jack_status_t status{};
  jack_client_t* client = jack_client_open(MidiClientName().c_str(), JackNoStartServer, &status);
  if (!client) {
    error = "No JACK server \"" + ServerName() + "\" is running; KORU does not start one.";
    return nullptr;
  }
  auto system = std::make_unique<CJackMidiSystem>(client);
  if (jack_activate(client) != 0) {
    error = "KORU could not take part in the processing of the JACK server \"" + ServerName() +
            "\".";
    return nullptr;
  }
  return system;
}

CJackMidiSystem::CJackMidiSystem(jack_client_t* client) : m_client(client) {
  m_sampleRate = jack_get_sample_rate(client);
  sem_init(&m_feedSignal, 0, 0);
  m_feeder = std::thread(&CJackMidiSystem::RunFeeder, this);
  jack_set_process_callback(client, &CJackMidiSystem::OnProcess, this);
  jack_on_shutdown(client, &CJackMidiSystem::OnShutdown, this);
  ListDevices();
}

CJackMidiSystem::~CJackMidiSystem() {
  StopFeeder();
  jack_deactivate(m_client);
  jack_client_close(m_client);
  sem_destroy(&m_feedSignal);  // no cycle can post it any more
}

void CJackMidiSystem::ListDevices() {
  // Other clients' outputs are KORU's input devices, and the other way round.
  const auto sources = PortsOfOthers(m_client, JackPortIsOutput);
  const auto destinations = PortsOfOthers(m_client, JackPortIsInput);
  const auto sourceNames = MakeDeviceNames(sources);
  const auto destinationNames = MakeDeviceNames(destinations);
  for (size_t i = 0; i < sources.size(); ++i) m_inDevices.push_back({sources[i], sourceNames[i]});
  for (size_t i = 0; i < destinations.size(); ++i)
    m_outDevices.push_back({destinations[i], destinationNames[i]});
}

bool CJackMidiSystem::InDeviceName(int device, std::string& name) {
  return DeviceNameAt(m_inDevices, device, name);
}

bool CJackMidiSystem::OutDeviceName(int device, std::string& name) {
  return DeviceNameAt(m_outDevices, device, name);
}

std::string CJackMidiSystem::InDevicePort(int device) const {
  return device >= 0 && size_t(device) < m_inDevices.size() ? m_inDevices[size_t(device)].port : "";
}

std::string CJackMidiSystem::OutDevicePort(int device) const {
  return device >= 0 && size_t(device) < m_outDevices.size() ? m_outDevices[size_t(device)].port
                                                             : "";
}

std::string CJackMidiSystem::ClientName() const { return jack_get_client_name(m_client); }

// ---- handles ---------------------------------------------------------------

CJackMidiSystem::InSlot* CJackMidiSystem::FindIn(uint32_t handle) {
  return FindHandleSlot(m_inSlots, handle, false);
}

// Any thread; wait-free.
const CJackMidiSystem::OutSlot* CJackMidiSystem::FindOut(uint32_t handle) const {
  return FindHandleSlot(m_outSlots, handle, true);
}

// Any thread; wait-free.
CJackMidiSystem::OutSlot* CJackMidiSystem::FindOut(uint32_t handle) {
  return const_cast<OutSlot*>(std::as_const(*this).FindOut(handle));
}

std::string CJackMidiSystem::PortOfHandle(uint32_t handle) const {
  jack_port_t* port = nullptr;
  if (const OutSlot* out = FindOut(handle)) {
    port = out->port.load();
  } else if (const InSlot* in = FindHandleSlot(m_inSlots, handle, false)) {
    port = in->port.load();
  }
  return port ? jack_port_name(port) : "";
}

jack_port_t* CJackMidiSystem::PortFor(std::atomic<jack_port_t*>& port,
                                      const std::string& shortName, unsigned long flags) {
  if (jack_port_t* existing = port.load()) return existing;
  jack_port_t* created =
      jack_port_register(m_client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
  port.store(created, std::memory_order_release);
  return created;
}

// Once this returns, no process cycle that could have seen a port's old
// handle is still running. UI thread; waits at most a cycle (with a limit
// in case the server stopped).
void CJackMidiSystem::WaitUntilCycleEnds() {
  if (!m_inProcess.load()) return;
  const uint64_t cycle = m_cycles.load();
  const auto deadline = std::chrono::steady_clock::now() + kCycleWaitLimit;
  while (m_inProcess.load() && m_cycles.load() == cycle && !m_serverGone.load() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
}

// ---- inputs ----------------------------------------------------------------

uint32_t CJackMidiSystem::OpenIn(int device, MidiInProc callback, uintptr_t instance) {
  if (device < 0 || device >= InDeviceCount() || !callback || m_serverGone.load()) return 0;
  size_t free = kSlots;
  for (size_t i = 0; i < kSlots; ++i) {
    if (m_inSlots[i].handle.load() != 0 && m_inSlots[i].device == device) return 0;
    if (m_inSlots[i].handle.load() == 0 && free == kSlots) free = i;
  }
  if (free == kSlots) return 0;
  InSlot& slot = m_inSlots[free];
  jack_port_t* port = PortFor(slot.port, "in_" + std::to_string(free + 1), JackPortIsInput);
  if (!port) return 0;
  const int connected =
      jack_connect(m_client, m_inDevices[size_t(device)].port.c_str(), jack_port_name(port));
  if (connected != 0 && connected != EEXIST) return 0;
  slot.callback = callback;
  slot.instance = instance;
  slot.device = device;
  slot.started.store(false);
  const uint32_t handle = m_handles.Next(free, false);
  slot.handle.store(handle, std::memory_order_release);
  return handle;
}

bool CJackMidiSystem::StartIn(uint32_t handle) {
  InSlot* slot = FindIn(handle);
  if (!slot) return false;
  slot->startFrame.store(jack_frame_time(m_client));
  slot->started.store(true, std::memory_order_release);
  return true;
}

bool CJackMidiSystem::StopIn(uint32_t handle) {
  InSlot* slot = FindIn(handle);
  if (!slot) return false;
  slot->started.store(false);
  WaitUntilCycleEnds();
  return true;
}

// A reset also stops the input, as CMidiSystem promises.
bool CJackMidiSystem::ResetIn(uint32_t handle) { return StopIn(handle); }

bool CJackMidiSystem::CloseIn(uint32_t handle) {
  InSlot* slot = FindIn(handle);
  if (!slot) return false;
  slot->started.store(false);
  slot->handle.store(0);
  WaitUntilCycleEnds();
  jack_port_disconnect(m_client, slot->port.load());
  slot->device = -1;
  slot->callback = nullptr;
  return true;
}

// ---- outputs ---------------------------------------------------------------

uint32_t CJackMidiSystem::OpenOut(int device) {
  if (device < 0 || device >= OutDeviceCount() || m_serverGone.load()) return 0;
  size_t free = kSlots;
  for (size_t i = 0; i < kSlots; ++i) {
    if (m_outSlots[i].handle.load() != 0 && m_outSlots[i].device == device) return 0;
    if (m_outSlots[i].handle.load() == 0 && free == kSlots) free = i;
  }
  if (free == kSlots) return 0;
  OutSlot& slot = m_outSlots[free];
  jack_port_t* port = PortFor(slot.port, "out_" + std::to_string(free + 1), JackPortIsOutput);
  if (!port) return 0;
  const int connected =
      jack_connect(m_client, jack_port_name(port), m_outDevices[size_t(device)].port.c_str());
  if (connected != 0 && connected != EEXIST) return 0;
  slot.device = device;
  const uint32_t handle = m_handles.Next(free, true);
  slot.handle.store(handle, std::memory_order_release);
  return handle;
}

bool CJackMidiSystem::CloseOut(uint32_t handle) {
  OutSlot* slot = FindOut(handle);
  if (!slot) return false;
  // Queued sends carry the old handle; the process callback drops them.
  // Held ones go at once.
  slot->handle.store(0);
  {
    const std::lock_guard lock(m_feedLock);
    m_heldCount -= slot->held.size();
    slot->held.clear();
  }
  WaitUntilCycleEnds();
  jack_port_disconnect(m_client, slot->port.load());
  slot->device = -1;
  return true;
}

// JACK process thread or any other thread; wait-free.
bool CJackMidiSystem::OnProcessThread() const {
  return m_inProcess.load(std::memory_order_relaxed) &&
         pthread_equal(pthread_self(), m_processThread.load(std::memory_order_relaxed));
}

// JACK process thread (from the input callback) or the UI thread; wait-free.
void CJackMidiSystem::SendShort(uint32_t handle, uint32_t message) {
  OutSlot* slot = FindOut(handle);
  if (!slot) return;
  std::array<uint8_t, 3> bytes;
  const int length = UnpackShortMessage(message, bytes);
  if (length == 0) {
    m_invalidSends.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (OnProcessThread()) {
    if (!slot->buffer ||
        jack_midi_event_write(slot->buffer, m_currentFrame, bytes.data(), size_t(length)) != 0)
      m_lostCallbackSends.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  QueueFromOutside(*slot, QueuedSend{handle, message});
}

// ---- sends held beyond the rings -------------------------------------------

// UI thread. Into the ring, unless sends are held already: the new one
// then waits behind them, so the order stays.
void CJackMidiSystem::QueueFromOutside(OutSlot& slot, const QueuedSend& send) {
  const std::lock_guard lock(m_feedLock);
  if (slot.held.empty() && slot.ring.Push(send)) return;
  if (m_heldCount >= kHeldCapacity || m_serverGone.load()) {
    m_fullRingSends.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  slot.held.push_back(send);
  if (m_heldCount++ == 0) {
    m_feedWanted.store(true, std::memory_order_relaxed);
    sem_post(&m_feedSignal);
  }
}

size_t CJackMidiSystem::HeldSends() {
  const std::lock_guard lock(m_feedLock);
  return m_heldCount;
}

// Moves held sends into their rings while there is room. Under m_feedLock;
// true while some are still held.
bool CJackMidiSystem::FeedRings() {
  const bool gone = m_serverGone.load();
  for (OutSlot& slot : m_outSlots) {
    while (!slot.held.empty() && (gone || slot.ring.Push(slot.held.front()))) {
      // With the server gone no cycle will take them: counted as lost.
      if (gone) m_fullRingSends.fetch_add(1, std::memory_order_relaxed);
      slot.held.pop_front();
      --m_heldCount;
    }
  }
  return m_heldCount > 0;
}

// The feeder thread: sleeps while nothing is held; otherwise fills the
// rings after every cycle (the process thread posts m_feedSignal).
void CJackMidiSystem::RunFeeder() {
  for (;;) {
    bool waiting = false;
    {
      const std::lock_guard lock(m_feedLock);
      if (m_feederStop) return;
      waiting = FeedRings();
      m_feedWanted.store(waiting, std::memory_order_relaxed);
    }
    if (!waiting) {
      while (sem_wait(&m_feedSignal) != 0 && errno == EINTR) {
      }
      continue;
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const auto limit = std::chrono::nanoseconds(kFeederWaitLimit).count();
    until.tv_nsec += long(limit % 1000000000);
    until.tv_sec += time_t(limit / 1000000000) + until.tv_nsec / 1000000000;
    until.tv_nsec %= 1000000000;
    sem_clockwait(&m_feedSignal, CLOCK_MONOTONIC, &until);
  }
}

void CJackMidiSystem::StopFeeder() {
  {
    const std::lock_guard lock(m_feedLock);
    m_feederStop = true;
  }
  sem_post(&m_feedSignal);
  if (m_feeder.joinable()) m_feeder.join();
  m_feedWanted.store(false);
}

MidiLossCounts CJackMidiSystem::LossCounts() const {
  MidiLossCounts counts;
  counts.inputOverflows = InputOverflows();
  counts.malformedInputs = MalformedInputs();
  counts.callbackOverflows = LostCallbackSends();
  counts.fullQueueSends = FullRingSends();
  counts.invalidSends = InvalidSends();
  return counts;
}

// ---- the process callback --------------------------------------------------

// JACK process thread; wait-free.
int CJackMidiSystem::OnProcess(jack_nframes_t frames, void* self) {
  static_cast<CJackMidiSystem*>(self)->Process(frames);
  return 0;
}

// JACK notification thread; wait-free.
void CJackMidiSystem::OnShutdown(void* self) {
  static_cast<CJackMidiSystem*>(self)->m_serverGone.store(true);
}

// JACK process thread; wait-free.
void CJackMidiSystem::Process(jack_nframes_t frames) {
  m_processThread.store(pthread_self(), std::memory_order_relaxed);
  m_inProcess.store(true);
  m_currentFrame = 0;
  for (OutSlot& slot : m_outSlots) PrepareOutput(slot, frames);
  DispatchInputs(frames);
  for (OutSlot& slot : m_outSlots) slot.buffer = nullptr;
  m_inProcess.store(false);
  m_cycles.fetch_add(1, std::memory_order_release);
  // The rings have room again: wake the feeder of the held sends. A post
  // neither locks nor waits.
  if (m_feedWanted.load(std::memory_order_relaxed)) sem_post(&m_feedSignal);
}

// Clears the port's buffer and writes the sends queued since the last
// cycle at frame 0, keeping a quarter of the buffer for the callback's own
// sends of this cycle; the rest waits for the next cycle. JACK process
// thread; wait-free.
void CJackMidiSystem::PrepareOutput(OutSlot& slot, jack_nframes_t frames) {
  jack_port_t* port = slot.port.load(std::memory_order_acquire);
  if (!port) return;
  slot.buffer = jack_port_get_buffer(port, frames);
  jack_midi_clear_buffer(slot.buffer);
  if (m_reserveBytes == 0) m_reserveBytes = jack_midi_max_event_size(slot.buffer) / 4 + 1;
  const uint32_t handle = slot.handle.load(std::memory_order_acquire);
  while (const QueuedSend* send = slot.ring.Front()) {
    if (send->handle == handle) {
      if (jack_midi_max_event_size(slot.buffer) < m_reserveBytes) break;
      std::array<uint8_t, 3> bytes;
      const int length = UnpackShortMessage(send->message, bytes);
      if (jack_midi_event_write(slot.buffer, 0, bytes.data(), size_t(length)) != 0) break;
    }
    slot.ring.DropFront();  // written, or sent to a port closed since
  }
}

// Hands every event of every started input to its callback, all inputs
// merged in frame order (the earlier port first on a tie), so the
// callback's sends land in the output buffers in frame order. JACK process
// thread; wait-free.
void CJackMidiSystem::DispatchInputs(jack_nframes_t frames) {
  std::array<InCursor, kSlots> cursors;
  size_t open = 0;
  for (InSlot& slot : m_inSlots) {
    const uint32_t handle = slot.handle.load(std::memory_order_acquire);
    if (handle == 0 || !slot.started.load(std::memory_order_acquire)) continue;
    void* buffer = jack_port_get_buffer(slot.port.load(std::memory_order_acquire), frames);
    if (const uint32_t lost = jack_midi_get_lost_event_count(buffer))
      m_inputOverflows.fetch_add(lost, std::memory_order_relaxed);
    const uint32_t count = jack_midi_get_event_count(buffer);
    if (count > 0) cursors[open++] = InCursor{&slot, handle, buffer, count, 0};
  }
  for (;;) {
    InCursor* earliest = nullptr;
    jack_midi_event_t event{};
    for (size_t i = 0; i < open; ++i) {
      InCursor& cursor = cursors[i];
      jack_midi_event_t candidate;
      while (cursor.next < cursor.count &&
             jack_midi_event_get(&candidate, cursor.buffer, cursor.next) != 0)
        ++cursor.next;
      if (cursor.next == cursor.count) continue;
      if (!earliest || candidate.time < event.time) {
        earliest = &cursor;
        event = candidate;
      }
    }
    if (!earliest) return;
    ++earliest->next;
    Deliver(*earliest, event);
  }
}

// JACK process thread; wait-free (the callback is wait-free by contract).
void CJackMidiSystem::Deliver(const InCursor& cursor, const jack_midi_event_t& event) {
  m_currentFrame = event.time;
  const jack_nframes_t now = jack_last_frame_time(m_client) + event.time;
  const uintptr_t milliseconds =
      uintptr_t(uint64_t(now - cursor.slot->startFrame.load(std::memory_order_relaxed)) * 1000 /
                m_sampleRate);
  SplitMidiEvent(
      event.buffer, event.size,
      [&](uint32_t message) {
        cursor.slot->callback(cursor.handle, MIM_DATA, cursor.slot->instance, message, milliseconds);
      },
      [&] { m_malformedInputs.fetch_add(1, std::memory_order_relaxed); });
}
