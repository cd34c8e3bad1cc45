// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_pace.h"

#include <algorithm>

#include "alsa_pool_query.h"

size_t CAlsaPace::ClientRoom(int fd, int client) const {
  int pool = 0, free = 0;
  if (!QueryAlsaInputPool(fd, client, pool, free)) return kUnlimited;
  // A pool of 200 keeps 50 free and one of 2000 keeps 64; with 40 free of 200 the difference is
  // negative and counts as no room.
  const int reserve = std::min(kReserveEvents, pool / 4);
  return size_t(std::max(free - reserve, 0));
}

size_t CAlsaPace::WireRoom() {
  const auto now = std::chrono::steady_clock::now();
  const double waiting =
      std::max(0.0, std::chrono::duration<double>(m_wireFreeAt - now).count()) * kWireBytesPerSecond;
  // Three bytes is the longest short message, so the room errs on the low side. An idle wire gives
  // 3840 / 3 = 1280 messages; one busy for another 0.64 s has 2000 bytes waiting and gives 613.
  return size_t(std::max(0.0, (kWireBuffer - kWireReserve - waiting) / 3));
}

size_t CAlsaPace::Room(snd_seq_t* sequencer, int fd) {
  if (!m_connected) return kUnlimited;  // sent to nobody
  snd_seq_client_info_t* client = nullptr;
  snd_seq_client_info_alloca(&client);
  if (snd_seq_get_any_client_info(sequencer, m_to.client, client) < 0) return kUnlimited;
  if (snd_seq_client_info_get_type(client) == SND_SEQ_USER_CLIENT) return ClientRoom(fd, m_to.client);
  size_t room = kUnlimited;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_port_info_alloca(&port);
  m_wire = snd_seq_get_any_port_info(sequencer, m_to.client, m_to.port, port) >= 0 &&
           (snd_seq_port_info_get_type(port) & (SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT));
  if (m_wire) room = WireRoom();
  // The clients that read from this port of the kernel.
  snd_seq_query_subscribe_t* query = nullptr;
  snd_seq_query_subscribe_alloca(&query);
  snd_seq_query_subscribe_set_root(query, &m_to);
  snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
  // The reader with the least room sets the result, since an event goes to all of them. At 0 it
  // can fall no lower, so the rest are not asked.
  for (int index = 0; room > 0; ++index) {
    snd_seq_query_subscribe_set_index(query, index);
    if (snd_seq_query_port_subscribers(sequencer, query) < 0) break;
    room = std::min(room, ClientRoom(fd, snd_seq_query_subscribe_get_addr(query)->client));
  }
  return room;
}

void CAlsaPace::Sent(int bytes) {
  if (!m_wire) return;
  const auto now = std::chrono::steady_clock::now();
  // Starting from now once the wire has gone idle keeps idle time from adding up as extra room.
  // Three bytes take 0.96 ms.
  m_wireFreeAt =
      std::max(m_wireFreeAt, now) + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(bytes / kWireBytesPerSecond));
}
