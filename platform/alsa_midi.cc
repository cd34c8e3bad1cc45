// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_midi.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>

#include "alsa_convert.h"
#include "live_load_gate.h"
#include "screen_input.h"

namespace {

constexpr auto kDeliveryWaitLimit = std::chrono::seconds(2);
// The largest input pool the kernel lets a client have
// (SNDRV_SEQ_MAX_CLIENT_EVENTS); a smaller one where it refuses it.
constexpr int kLargestInputPool = 2000;

// The backend whose input thread this is: its callback's sends go out at once.
thread_local const CAlsaMidiSystem* t_reading = nullptr;

// alsa-lib's own messages would only repeat ours on the console.
void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<CMidiSystem> CreateAlsaMidiSystem(std::string& error) {
  return CAlsaMidiSystem::Create(error);
}

std::unique_ptr<CAlsaMidiSystem> CAlsaMidiSystem::Create(std::string& error) {
  // F_OK asks only whether the node exists; missing permission shows at the open below, with the
  // other message.
  if (::access("/dev/snd/seq", F_OK) != 0) {
    error = "The ALSA sequencer is not there.";
    return nullptr;
  }
  snd_lib_error_set_handler(Silent);
  snd_seq_t* sequencer = nullptr;
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    error = "The ALSA sequencer could not be opened.";
    return nullptr;
  }
  snd_seq_set_client_name(sequencer, MidiClientName().c_str());
  return std::make_unique<CAlsaMidiSystem>(sequencer);
}

CAlsaMidiSystem::CAlsaMidiSystem(snd_seq_t* sequencer)
    : m_sequencer(sequencer),
      m_devices(
          sequencer,
          [this](Slot& output, const snd_seq_addr_t* to) { m_sends.PaceTo(m_outSlots.IndexOf(output), to); }),
      m_sends(sequencer, m_outSlots.data(), kSlots) {
  EnlargeInputPool();
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
  m_screenFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_devices.Watch();
  m_devices.List();
  m_input = std::thread(&CAlsaMidiSystem::RunInput, this);
  m_inputScheduling = RequestRealtime(m_input.native_handle());
}

CAlsaMidiSystem::~CAlsaMidiSystem() {
  m_sends.Stop();
  const uint64_t one = 1;
  (void)!::write(m_wakeFd, &one, sizeof one);
  if (m_input.joinable()) m_input.join();
  snd_seq_close(m_sequencer);
  ::close(m_wakeFd);
  ::close(m_screenFd);
}

// A burst of input that finds the pool full is not only refused: the kernel
// throws away everything that waits in the pool at the next read. The
// kernel keeps a request beyond its limit quietly, so the size is read back.
void CAlsaMidiSystem::EnlargeInputPool() {
  snd_seq_client_pool_t* pool = nullptr;
  snd_seq_client_pool_alloca(&pool);
  for (const int size : {kLargestInputPool, kLargestInputPool / 2, kLargestInputPool / 4}) {
    if (snd_seq_set_client_pool_input(m_sequencer, size_t(size)) < 0) continue;
    if (snd_seq_get_client_pool(m_sequencer, pool) >= 0 &&
        int(snd_seq_client_pool_get_input_pool(pool)) >= size)
      break;
  }
  if (snd_seq_get_client_pool(m_sequencer, pool) >= 0)
    m_inputPool = int(snd_seq_client_pool_get_input_pool(pool));
}

bool CAlsaMidiSystem::InDeviceName(int device, std::string& name) { return m_devices.InName(device, name); }

bool CAlsaMidiSystem::OutDeviceName(int device, std::string& name) { return m_devices.OutName(device, name); }

void CAlsaMidiSystem::RefreshDevices(std::vector<uint32_t>& reconnected) {
  m_devices.List();
  for (Slot& slot : m_inSlots) m_devices.Follow(slot, true, reconnected);
  for (Slot& slot : m_outSlots) m_devices.Follow(slot, false, reconnected);
}

bool CAlsaMidiSystem::IsConnected(uint32_t handle) {
  if (const Slot* in = m_inSlots.Find(handle)) return in->connected;
  const Slot* out = m_outSlots.Find(handle);
  return out && out->connected;
}

