// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the MIDI system at start: KORU_MIDI=jack with no server gives a
// clear message and falls back, without starting a server and without a
// crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "jack_midi.h"
#include "jack_server.h"
#include "midi_backends.h"
#include "midi_system.h"

namespace {

TEST(MidiStart, JackWithoutAServerFallsBackWithAMessage) {
  const std::string absent = "koru-absent-" + std::to_string(getpid());
  ::setenv("JACK_DEFAULT_SERVER", absent.c_str(), 1);
  ::setenv("KORU_MIDI", "jack", 1);
  std::string message;
  CMidiSystem& system = StartMidiSystem(&message);
  EXPECT_STRNE(system.Name(), "jack");
  EXPECT_NE(message.find("No JACK server \"" + absent + "\" is running"), std::string::npos) << message;
  EXPECT_NE(message.find(system.Name()), std::string::npos) << "says what is used instead";
  EXPECT_FALSE(JackServerAnswers(absent)) << "no server was started";
  // The program goes on: opening and sending are harmless.
  MidiOutShortMsg(system.OpenOut(0), 0x403C90);
  StopMidiSystem();
}

// A server that answers but refuses the open is not reported as missing.
TEST(MidiStart, TheJackErrorTellsNoServerFromARefusal) {
  ::setenv("JACK_DEFAULT_SERVER", "koru-named", 1);
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {JackFailure | JackServerFailed, "No JACK server \"koru-named\" is running; KORU does not start one."},
      {JackFailure | JackServerError,
       "The JACK server \"koru-named\" did not let KORU in (JACK status 0x21)."},
      {JackFailure | JackVersionError,
       "The JACK server \"koru-named\" did not let KORU in (JACK status 0x401)."},
      {CJackClientLife::kNoAnswer, "The JACK server \"koru-named\" does not answer."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CJackClientLife::OpenError(jack_status_t(c.status)), c.text) << c.status;
}

TEST(MidiStart, UnknownNameFallsBackWithAMessage) {
  ::setenv("KORU_MIDI", "winmm", 1);
  std::string message;
  CMidiSystem& system = StartMidiSystem(&message);
  EXPECT_NE(message.find("winmm"), std::string::npos) << message;
  EXPECT_NE(std::string(system.Name()), "");
  StopMidiSystem();
}

// The message for a name of no backend lists the ids of the backend table;
// ids find their rows.
TEST(MidiStart, TheBackendTableNamesEveryKind) {
  ::setenv("KORU_MIDI", "winmm", 1);
  std::string message;
  StartMidiSystem(&message);
  EXPECT_NE(message.find("no MIDI system of KORU has this name (alsa, jack or loopback)."), std::string::npos)
      << message;
  StopMidiSystem();
  for (const MidiBackendKind& kind : kMidiBackends) EXPECT_EQ(FindMidiBackend(kind.id), &kind);
  EXPECT_EQ(FindMidiBackend("winmm"), nullptr);
  // The one backend that needs no server or sequencer of this machine.
  std::string error;
  const auto loopback = FindMidiBackend("loopback")->create(error);
  ASSERT_TRUE(loopback);
  EXPECT_STREQ(loopback->Name(), "loopback");
}

TEST(MidiStart, LoopbackOnRequest) {
  ::setenv("KORU_MIDI", "loopback", 1);
  std::string message;
  EXPECT_STREQ(StartMidiSystem(&message).Name(), "loopback");
  EXPECT_EQ(message, "");
  StopMidiSystem();
}

}  // namespace
