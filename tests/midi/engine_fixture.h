// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI engine on loopback devices and a profile in a temporary file, with
// the MIDI system's calls recorded, the start-up warning captured and a plain
// port list standing in for the dialog's list widgets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "captured_warnings.h"
#include "live_patch.h"
#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "loopback_fixture.h"
#include "loopback_midi.h"
#include "midi_engine.h"
#include "note_follow.h"
#include "packed_message.h"
#include "private_profile.h"
#include "temp_profile.h"
#include "window_posts.h"

// Forwards to a loopback system and records every call but the sends.
class CRecordingMidiSystem final : public CMidiSystem {
 public:
  CLoopbackMidiSystem loop;
  std::vector<std::string> calls;
  // Runs after each send, on the sender's thread: a test plays into the
  // middle of what the engine sends.
  std::function<void(uint32_t handle, uint32_t message)> onSend;

  const char* Name() const override { return "loopback"; }
  int InDeviceCount() override { return loop.InDeviceCount(); }
  int OutDeviceCount() override { return loop.OutDeviceCount(); }
  bool InDeviceName(int d, std::string& name) override { return loop.InDeviceName(d, name); }
  bool OutDeviceName(int d, std::string& name) override { return loop.OutDeviceName(d, name); }
  uint32_t OpenIn(int d, MidiInProc callback, uintptr_t instance) override {
    calls.push_back("OpenIn " + std::to_string(d));
    return loop.OpenIn(d, callback, instance);
  }
  bool StartIn(uint32_t h) override { return Log("StartIn", h, loop.StartIn(h)); }
  bool StopIn(uint32_t h) override { return Log("StopIn", h, loop.StopIn(h)); }
  bool ResetIn(uint32_t h) override { return Log("ResetIn", h, loop.ResetIn(h)); }
  bool CloseIn(uint32_t h) override { return Log("CloseIn", h, loop.CloseIn(h)); }
  uint32_t OpenOut(int d) override {
    calls.push_back("OpenOut " + std::to_string(d));
    return loop.OpenOut(d);
  }
  bool CloseOut(uint32_t h) override { return Log("CloseOut", h, loop.CloseOut(h)); }
  void SendShort(uint32_t h, uint32_t message) override {
    loop.SendShort(h, message);
    if (onSend) onSend(h, message);
  }
  void RefreshDevices(std::vector<uint32_t>& reconnected) override { loop.RefreshDevices(reconnected); }
  bool IsConnected(uint32_t h) override { return loop.IsConnected(h); }
  bool ServerRunning() const override { return loop.ServerRunning(); }
  bool Reconnect() override {
    calls.push_back("Reconnect");
    return loop.Reconnect();
  }
  MidiLossCounts LossCounts() const override { return loop.LossCounts(); }

 private:
  // Passes the result through unchanged, which lets the overrides above record and return in one
  // expression.
  bool Log(const char* what, uint32_t handle, bool result) {
    calls.push_back(std::string(what) + " " + std::to_string(handle));
    return result;
  }
};

// The dialog's list: lines with a selection flag each.
class CVectorPortList final : public CPortList {
 public:
  struct Line {
    std::string text;
    bool selected = false;
    bool absent = false;  // marked as a saved port whose device is absent
    // Compares text and both flags, so one EXPECT_EQ on `lines` checks the whole state of the
    // list.
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;

  void Clear() override { lines.clear(); }
  int Count() const override { return int(lines.size()); }
  void Append(const std::string& text) override { lines.push_back({text, false, false}); }
  void Insert(int position, const std::string& text) override {
    // The position may equal Count(), which appends; anything outside 0 to Count() is the caller's
    // error, as no check is made here. Delete needs an existing line.
    lines.insert(lines.begin() + position, Line{text, false, false});
  }
  void Delete(int position) override { lines.erase(lines.begin() + position); }
  // Reading outside the list gives an empty text or false, and setting a flag there does nothing.
  std::string Text(int position) const override {
    return Valid(position) ? lines[size_t(position)].text : std::string();
  }
  bool IsSelected(int position) const override { return Valid(position) && lines[size_t(position)].selected; }
  void SetSelected(int position, bool selected) override {
    if (Valid(position)) lines[size_t(position)].selected = selected;
  }
  void SetAbsent(int position, bool absent) override {
    if (Valid(position)) lines[size_t(position)].absent = absent;
  }
  bool IsAbsent(int position) const override { return Valid(position) && lines[size_t(position)].absent; }