int CAlsaMidiSystem::PortFor(Slot& slot, const std::string& name, bool output) {
  if (slot.port >= 0) return slot.port;
  slot.port = snd_seq_create_simple_port(m_sequencer, name.c_str(),
                                         output ? CAlsaDevices::kInputCaps : CAlsaDevices::kOutputCaps,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  return slot.port;
}

// No event that could have seen a closed handle is being delivered once
// this returns. UI thread; waits at most for one delivery (with a limit).
void CAlsaMidiSystem::WaitUntilDeliveryEnds() {
  if (!m_delivering.load()) return;
  // The count tells one delivery from the next: in a dense stream the flag could be up at every
  // look although the delivery that mattered is over. The input thread must not call this, as it
  // would wait for itself until the limit.
  const uint64_t seen = m_deliveries.load();
  const auto deadline = std::chrono::steady_clock::now() + kDeliveryWaitLimit;
  while (m_delivering.load() && m_deliveries.load() == seen && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
}

uint32_t CAlsaMidiSystem::OpenIn(int device, MidiInProc callback, uintptr_t instance) {
  if (device < 0 || device >= InDeviceCount() || !callback) return 0;
  const CAlsaDevices::Device& wanted = m_devices.In(device);
  const size_t free = m_inSlots.FreeSlotFor(wanted.name);
  if (free == kSlots) return 0;
  Slot& slot = m_inSlots[free];
  const snd_seq_addr_t from = wanted.address;
  if (PortFor(slot, m_inSlots.PortName(free), false) < 0 ||
      snd_seq_connect_from(m_sequencer, slot.port, from.client, from.port) < 0)
    return 0;
  slot.callback = callback;
  slot.instance = instance;
  slot.address = from;
  slot.started.store(false);
  return m_inSlots.Publish(free, wanted.name);
}

bool CAlsaMidiSystem::StartIn(uint32_t handle) {
  Slot* slot = m_inSlots.Find(handle);
  if (!slot) return false;
  slot->started.store(true, std::memory_order_release);
  return true;
}

bool CAlsaMidiSystem::StopIn(uint32_t handle) {
  Slot* slot = m_inSlots.Find(handle);
  if (!slot) return false;
  slot->started.store(false);
  WaitUntilDeliveryEnds();
  return true;
}

// A reset also stops the input, as CMidiSystem promises.
bool CAlsaMidiSystem::ResetIn(uint32_t handle) { return StopIn(handle); }

bool CAlsaMidiSystem::CloseIn(uint32_t handle) {
  Slot* slot = m_inSlots.Find(handle);
  if (!slot) return false;
  slot->started.store(false);
  slot->handle.store(0);
  WaitUntilDeliveryEnds();
  m_devices.Disconnect(*slot, true);
  m_inSlots.Forget(*slot);
  return true;
}

uint32_t CAlsaMidiSystem::OpenOut(int device) {
  if (device < 0 || device >= OutDeviceCount()) return 0;
  const CAlsaDevices::Device& wanted = m_devices.Out(device);
  const size_t free = m_outSlots.FreeSlotFor(wanted.name);
  if (free == kSlots) return 0;
  Slot& slot = m_outSlots[free];
  const snd_seq_addr_t to = wanted.address;
  if (PortFor(slot, m_outSlots.PortName(free), true) < 0 ||
      snd_seq_connect_to(m_sequencer, slot.port, to.client, to.port) < 0)
    return 0;
  slot.address = to;
  m_sends.PaceTo(free, &to);
  return m_outSlots.Publish(free, wanted.name);
}

bool CAlsaMidiSystem::CloseOut(uint32_t handle) {
  Slot* slot = m_outSlots.Find(handle);
  if (!slot) return false;
  slot->handle.store(0);
  m_sends.Drop(m_outSlots.IndexOf(*slot));
  WaitUntilDeliveryEnds();
  m_devices.Disconnect(*slot, false);
  m_outSlots.Forget(*slot);
  return true;
}

// The notes being played (the input thread's sends from inside the
// callback) go out at once (alsa_sends.h).
void CAlsaMidiSystem::SendShort(uint32_t handle, uint32_t message) {
  if (Slot* slot = m_outSlots.Find(handle))
    m_sends.Send(m_outSlots.IndexOf(*slot), handle, message, t_reading == this);
}

// The input thread: waits for events and hands them over until the
// backend ends.
void CAlsaMidiSystem::RunInput() {
  t_reading = this;
  const int count = snd_seq_poll_descriptors_count(m_sequencer, POLLIN);
  std::vector<pollfd> fds(size_t(count) + 2);
  snd_seq_poll_descriptors(m_sequencer, fds.data(), unsigned(count), POLLIN);
  fds[size_t(count)] = pollfd{m_wakeFd, POLLIN, 0};
  fds[size_t(count) + 1] = pollfd{m_screenFd, POLLIN, 0};
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[size_t(count)].revents & POLLIN) return;
    if (fds[size_t(count) + 1].revents & POLLIN) DeliverScreenInput();
    snd_seq_event_t* event = nullptr;
    for (;;) {
      const int result = snd_seq_event_input(m_sequencer, &event);
      // The pool overflowed: the kernel has thrown away the events that
      // filled it (and those it refused, which nobody can count). Reading
      // goes on with what comes next.
      if (result == -ENOSPC) {
        m_inputOverflows.fetch_add(uint64_t(m_inputPool), std::memory_order_relaxed);
        continue;
      }
      if (result < 0 || !event) break;
      if (!m_devices.TakeAnnouncement(*event)) Deliver(*event);
    }
  }
}

void CAlsaMidiSystem::ScreenInputQueued() {
  const uint64_t one = 1;
  (void)!::write(m_screenFd, &one, sizeof one);
}

// The messages played on the screen, as input. Input thread; waits only
// while a patch load runs.
void CAlsaMidiSystem::DeliverScreenInput() {
  uint64_t count = 0;
  (void)!::read(m_screenFd, &count, sizeof count);
  const CLiveLoadGate::CReadScope reading(LiveLoadGate());
  while (ScreenInput().DeliverOne()) {
  }
}

// Input thread; waits only while a patch load runs (a few microseconds; this
// thread is not real-time), so no event is filtered by a half-loaded table.
void CAlsaMidiSystem::Deliver(const snd_seq_event_t& event) {
  const CLiveLoadGate::CReadScope reading(LiveLoadGate());
  // Raised before any handle is read and lowered after the callback, so WaitUntilDeliveryEnds sees
  // the whole span as one delivery.
  m_delivering.store(true);
  for (size_t i = 0; i < kSlots; ++i) {
    Slot& slot = m_inSlots[i];
    const uint32_t handle = slot.handle.load(std::memory_order_acquire);
    if (handle == 0 || slot.port != event.dest.port) continue;
    // Events for an input that is open but not started are dropped, not kept for later.
    if (!slot.started.load(std::memory_order_acquire)) break;
    uint32_t message = 0;
    const SeqToShort kind = SeqEventToShortMessage(event, message);
    if (kind == SeqToShort::kNone) break;
    slot.callback(handle, kind == SeqToShort::kShort ? MIM_DATA : MIM_ERROR, slot.instance, message, 0);
    break;
  }
  m_delivering.store(false);
  m_deliveries.fetch_add(1);
}
