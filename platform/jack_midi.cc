// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_midi.h"

#include <jack/midiport.h>

#include <chrono>
#include <thread>

#include "midi_event_split.h"
#include "midi_message.h"
#include "played_keys.h"
#include "screen_input.h"

namespace {

static_assert(CJackMidiSystem::kSlots <= kHandleSlotMask + 1);
constexpr auto kCycleWaitLimit = std::chrono::seconds(2);

// The backend whose process callback this thread is running, so a send
// knows at once where it runs. Initial-exec: one instruction to read, as
// the library is linked at start, never loaded later.
thread_local const CJackMidiSystem* t_processing __attribute__((tls_model("initial-exec"))) = nullptr;

// Writes a complete short message of 'length' bytes into a port's buffer;
// false when the buffer has no room. JACK process thread; wait-free.
inline bool WriteEvent(void* buffer, jack_nframes_t frame, uint32_t message, int length) {
  jack_midi_data_t* data = jack_midi_event_reserve(buffer, frame, size_t(length));
  if (!data) return false;
  data[0] = uint8_t(message);
  if (length > 1) data[1] = uint8_t(message >> 8);
  if (length > 2) data[2] = uint8_t(message >> 16);
  return true;
}

void Silent(const char*) {}

// Slot 'index' may get a port: the cycles look as far. UI thread.
void RaiseSlotsUsed(std::atomic<size_t>& used, size_t index) {
  if (used.load(std::memory_order_relaxed) <= index) used.store(index + 1, std::memory_order_release);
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
  jack_client_t* client = CJackClientLife::Open(status);
  if (!client) {
    error = CJackClientLife::OpenError(status);
    return nullptr;
  }
  auto system = std::make_unique<CJackMidiSystem>(client);
  // Not answered in time: kept, as a silent server (see CJackClientLife::Activate).
  if (system->m_life.Activate([raw = system.get()] { return raw->RegisterPortsAgain(); }) == 0) {
    error = "KORU could not take part in the processing of the JACK server \"" +
            CJackClientLife::ServerName() + "\".";
    return nullptr;
  }
  return system;
}

CJackMidiSystem::CJackMidiSystem(jack_client_t* client)
    : m_life(client, &CJackMidiSystem::OnProcess, this, m_cycles),
      m_cycle(&jack_midi_event_reserve, m_lostCallbackSends) {
  m_sampleRate = jack_get_sample_rate(client);
  m_devices.List();
}

// The request thread ends before anything else of the backend goes.
CJackMidiSystem::~CJackMidiSystem() {
  m_queued.Stop();
  m_life.Close();
}

bool CJackMidiSystem::InDeviceName(int device, std::string& name) { return m_devices.InName(device, name); }

bool CJackMidiSystem::OutDeviceName(int device, std::string& name) { return m_devices.OutName(device, name); }

// ---- handles ---------------------------------------------------------------

// Any thread; wait-free.
CJackMidiSystem::InSlot* CJackMidiSystem::FindIn(uint32_t handle) { return m_inSlots.Find(handle); }

std::string CJackMidiSystem::PortOfHandle(uint32_t handle) const {
  if (!m_life.Client()) return "";
  jack_port_t* port = nullptr;
  if (const OutSlot* out = m_outSlots.Find(handle)) {
    port = out->port.load();
  } else if (const InSlot* in = m_inSlots.Find(handle)) {
    port = in->port.load();
  }
  return port ? jack_port_name(port) : "";
}

// Once this returns, no process cycle that could have seen a port's old
// handle is still running. UI thread; waits at most a cycle (with a limit
// in case the server stopped).
void CJackMidiSystem::WaitUntilCycleEnds() {
  if (!m_inProcess.load()) return;
  const uint64_t cycle = m_cycles.load();
  const auto deadline = std::chrono::steady_clock::now() + kCycleWaitLimit;
  while (m_inProcess.load() && m_cycles.load() == cycle && !m_life.Gone() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
}

// ---- inputs ----------------------------------------------------------------

uint32_t CJackMidiSystem::OpenIn(int device, MidiInProc callback, uintptr_t instance) {
  if (device < 0 || device >= InDeviceCount() || !callback || !m_life.Answers()) return 0;
  const CJackDevices::Device& wanted = m_devices.In(device);
  const size_t free = m_inSlots.FreeSlotFor(wanted.name);
  if (free == kSlots) return 0;
  InSlot& slot = m_inSlots[free];
  RaiseSlotsUsed(m_inSlotsUsed, free);
  jack_port_t* port = m_devices.PortFor(slot, m_inSlots.PortName(free), JackPortIsInput);
  if (!port || !m_devices.ConnectOpening(slot, port, wanted, true)) return 0;
  slot.callback = callback;
  slot.instance = instance;
  slot.started.store(false);
  return m_inSlots.Publish(free, wanted.name);
}

bool CJackMidiSystem::StartIn(uint32_t handle) {
  InSlot* slot = FindIn(handle);
  if (!slot) return false;
  slot->startFrame.store(m_life.Client() ? jack_frame_time(m_life.Client()) : 0);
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
  m_devices.Disconnect(*slot);
  m_devices.ForgetNewConnections(slot->port.load());
  m_inSlots.Forget(*slot);
  slot->callback = nullptr;
  return true;
}

// ---- outputs ---------------------------------------------------------------

uint32_t CJackMidiSystem::OpenOut(int device) {
  if (device < 0 || device >= OutDeviceCount() || !m_life.Answers()) return 0;
  const CJackDevices::Device& wanted = m_devices.Out(device);
  const size_t free = m_outSlots.FreeSlotFor(wanted.name);
  if (free == kSlots) return 0;
  OutSlot& slot = m_outSlots[free];
  RaiseSlotsUsed(m_outSlotsUsed, free);
  jack_port_t* port = m_devices.PortFor(slot, m_outSlots.PortName(free), JackPortIsOutput);
  if (!port || !m_devices.ConnectOpening(slot, port, wanted, false)) return 0;
  return m_outSlots.Publish(free, wanted.name);
}

bool CJackMidiSystem::CloseOut(uint32_t handle) {
  OutSlot* slot = m_outSlots.Find(handle);
  if (!slot) return false;
  // Queued sends carry the old handle; the process callback drops them.
  // Held ones go at once.
  slot->handle.store(0);
  m_queued.Drop(m_outSlots.IndexOf(*slot));
  WaitUntilCycleEnds();
  m_devices.Disconnect(*slot);
  m_devices.ForgetNewConnections(slot->port.load());
  m_outSlots.Forget(*slot);
  return true;
}

// ---- devices and the server that come and go ---------------------------------

void CJackMidiSystem::RefreshDevices(std::vector<uint32_t>& reconnected) {
  if (m_life.Gone()) {
    LeaveStoppedServer();
    return;
  }
  // A silent server is left as it was; the device watcher follows again
  // once it answers.
  if (!m_life.Answers()) return;
  m_devices.List();
  for (InSlot& slot : m_inSlots) m_devices.Follow(slot, true, reconnected);
  for (OutSlot& slot : m_outSlots) m_devices.Follow(slot, false, reconnected);
}

bool CJackMidiSystem::IsConnected(uint32_t handle) {
  if (!m_life.Client() || m_life.Gone()) return false;
  if (const InSlot* in = FindIn(handle)) return in->connected;
  const OutSlot* out = m_outSlots.Find(handle);
  return out && out->connected;
}

void CJackMidiSystem::WaitUntilConnectionsCarry() { m_devices.WaitUntilConnectionsCarry(); }

// No process cycle runs until Reconnect. Open ports keep their handles and
// their devices' names.
void CJackMidiSystem::LeaveStoppedServer() {
  if (!m_life.Leave()) return;
  m_devices.ForgetNewConnections();
  m_inProcess.store(false);
  for (InSlot& slot : m_inSlots) m_devices.ForgetConnections(slot);
  for (OutSlot& slot : m_outSlots) m_devices.ForgetConnections(slot);
  m_devices.List();
}

// A new client, KORU's ports registered again under the same names in the
// same slots (so every handle stays valid), what was queued or held
// meanwhile dropped as stale.
bool CJackMidiSystem::Reconnect() {
  if (m_life.Client()) return !m_life.Gone() && m_life.Running();
  if (!m_life.OpenAgain()) return false;
  m_sampleRate = jack_get_sample_rate(m_life.Client());
  m_reserveBytes = 0;  // the new server's buffers may differ in size
  // What the user-interface thread queued or held while no cycle ran is late
  // now; it is counted and dropped. No process thread runs, so this thread may
  // take from the rings; the lock keeps the feeder away from them meanwhile.
  m_queued.DropStale();
  const std::optional<int> activated = m_life.ActivateAgain([this] { return RegisterPortsAgain(); });
  if (!activated || *activated == 0) return false;
  m_devices.List();
  return true;
}

// Before activation, on the request thread.
bool CJackMidiSystem::RegisterPortsAgain() {
  for (size_t i = 0; i < kSlots; ++i) {
    if (!m_devices.RegisterAgain(m_inSlots[i], m_inSlots.PortName(i), JackPortIsInput) ||
        !m_devices.RegisterAgain(m_outSlots[i], m_outSlots.PortName(i), JackPortIsOutput))
      return false;
  }
  return true;
}

bool CJackMidiSystem::CloseWithin(std::chrono::milliseconds limit) {
  m_queued.Stop();
  return m_life.CloseWithin(limit);
}

// JACK process thread or any other thread; wait-free.
inline bool CJackMidiSystem::OnProcessThread() const { return t_processing == this; }

// JACK process thread (from the input callback) or the UI thread; wait-free.
// The callback's path is the short one: the port as this cycle began, its
// handle and buffer taken once at the cycle's start (CloseOut waits for the
// cycle's end). The input callback itself writes there without coming here
// (SendFromCallback).
void CJackMidiSystem::SendShort(uint32_t handle, uint32_t message) {
  if (OnProcessThread() && m_cycle.Write(handle, message)) return;
  SendShortChecked(handle, message);
}

// Every send the short path above does not take: from outside the
// callback, to a port opened during the cycle, or no complete message.
__attribute__((noinline)) void CJackMidiSystem::SendShortChecked(uint32_t handle, uint32_t message) {
  OutSlot* slot = FindHandleSlot(m_outSlots, handle, true);
  if (!slot) return;
  const int length = ShortMessageLengthOf(message);
  if (length == 0) {
    m_invalidSends.fetch_add(1, std::memory_order_relaxed);
  } else if (OnProcessThread()) {
    WriteFromCallback(*slot, message, length);
  } else {
    m_queued.Offer(size_t(slot - m_outSlots.data()), QueuedSend{handle, message});
  }
}

MidiLossCounts CJackMidiSystem::LossCounts() const {
  MidiLossCounts counts;
  counts.inputOverflows = InputOverflows();
  counts.malformedInputs = MalformedInputs();
  counts.callbackOverflows = LostCallbackSends();
  counts.fullQueueSends = FullRingSends();
  counts.invalidSends = InvalidSends();
  counts.serverStopSends = StaleSends();
  counts.keptInputLosses = LostKeptInputs();
  counts.xruns = Xruns();
  return counts;
}

// Writes a send of the callback into this cycle's buffer at the frame of
// the event being handled. Once the buffer has refused a send (it is full),
// the rest of the cycle's sends to it are counted as lost without asking
// JACK again: a flood of layered sends costs next to nothing. JACK process
// thread; wait-free.
inline void CJackMidiSystem::WriteFromCallback(OutSlot& slot, uint32_t message, int length) {
  if (!slot.full && slot.buffer && WriteEvent(slot.buffer, m_cycle.Frame(), message, length)) return;
  slot.full = true;
  m_lostCallbackSends.fetch_add(1, std::memory_order_relaxed);
}

// ---- the process callback --------------------------------------------------

// JACK process thread; wait-free.
int CJackMidiSystem::OnProcess(jack_nframes_t frames, void* self) {
  static_cast<CJackMidiSystem*>(self)->Process(frames);
  return 0;
}

// JACK process thread; wait-free.
void CJackMidiSystem::Process(jack_nframes_t frames) {
  const CPlayedKeysCycle keys;  // the zone map hears of the keys once, at the end
  t_processing = this;
  t_cycleOutputs = &m_cycle;
  m_inProcess.store(true);
  // Entered before the rings are drained: the sends of a load that has
  // ended are all written before any input is filtered by its table.
  m_kept.Begin();
  m_cycle.SetFrame(0);
  if (m_toMilliseconds.rate != m_sampleRate) [[unlikely]]
    m_toMilliseconds.SetRate(m_sampleRate);
  const size_t outputs = m_outSlotsUsed.load(std::memory_order_acquire);
  for (size_t i = 0; i < outputs; ++i) PrepareOutput(m_outSlots[i], frames);
  ReleaseKept();
  DeliverScreenInput();
  DispatchInputs(frames);
  m_kept.End();
  for (size_t i = 0; i < outputs; ++i) m_outSlots[i].buffer = nullptr;
  m_cycle.Clear(outputs);
  m_inProcess.store(false);
  t_cycleOutputs = nullptr;
  t_processing = nullptr;
  m_cycles.fetch_add(1, std::memory_order_release);
  NoteAnswer();
  // The rings have room again: wake the feeder of the held sends. A post
  // neither locks nor waits.
  m_queued.Wake();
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
  slot.full = false;
  const uint32_t handle = slot.handle.load(std::memory_order_acquire);
  const size_t index = size_t(&slot - m_outSlots.data());
  m_cycle.Set(index, slot.buffer, handle, false);
  if (m_reserveBytes == 0) m_reserveBytes = jack_midi_max_event_size(slot.buffer) / 4 + 1;
  m_queued.Drain(index, handle, [&](const QueuedSend& send) {
    if (jack_midi_max_event_size(slot.buffer) < m_reserveBytes) return false;
    if (WriteEvent(slot.buffer, 0, send.message, ShortMessageLengthOf(send.message))) return true;
    slot.full = true;
    m_cycle.MarkFull(index);
    return false;
  });
}

// Fetches a cursor's next event; false when its input has none left. JACK
// process thread; wait-free.
inline bool CJackMidiSystem::Advance(InCursor& cursor) {
  while (cursor.next < cursor.count)
    if (jack_midi_event_get(&cursor.event, cursor.buffer, cursor.next++) == 0) return true;
  return false;
}

// Hands every event of every started input to its callback, all inputs
// merged in frame order (the earlier port first on a tie), so the
// callback's sends land in the output buffers in frame order. JACK process
// thread; wait-free.
void CJackMidiSystem::DispatchInputs(jack_nframes_t frames) {
  std::array<InCursor, kSlots> cursors;
  size_t open = 0;
  jack_nframes_t cycleStart = 0;
  const size_t inputs = m_inSlotsUsed.load(std::memory_order_acquire);
  for (size_t i = 0; i < inputs; ++i) {
    InSlot& slot = m_inSlots[i];
    const uint32_t handle = slot.handle.load(std::memory_order_acquire);
    if (handle == 0 || !slot.started.load(std::memory_order_acquire)) continue;
    void* buffer = jack_port_get_buffer(slot.port.load(std::memory_order_acquire), frames);
    if (const uint32_t lost = jack_midi_get_lost_event_count(buffer))
      m_inputOverflows.fetch_add(lost, std::memory_order_relaxed);
    InCursor& cursor = cursors[open];
    cursor = InCursor{&slot, handle, buffer, jack_midi_get_event_count(buffer), 0, {}, 0};
    if (!Advance(cursor)) continue;
    if (open == 0) cycleStart = jack_last_frame_time(m_life.Client());
    cursor.base = cycleStart - slot.startFrame.load(std::memory_order_relaxed);
    ++open;
  }
  // One input (the usual case) needs no merging.
  if (open == 1) {
    do Deliver(cursors[0]);
    while (Advance(cursors[0]));
    return;
  }
  while (open > 0) {
    size_t earliest = 0;
    for (size_t i = 1; i < open; ++i)
      if (cursors[i].event.time < cursors[earliest].event.time) earliest = i;
    Deliver(cursors[earliest]);
    if (!Advance(cursors[earliest])) {
      // Keeps the others in port order, for the tie rule.
      for (size_t i = earliest + 1; i < open; ++i) cursors[i - 1] = cursors[i];
      --open;
    }
  }
}

// JACK process thread; wait-free (the callback is wait-free by contract).
__attribute__((always_inline)) inline void CJackMidiSystem::Deliver(const InCursor& cursor) {
  const jack_midi_event_t& event = cursor.event;
  m_cycle.SetFrame(event.time);
  const uint32_t milliseconds = m_toMilliseconds(cursor.base + event.time);
  // The common event, one whole channel message, without the splitter.
  const uint8_t* bytes = event.buffer;
  if (event.size == 3 && bytes[0] >= 0x80 && bytes[0] < 0xF0 && ShortMessageLength(bytes[0]) == 3 &&
      ((bytes[1] | bytes[2]) & 0x80) == 0)
    return HandOver(*cursor.slot, cursor.handle, PackShortMessage(bytes[0], bytes[1], bytes[2]),
                    milliseconds);
  DeliverSplit(cursor, milliseconds);
}

// Any other event, split into its messages. JACK process thread; wait-free.
__attribute__((noinline)) void CJackMidiSystem::DeliverSplit(const InCursor& cursor, uint32_t milliseconds) {
  const jack_midi_event_t& event = cursor.event;
  SplitMidiEvent(
      event.buffer, event.size,
      [&](uint32_t message) { HandOver(*cursor.slot, cursor.handle, message, milliseconds); },
      [&] { m_malformedInputs.fetch_add(1, std::memory_order_relaxed); });
}

// ---- input kept during a patch load ------------------------------------------

// Hands one input message to the callback, or keeps it while a load runs.
// Once a load is seen, the reader leaves the gate (the load waits for that)
// and the rest of the cycle is kept, in order. JACK process thread;
// wait-free.
inline void CJackMidiSystem::HandOver(const InSlot& slot, uint32_t handle, uint32_t message,
                                      uint32_t milliseconds) {
  m_kept.HandOver({handle, message, milliseconds}, [&slot](const KeptMessage& m) {
    slot.callback(m.handle, MIM_DATA, slot.instance, m.message, m.milliseconds);
  });
}

// Hands the kept messages over, in order, at frame 0 of this cycle; a
// message whose input was stopped or closed since is dropped and counted.
// JACK process thread; wait-free.
void CJackMidiSystem::ReleaseKept() {
  m_cycle.SetFrame(0);
  m_kept.Release([this](const KeptMessage& kept) {
    const InSlot* slot = FindIn(kept.handle);
    if (!slot || !slot->started.load(std::memory_order_acquire)) return false;
    slot->callback(kept.handle, MIM_DATA, slot->instance, kept.message, kept.milliseconds);
    return true;
  });
}

// The messages played on the screen since the last cycle, at frame 0, as
// input; while a load runs they wait in their ring for the next cycle.
// JACK process thread; wait-free.
void CJackMidiSystem::DeliverScreenInput() {
  CScreenInput& screen = ScreenInput();
  m_cycle.SetFrame(0);
  while (screen.Pending() && m_kept.StillReading()) screen.DeliverOne();
}
