// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_pool_query.h"

#include <sound/asequencer.h>
#include <sys/ioctl.h>

#include <cstring>

bool QueryAlsaInputPool(int sequencerFd, int client, int& pool, int& free) {
  snd_seq_client_pool info;
  std::memset(&info, 0, sizeof info);
  info.client = client;
  // A pool size of zero counts as no pool. On false, 'pool' and 'free' are left as the caller set
  // them.
  if (::ioctl(sequencerFd, SNDRV_SEQ_IOCTL_GET_CLIENT_POOL, &info) < 0 || info.input_pool <= 0) return false;
  pool = info.input_pool;
  free = info.input_free;
  return true;
}
