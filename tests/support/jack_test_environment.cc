// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program that uses the private JACK server of the
// test run (koru_jack_gtest): points libjack and KORU at that server before
// main runs, also when the program is started by hand. Variables that are
// set already are left alone, so a developer can point a test elsewhere.
#include <cstdlib>

#ifndef KORU_TEST_JACK_SERVER
#error "KORU_TEST_JACK_SERVER must name the private server"
#endif

namespace {

struct CJackTestEnvironment {
  CJackTestEnvironment() {
    ::setenv("JACK_DEFAULT_SERVER", KORU_TEST_JACK_SERVER, 0);
    ::setenv("KORU_MIDI", "jack", 0);
    // A missing server is a failed test, never a server started by libjack.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 0);
  }
};

const CJackTestEnvironment g_jackTestEnvironment;

}  // namespace
