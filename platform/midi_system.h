// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI system: one small interface, one backend per file (ALSA, JACK,
// loopback), one active backend per process. Everything the MIDI engine and
// the input callback need of the system's MIDI goes through here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Message codes handed to an input callback; only the low 16 bits count.
inline constexpr uint32_t MIM_OPEN = 961;
inline constexpr uint32_t MIM_CLOSE = 962;
inline constexpr uint32_t MIM_DATA = 963;  // a short message arrived
inline constexpr uint32_t MIM_LONGDATA = 964;
inline constexpr uint32_t MIM_ERROR = 965;  // an invalid message arrived

// Input callback: (input handle, code, instance, packed message, time stamp).
using MidiInProc = void (*)(uint32_t handle, uint32_t code, uintptr_t instance, uintptr_t param1,
                            uintptr_t param2);

// Longest device name in bytes: a device's product name is at most 31
// characters and a zero.
inline constexpr int kMaxPortName = 31;

// Messages the MIDI system could not carry, counted since it started, by
// kind. Each backend counts what can happen to it; the other kinds stay 0.
struct MidiLossCounts {
  uint64_t inputOverflows = 0;     // input events the server could not fit into a cycle (JACK), or
                                   // that KORU's input pool could not hold (ALSA)
  uint64_t malformedInputs = 0;    // input cut short or without status, not handed on (JACK)
  uint64_t callbackOverflows = 0;  // sends of the callback beyond the cycle's buffer (JACK)
  uint64_t fullQueueSends = 0;     // sends refused because a queue was full
  uint64_t invalidSends = 0;       // sends that were no complete short message (JACK, ALSA)
  uint64_t refusedSends = 0;       // sends the ALSA sequencer refused
  uint64_t serverStopSends = 0;    // sends still queued when the server stopped (JACK)
  uint64_t keptInputLosses = 0;    // input kept during a patch load beyond the room for it, or
                                   // for an input closed since (JACK)
  uint64_t xruns = 0;              // server cycles that overran (JACK): what the clients wrote in
                                   // them may have been dropped, delayed or repeated

  // The messages lost. The xruns are cycles, not messages: they stand beside.
  uint64_t Total() const {
    return inputOverflows + malformedInputs + callbackOverflows + fullQueueSends + invalidSends +
           refusedSends + keptInputLosses + serverStopSends;
  }
};

// A backend. Device ids are 0..count-1 in the order the backend lists them.
// Handles are nonzero 32-bit numbers; 0 means "not open". Every operation on
// a handle that is 0, closed or of another kind is harmless and fails.
// Unless stated otherwise, operations run on the user-interface thread.
class CMidiSystem {
 public:
  virtual ~CMidiSystem() = default;

  virtual const char* Name() const = 0;  // "alsa", "jack" or "loopback"

  virtual int InDeviceCount() = 0;
  virtual int OutDeviceCount() = 0;
  // Product name of a device; false for an id out of range.
  virtual bool InDeviceName(int device, std::string& name) = 0;
  virtual bool OutDeviceName(int device, std::string& name) = 0;

  // Opens an input; the callback may run on the driver's thread from Start on.
  // Returns 0 on failure, also when the device is open already.
  virtual uint32_t OpenIn(int device, MidiInProc callback, uintptr_t instance) = 0;
  virtual bool StartIn(uint32_t handle) = 0;
  virtual bool StopIn(uint32_t handle) = 0;
  // Stops the input as StopIn does; no callback until the next StartIn.
  virtual bool ResetIn(uint32_t handle) = 0;
  virtual bool CloseIn(uint32_t handle) = 0;

  // Opens an output; 0 on failure, also when the device is open already.
  virtual uint32_t OpenOut(int device) = 0;
  virtual bool CloseOut(uint32_t handle) = 0;

  // Hands one complete short message to the output. Any thread. From the
  // input callback wait-free: never allocates, locks or blocks. From the
  // user-interface thread a backend may hold what its queue cannot take
  // (JACK), under a lock that no real-time thread takes.
  virtual void SendShort(uint32_t handle, uint32_t message) = 0;

  // What was lost so far. Any thread.
  virtual MidiLossCounts LossCounts() const { return {}; }

  // A message from the screen waits in ScreenInput() (screen_input.h): the
  // backend hands it to the callback on its input thread. This default, for
  // a backend without a thread of its own (the loopback), hands it over
  // here, waiting while a patch load runs. UI thread.
  virtual void ScreenInputQueued();

  // --- devices that come and go (announced through device_watch.h) ---

