// SPDX-License-Identifier: GPL-3.0-or-later
// What another client's input pool holds free: the sequencer's own ioctl,
// which alsa-lib offers only for the caller's own client. Apart from
// alsa-lib's headers, whose types clash with the kernel's.
#pragma once

// False for a client without an input pool of its own (a kernel client:
// a hardware port, a through port) or one that is gone. Any thread.
bool QueryAlsaInputPool(int sequencerFd, int client, int& pool, int& free);
