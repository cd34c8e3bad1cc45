// SPDX-License-Identifier: GPL-3.0-or-later
// A libjack double for LD_PRELOAD: the server's stop is told to a client
// only through jack_on_shutdown, as PipeWire's libjack does. The
// registration of jack_on_info_shutdown is accepted and forgotten, so the
// real libjack calls the plain callback instead (it calls that one only for
// a client without the other).
#include <jack/jack.h>

extern "C" __attribute__((visibility("default"))) void jack_on_info_shutdown(jack_client_t*,
                                                                             JackInfoShutdownCallback,
                                                                             void*) {}