 private:
  bool Valid(int position) const { return position >= 0 && position < Count(); }
};

// Device names present at start, inputs first: {{"Keys"}, {"A", "B"}} is one input and two
// outputs, added in that order.
struct PortSetup {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Base of the engine tests. SavePort fills the profile, StartAndOpen builds the devices and the
// engine and opens the saved ports, and the helpers below then read the live table, the open
// devices and the sends.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kMainWindow = 0x51;

  void SetUp() override {
    ASSERT_FALSE(m_profile.Folder().Path().empty());
    // Messages left in the queue by an earlier test would otherwise be taken for this test's own.
    DiscardWindowMessages();
  }

  void TearDown() override {
    // The engine goes first, while the MIDI system it was built on is still installed.
    engine.reset();
    m_installed.reset();
  }

  // Installs the devices and constructs the engine on them.
  void Start(const PortSetup& setup, CMidiEngine::TableAllocator allocate = AllocLiveTable) {
    // Start may be called again within a test; the old engine is destroyed before its MIDI system
    // is replaced. The profile stays, so saved ports and settings carry over to the new engine.
    engine.reset();
    auto recording = std::make_unique<CRecordingMidiSystem>();
    // Taken before the move below hands ownership to m_installed. The pointer is good until that
    // object is reset.
    system = recording.get();
    for (const std::string& name : setup.inputs) system->loop.AddInput(name);
    for (const std::string& name : setup.outputs) system->loop.AddOutput(name);
    // Reset separately because plain assignment would construct the new installation before
    // destroying the old one.
    m_installed.reset();
    m_installed = std::make_unique<CInstalledMidiSystem>(std::move(recording));
    engine = std::make_unique<CMidiEngine>(*profile, allocate);
  }

  // Start, then the ports and settings saved in the profile.
  void StartAndOpen(const PortSetup& setup) {
    // Ports meant to open at start-up must be saved before this call. Texts of the start-up
    // warning collect in `warnings`.
    Start(setup);
    engine->OpenPortsAtStartup(kMainWindow, warnings);
  }

  void SavePort(const char* prefix, int n, const std::string& name) {
    // The key is the prefix and the zero-based port index, so "Out_" with 1 writes "Out_1".
    profile->WriteString(kPortsSection, prefix + std::to_string(n), name);
  }
  // The saved name, or "<missing>" when the key is not in the profile.
  std::string SavedPort(const char* prefix, int n) const {
    return profile->GetString(kPortsSection, prefix + std::to_string(n), "<missing>");
  }

  // Asked of the engine on each use, so Byte and Word don't hold on to a table from before a
  // restart.
  const LivePatchTable* Table() const { return engine->LiveTable(); }
  uint8_t Byte(size_t offset) const { return LoadByte(Table(), offset); }
  uint32_t Word(size_t offset) const { return LoadWord(Table(), offset); }

  // Output device a port index is open on, or -1.
  int OutDeviceAt(int port) const {
    // Looks for the device whose handle equals the port's. Handle 0 means the port is not open and
    // never matches, so the result is then -1.
    const uint32_t handle = engine->OutHandle(port);
    for (int d = 0; d < system->loop.OutDeviceCount(); ++d)
      if (handle != 0 && system->loop.OutHandleOf(d) == handle) return d;
    return -1;
  }
  int InDeviceAt(int port) const {
    const uint32_t handle = engine->InHandle(port);
    for (int d = 0; d < system->loop.InDeviceCount(); ++d)
      if (handle != 0 && system->loop.InHandleOf(d) == handle) return d;
    return -1;
  }

  // What reached the outputs since the last call, as (device, message).
  std::vector<std::pair<int, uint32_t>> Sent() {
    std::vector<std::pair<int, uint32_t>> result;
    // Taking empties the loopback's record, so a call with its result ignored serves to discard
    // earlier sends.
    for (const auto& sent : system->loop.TakeSent()) result.emplace_back(sent.device, sent.message);
    return result;
  }

 private:
  // Members are destroyed in reverse order of declaration: the engine, then the installed system,
  // then the profile the engine refers to. Keep this order; `profile` below also needs m_profile
  // to be constructed first.
  CTempProfile m_profile;
  std::unique_ptr<CInstalledMidiSystem> m_installed;

 protected:
  CPrivateProfile* profile = &m_profile.Profile();
  std::unique_ptr<CMidiEngine> engine;
  // Not owned, and null until Start has run.
  CRecordingMidiSystem* system = nullptr;
  CCapturedWarnings warnings;
};
