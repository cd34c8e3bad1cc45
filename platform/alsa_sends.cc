// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_sends.h"

#include <poll.h>

#include <chrono>

#include "alsa_convert.h"
#include "midi_message.h"

namespace {

// How often the feeder of held sends looks whether the receivers have room.
constexpr auto kPaceTick = std::chrono::milliseconds(1);

}  // namespace

CAlsaSends::CAlsaSends(snd_seq_t* sequencer, CAlsaSlot* outputs, size_t count)
    : m_sequencer(sequencer),
      m_outputs(outputs),
      m_held(count, kHeldCapacity, kPaceTick,
             [this](size_t output, const CHeldSends::Send& send) { return PassOn(output, send); }) {
  pollfd fd{};
  if (snd_seq_poll_descriptors(m_sequencer, &fd, 1, POLLIN) == 1) m_sequencerFd = fd.fd;
}

void CAlsaSends::Send(size_t output, uint32_t handle, uint32_t message, bool now) {
  snd_seq_event_t event;
  if (!ShortMessageToSeqEvent(message, event)) {
    m_invalid.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (now)
    Write(m_outputs[output], event);
  else if (!m_held.Offer(output, CHeldSends::Send{handle, message}))
    m_fullHeld.fetch_add(1, std::memory_order_relaxed);
}

// Never blocks: the sequencer is open without blocking and a fixed-size
// event is one write. Any thread.
void CAlsaSends::Write(const CAlsaSlot& slot, snd_seq_event_t& event) {
  snd_seq_ev_set_source(&event, slot.port);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  if (snd_seq_event_output_direct(m_sequencer, &event) < 0) m_refused.fetch_add(1, std::memory_order_relaxed);
}

// Sends one held or offered send when its receivers have room. A send to a
// port closed since is dropped. UI or feeder thread, under the held sends'
// lock.
CHeldSends::Pass CAlsaSends::PassOn(size_t output, const CHeldSends::Send& send) {
  CAlsaSlot& slot = m_outputs[output];
  if (slot.handle.load(std::memory_order_acquire) != send.handle) return CHeldSends::Pass::kDone;
  if (slot.credit == 0) slot.credit = slot.pace.Room(m_sequencer, m_sequencerFd);
  if (slot.credit == 0) return CHeldSends::Pass::kWait;
  snd_seq_event_t event;
  ShortMessageToSeqEvent(send.message, event);  // checked when it was offered
  Write(slot, event);
  --slot.credit;
  slot.pace.Sent(ShortMessageLengthOf(send.message));
  return CHeldSends::Pass::kDone;
}

void CAlsaSends::PaceTo(size_t output, const snd_seq_addr_t* to) {
  m_held.Exclusive([&] {
    CAlsaSlot& slot = m_outputs[output];
    if (to)
      slot.pace.Target(*to);
    else
      slot.pace.Clear();
    slot.credit = 0;
  });
}