  // Lists the devices again; device ids change here and nowhere else. An
  // open port keeps its handle and the name of its device: when a device of
  // that name is present and the port is not connected to it, it is
  // connected, and its handle is appended to 'reconnected'; when none is, the
  // port is disconnected and stays open (sends to it go nowhere). After the
  // server stopped, this lets it go: no devices, nothing connected,
  // ServerRunning() false. UI thread; may block in the MIDI system.
  virtual void RefreshDevices(std::vector<uint32_t>& reconnected) = 0;
  // Whether an open port is connected to its device now. UI thread.
  virtual bool IsConnected(uint32_t handle) = 0;
  // False from the server's stop, as RefreshDevices saw it, until Reconnect
  // succeeds. UI thread.
  virtual bool ServerRunning() const { return true; }
  // After the server stopped: tries once to reach it again, never starting a
  // server, and registers KORU's ports again under their old names; every
  // handle stays valid. True when the server runs (RefreshDevices then
  // connects the ports). UI thread; returns at once when none answers.
  virtual bool Reconnect() { return ServerRunning(); }
  // Returns once the connections made so far carry data, so sends that
  // follow reach the devices just connected (JACK applies a new connection
  // at a cycle boundary). UI thread; waits at most a few cycles.
  virtual void WaitUntilConnectionsCarry() {}
  // What the user should know of how the backend's own threads are
  // scheduled ("" when nothing is amiss): said once at start-up. UI thread.
  virtual std::string SchedulingNote() const { return {}; }

  // --- the program's end ---

  // The program ends: from now on a port's close leaves its connections to
  // the close of the whole client, which takes them all at once. UI thread;
  // never blocks.
  virtual void PrepareExit() {}
  // Closes the backend's connection to its server, waiting at most 'limit'.
  // False when the close did not return in time: it goes on by itself and
  // is left to the process's end, and the backend must not be destroyed.
  // UI thread, after every port is closed.
  virtual bool CloseWithin(std::chrono::milliseconds) { return true; }
};

// --- the process-wide active backend -----------------------------------

// Chooses the backend: KORU_MIDI = alsa, jack or loopback; otherwise ALSA
// when the sequencer device exists, else JACK when a server answers, else an
// empty loopback. A requested backend that cannot start falls back the same
// way; 'message' then says why. Call once at start, before any port opens.
CMidiSystem& StartMidiSystem(std::string* message = nullptr);

// Installs a backend (tests); the previous one is destroyed. Not while ports
// are open.
void SetMidiSystem(std::unique_ptr<CMidiSystem> system);

// The active backend; an empty loopback until one is started. UI thread.
CMidiSystem& MidiSystem();

// True while the active backend is the empty loopback that StartMidiSystem
// fell back to because no MIDI system answered (not when KORU_MIDI asked
// for the loopback). UI thread.
bool IsWithoutMidiSystem();
// While IsWithoutMidiSystem: chooses again as StartMidiSystem did and, when
// a system answers now, installs it and returns true. Never starts a
// server. Only while no port is open. UI thread.
bool RetryStartMidiSystem();

// Ends the active backend (at process end, after all ports are closed).
void StopMidiSystem();
// How long the end of the process waits for the MIDI system's close.
inline constexpr std::chrono::milliseconds kExitCloseLimit{300};
// StopMidiSystem at the process's end, waiting at most kExitCloseLimit for
// the server (a frozen JACK server never answers the close). False when the
// close was left to the process's end: the backend is then never destroyed,
// and the caller ends the process without static destructors or atexit
// handlers (std::_Exit), which could wait for libjack's locks.
bool EndMidiSystemAtExit();
// The backend whose close EndMidiSystemAtExit left to the process's end, or
// null. It stays reachable, never destroyed.
const CMidiSystem* MidiSystemClosingAtExit();

// The name KORU's client carries on the MIDI system (JACK and ALSA), "KORU"
// unless set; other programs and saved connections find KORU's ports by it.
// Set it before StartMidiSystem; a backend takes it when it starts. JACK
// makes a name that is taken unique ("KORU-01").
inline constexpr const char* kDefaultMidiClientName = "KORU";
void SetMidiClientName(const std::string& name);
const std::string& MidiClientName();

// Backend factories, each in its own file. They return null and set 'error'
// when the system is not available.
std::unique_ptr<CMidiSystem> CreateAlsaMidiSystem(std::string& error);
std::unique_ptr<CMidiSystem> CreateJackMidiSystem(std::string& error);
std::unique_ptr<CMidiSystem> CreateLoopbackMidiSystem();

// --- the operations of the input callback --------------------------------

// Sends a short message through the active backend, as SendShort: any
// thread, wait-free from the input callback. A handle of 0 or a closed
// handle does nothing.
void MidiOutShortMsg(uint32_t handle, uint32_t message);
