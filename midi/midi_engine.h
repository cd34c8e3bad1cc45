// SPDX-License-Identifier: GPL-3.0-or-later
// CMidiEngine: koru's MIDI engine. It lists, opens and closes the MIDI ports,
// owns the live patch table and is its writer, keeps the table in step with
// the live patch, and makes the program's own sends (program changes,
// controllers, panic).
//
// One engine exists for the whole run. The program constructs it at the start
// of main, after the MIDI system is chosen (StartMidiSystem) and before the
// Qt application, and passes it by reference; it is destroyed last, which
// closes every port and then frees the table. Tests construct their own
// after SetMidiSystem with a loopback backend, on a profile in a temporary
// file.
//
// No live table: when the table cannot be allocated, IsValid() is false and
// the engine is inert: no port is ever opened (an input would hand the
// callback no table, an output would have nowhere to keep its handle), the
// start-up warning about missing ports is shown, every setter, slot
// operation and send does nothing and returns false where it has a result,
// and the getters answer 0. The program tells the user and ends.
//
// Filter arguments are filter indices 0-15, slots 0-15 and port indices 0-15
// (the position in the user's opened-port list); other values do nothing.
// Values that would not make a valid MIDI message (a channel above 15 or a
// data byte above 127, as files may hold) are never sent. Every operation
// runs on the user-interface thread; the input callback reads the table
// concurrently, so multi-field updates keep a fixed store order (see the
// implementation).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "live_patch.h"
#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "midi_system.h"
#include "note_follow.h"
#include "port_list.h"
#include "short_message.h"

class CPrivateProfile;

// The start-up warning when no input or no output port could be opened.
inline constexpr const char* kNoPortsWarning =
    "At least one MIDI-In and one\n"
    "MIDI-Out port must be opend !\n"
    "To do so: \"Setup -> MIDI Ports\" !";

// Lines the start-up warning adds: a saved port that is not connected, and
// a start without any MIDI system.
inline constexpr const char* kNotConnectedPrefix = "Not connected: ";
inline constexpr const char* kNoMidiSystemNote =
    "No MIDI system is running. KORU connects as soon as a JACK server starts.";

// Profile section and keys of the port manager.
inline constexpr const char* kPortsSection = "Opend Ports";
inline constexpr const char* kInKeyPrefix = "In_";
inline constexpr const char* kOutKeyPrefix = "Out_";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kMasterChannelKey = "Prog. Change Channel";
inline constexpr const char* kPanicControllerKey = "Panic Control Change";
inline constexpr const char* kIncrementControllerKey = "Increment Control Change";
inline constexpr const char* kDecrementControllerKey = "Decrement Control Change";
// 1: note-offs and pedal releases go where their note-on and press went.
inline constexpr const char* kReleaseWherePlayedKey = "Release Notes Where Played";

// Start-up defaults of the patch-independent settings.
inline constexpr int kDefaultMasterChannel = 0;
inline constexpr int kDefaultPanicController = 123;
inline constexpr int kDefaultIncrementController = 96;
inline constexpr int kDefaultDecrementController = 97;

// Entries of a panic-with-notes table: port index x 16 + channel.
inline constexpr int kPanicFlagEntries = kPorts * 16;

// The message box the application shows for the engine (OK button). Tests
// capture the text.
class CWarningBox {
 public:
  virtual ~CWarningBox() = default;
  // UI thread; a window shows it in a box that does not wait.
  virtual void ShowWarning(const std::string& text) = 0;
  // UI thread. The warning that no input or no output port is open; a
  // window offers to open the MIDI Ports dialog beside it.
  virtual void ShowPortsWarning(const std::string& text) { ShowWarning(text); }
};

// The MIDI connection as the status bar shows it.
struct MidiConnectionState {
  std::string system;         // the backend's name; empty without a MIDI system
  bool serverRunning = true;  // false while the JACK server is away
  int outputs = 0;            // ports connected to their devices now
  int inputs = 0;
  std::vector<std::string> absentOutputs;  // saved ports that are not connected
  std::vector<std::string> absentInputs;
};

// Port indexes, one bit each.
using PortSet = std::bitset<kPorts>;

class CMidiEngine {
 public:
  using TableAllocator = LivePatchTable* (*)();

  // UI thread; never blocks. Enumerates the devices of the active MIDI
  // system (MidiSystem()), allocates the live table with 'allocate' (tests
  // pass one that fails), writes its defaults and resets all 16 slots. No
  // port is opened. 'profile' must outlive the engine.
  explicit CMidiEngine(CPrivateProfile& profile, TableAllocator allocate = AllocLiveTable);
  // UI thread; CloseAllPorts.
  ~CMidiEngine();
  CMidiEngine(const CMidiEngine&) = delete;
  CMidiEngine& operator=(const CMidiEngine&) = delete;

  // UI thread; never blocks. False when the table could not be allocated.
  bool IsValid() const { return m_table != nullptr; }
  // Any thread; never blocks. The live table for readers (Load* of
  // live_patch_table.h); null when not valid. Only the engine writes it.
  const LivePatchTable* LiveTable() const { return m_table; }

  // --- ports -------------------------------------------------------------

  // UI thread; never blocks. Devices the system reported at construction.
  // Only the first 16 of each direction are used: listed, named, found,
  // opened and stored in the profile.
  int InDeviceCount() const { return m_in.reported; }
  // UI thread; never blocks. As InDeviceCount, for outputs.
  int OutDeviceCount() const { return m_out.reported; }
  // UI thread; never blocks. Product name of a device id; false when the id
  // is not one of the usable devices.
  bool GetInPortName(int device, std::string& name) const;
  // UI thread; never blocks. As GetInPortName, for outputs.
  bool GetOutPortName(int device, std::string& name) const;
  // UI thread; never blocks. Lowest usable device id whose product name
  // equals 'name' exactly (case-sensitive); -1 when none or name is empty.
  int FindInPort(const std::string& name) const;
  // UI thread; never blocks. As FindInPort, for outputs.
  int FindOutPort(const std::string& name) const;

  // UI thread; may block in the MIDI system. Opens a device at a port index
  // with the input callback (instance = the live table) and starts it. A
  // port already open at that index is kept when the open fails and closed
  // when another one takes its place. False when the open failed (also when
  // the device is open already).
  bool OpenInPort(int device, int port);
  // UI thread; may block in the MIDI system. Opens an output into the live
  // table's outHandle of the port index, with the same rule for a port
  // already open there.
  bool OpenOutPort(int device, int port);
  // UI thread; never blocks. Input handle at a port index, 0 when not open.
  uint32_t InHandle(int port) const;
  // UI thread; never blocks. Output handle at a port index, 0 when not open.
  uint32_t OutHandle(int port) const;
  // UI thread; never blocks. Whether a port index holds an output that is
  // connected to its device, so what is sent there is heard.
  bool IsOutPortOpen(int port) const { return IsPortConnected(false, port); }

  // UI thread; may block (profile reads, device opens, the warning box).
  // Once, at the editor's first initial update: points notifyWindow at
  // 'mainWindow', opens the outputs then the inputs saved in the profile
  // (all 16 keys of each), warns once through 'warning' when no output or no
  // input opened, naming the saved ports that are not connected, then reads
  // master channel, panic, decrement and increment controllers.
  void OpenPortsAtStartup(uint32_t mainWindow, CWarningBox& warning);

  // --- devices that come and go ------------------------------------------

  // UI thread; may block in the MIDI system. After WM_MIDI_DEVICES_CHANGED:
  // lists the devices again, lets the backend connect open ports whose
  // devices are back, and opens every saved port that is not open and whose
  // device is present now, at its port index (outputs first). Outputs
  // connected so are remembered for TakeReconnectedOutputs.
  void OnDevicesChanged();
  // UI thread; never blocks. Output port indexes connected (again) since the
  // last call by OnDevicesChanged or the dialog's apply: they are due the
  // live patch's sends. Clears the set.
  PortSet TakeReconnectedOutputs();
  // UI thread; never blocks. True while KORU runs without a MIDI system or
  // its server is away: RetryMidiSystem is due once a second.
  bool WaitsForMidiSystem() const;
  // UI thread; returns at once when no server answers. One attempt to reach
  // the MIDI system: without one, to start one that answers now; after the
  // server stopped, to reach it again (the ports keep their handles). True
  // when it runs; then OnDevicesChanged connects the ports. Never starts a
  // server.
  bool RetryMidiSystem();
  // UI thread; waits at most a few cycles. Until the connections made so
  // far carry data (the live patch's sends follow).
  void WaitUntilConnectionsCarry() { m_system->WaitUntilConnectionsCarry(); }
  // UI thread; never blocks. The connection as the status bar shows it.
  MidiConnectionState ConnectionState() const;

  // UI thread; may block (profile reads and writes). Fills the dialog's list
  // with every device present, the saved ports at their saved positions and
  // selected; a saved port whose device is absent is shown at its position,
  // selected and marked absent, and its key is kept. Positions below a saved
  // port that no device fills are empty lines.
  void FillInPortList(CPortList& list);
  // UI thread; may block (profile reads and writes). As FillInPortList.
  void FillOutPortList(CPortList& list);
  // UI thread; may block (profile writes, device opens). Connects again
  // every open port whose device is back, then makes the open ports what
  // the list shows: a port open elsewhere moves to its line's position under
  // its handle, the other selected lines' devices open there, and every
  // port that no selected line shows any more is closed. Saves the choice;
  // a selected line marked absent keeps its saved name. Outputs that moved
  // or opened are due the live patch's sends (TakeReconnectedOutputs).
  void ApplyInPortList(const CPortList& list);
  // UI thread; may block (profile writes, device opens). As ApplyInPortList.
  void ApplyOutPortList(const CPortList& list);
  // The profile the engine keeps its ports and settings in, for a dialog
  // whose OK makes several writes in one batch. UI thread.
  CPrivateProfile& Profile() { return m_profile; }
  // UI thread; never blocks. While the dialog is open and the devices
  // changed: the user's lines keep their order and selection; a line whose
  // device is back loses its absent mark, a selected or absent line whose
  // device went is marked absent, an unselected device line that went is
  // removed (an empty line when a selected line follows, so no saved port
  // moves), and devices not shown yet are appended, unselected.
  void UpdateInPortList(CPortList& list);
  // UI thread; never blocks. As UpdateInPortList.
  void UpdateOutPortList(CPortList& list);

  // UI thread; may block in the MIDI system. Stops, resets and closes every
  // input, closes every output, frees the live table. The destructor's work;
  // afterwards the engine is inert.
  void CloseAllPorts();

  // --- window and learning (written by the filter editor) ----------------

  // UI thread; never blocks. Window that receives the callback's posts.
  void SetNotifyWindow(uint32_t window);
  // UI thread; never blocks. While on, notes are reported, not forwarded.
  void SetLearnMode(bool on);
  // UI thread; never blocks. A dialog learns a stage control: until
  // EndControlLearning nothing leaves but the release of a sounding note,
  // and every controller and program change is posted to 'window' as
  // UM_LEARN_CONTROL instead of being played. The notify window and learn
  // mode of before come back at the end.
  void BeginControlLearning(uint32_t window);
  void EndControlLearning();
  bool IsLearningControl() const { return m_controlLearning; }

  // --- slots -------------------------------------------------------------

  // UI thread; never blocks. Gives the filter the next slot; false when it
  // has one already. The slot keeps its previous contents until written.
  bool AllocSlot(int filter);
  // UI thread; never blocks. Takes the filter's slot away, moving the last
  // slot into the hole; false when the filter has none.
  bool FreeSlot(int filter);
  // UI thread; never blocks. Slot of a filter, or -1.
  int SlotOfFilter(int filter) const;
  // UI thread; never blocks. Filter index held by a slot, or -1.
  int FilterOfSlot(int slot) const;
  // UI thread; never blocks. Slots in use.
  int SlotCount() const;

  // Per-filter setters: each writes the filter's slot and does nothing when
  // the filter has no slot.
  // UI thread; never blocks. Input channel the slot listens to.
  void SetInChannel(int filter, uint8_t channel);
  // UI thread; never blocks. Channel of the messages the slot sends.
  void SetOutChannel(int filter, uint8_t channel);
  // UI thread; never blocks. Port index the slot sends to.
  void SetOutPort(int filter, uint32_t port);
  // UI thread; never blocks. Remembers noteShift for the filter even without
  // a slot, then writes low, high and shift = noteShift + transpose.
  void SetKeyRange(int filter, uint8_t low, uint8_t high, int8_t noteShift);
  // UI thread; never blocks. Velocity limits and offset, in that order.
  void SetVelocity(int filter, uint8_t min, uint8_t max, int8_t add);
  // UI thread; never blocks. Pass key aftertouch (0 off).
  void SetKeyAftertouch(int filter, uint32_t on);
  // UI thread; never blocks. Pass channel aftertouch (0 off).
  void SetChannelAftertouch(int filter, uint32_t on);
  // UI thread; never blocks. Pass pitch bend (0 off).
  void SetPitchBend(int filter, uint32_t on);
  // UI thread; never blocks. Adds an entry source -> target (0xFF blocks the
  // source) or replaces the target of the entry with that source; a full
  // map (8 entries) drops the call.
  void AddControllerMap(int filter, uint8_t source, uint8_t target);
  // UI thread; never blocks. Empties the filter's controller map (the count
  // only).
  void ClearControllerMap(int filter);

  // UI thread; never blocks. Stores the patch transpose and rewrites the
  // shift of every filter that has a slot.
  void SetTranspose(int8_t transpose);
  // UI thread; never blocks. The transpose last set.
  int8_t Transpose() const { return m_transpose; }
  // UI thread; never blocks. The noteShift last given for a filter.
  int8_t NoteShift(int filter) const;

  // --- patch-independent settings ---------------------------------------

  // Each setter stores the table first, then section "Settings" of the
  // profile; controllers 0xFF (OFF) are written as -1.
  // UI thread; may block (profile write). "Prog. Change Channel".
  void SetMasterChannel(uint8_t channel);
  // UI thread; may block (profile write). "Panic Control Change".
  void SetPanicController(uint8_t controller);
  // UI thread; may block (profile write). "Increment Control Change".
  void SetIncrementController(uint8_t controller);
  // UI thread; may block (profile write). "Decrement Control Change".
  void SetDecrementController(uint8_t controller);
  // UI thread; never blocks. Master channel of the table, 0-15.
  uint8_t MasterChannel() const;
  // UI thread; never blocks. Panic controller of the table, 0xFF for none.
  uint8_t PanicController() const;
  // UI thread; never blocks. Increment controller, 0xFF for none.
  uint8_t IncrementController() const;
  // UI thread; never blocks. Decrement controller, 0xFF for none.
  uint8_t DecrementController() const;

  // UI thread; may block (profile write). Notes and pedals follow through
  // patch changes: every note-off, key aftertouch and pedal release goes
  // where its note-on or press went, whatever the live patch is now (see
  // note_follow.h). On is the default (a profile without the key); off is
  // the plain rule: every message takes the live patch's route. Turning it on forgets what was recorded
  // before. Stored as "Release Notes Where Played" (1 or 0) in "Settings".
  void SetReleaseWherePlayed(bool on);
  // UI thread; never blocks.
  bool ReleaseWherePlayed() const;
  // Any thread; never blocks. Where the sounding notes went; null when
  // the engine is not valid.
  const CNoteFollow* NoteFollow() const { return m_follow.get(); }

  // UI thread; never blocks. Writes router 1 or 2 (other numbers do
  // nothing): on, inChannel, outChannel, outPort, controller. Not stored in
  // the profile; the routes live in koru.cfg.
  void SetControllerRouter(int router, uint32_t on, uint8_t controller, uint8_t inChannel, uint8_t outChannel,
                           uint32_t outPort);

  // --- the program's own sends ------------------------------------------

  // UI thread; never blocks. Program change on the filter's slot (its out
  // channel and port); nothing without a slot or for OFF.
  void SendFilterProgram(int filter, uint8_t program);
  // UI thread; never blocks. Program change on a port and channel; nothing
  // when the port is not open or for OFF.
  void SendPortProgram(int port, uint8_t channel, uint8_t program);
  // UI thread; never blocks. Control change on the filter's slot; nothing
  // without a slot or when the controller or the value is OFF.
  void SendFilterController(int filter, uint8_t controller, uint8_t value);
  // UI thread; never blocks. The panic sequence on one port and channel:
  // reset all controllers, all notes off and, with notes, a note-on with
  // velocity 0 for every key, pitch bend centre, then modulation, sustain
  // and portamento time 0.
  // False, sending nothing, when the port is not open.
  bool Panic(int port, int channel, bool withNotes);
  // UI thread; never blocks. Panic on every port and channel, with notes
  // where withNotes[port x 16 + channel] is not 0 (g_panicWithNotes); a
  // port that is not open is skipped after its first channel. Then, while
  // notes follow through, a note-off for every note still sounding where it
  // went and a release (value 0) for every pedal held where it went; the
  // record of sounding notes is emptied either way.
  void PanicAll(std::span<const int32_t, kPanicFlagEntries> withNotes);
  // UI thread; never blocks. A message played on the screen (a key of the
  // zone map): filtered through the live table on the MIDI system's input
  // thread exactly as if an input had sent it, with the input handle
  // kScreenInputHandle. False when its queue was full (counted as lost).
  bool PlayFromScreen(uint32_t message);

 private:
  // The first 16 devices of a direction; the rest are left out everywhere.
  struct Direction {
    int reported = 0;
    std::array<std::string, kPorts> names;
    int Usable() const;
    int Find(const std::string& name) const;
  };

  void EnumerateDevices();
  void SetTableDefaults();
  void ResetSlot(int slot);
  void CopySlot(int from, int to);
  int SlotFor(int filter) const;  // -1 also for a filter out of range
  void SendToPort(int port, uint32_t message);
  void ReleaseFollowedNotes();
  void StoreSetting(size_t field, const char* key, uint8_t value, bool noneAsMinusOne);
  void ReadSettings();
  int OpenSavedPorts(bool input);
  std::string SavedPort(bool input, int port) const;
  bool IsPortConnected(bool input, int port) const;
  std::vector<std::string> AbsentPorts(bool input) const;
  std::string StartupWarning() const;
  void OpenPortsThatAppeared(bool input);
  void NoteReconnected(const std::vector<uint32_t>& handles);
  bool OpenPort(bool input, int device, int port);
  void FillPortList(CPortList& list, bool input);
  void ApplyPortList(const CPortList& list, bool input);
  void SetPortHandle(bool input, int port, uint32_t handle);
  void UpdatePortList(CPortList& list, bool input);
  void CloseInHandle(uint32_t handle);

  LivePatchTable* m_table = nullptr;
  bool m_controlLearning = false;
  uint32_t m_learnWindowBefore = 0;  // the notify window while no control learns
  uint32_t m_learnModeBefore = 0;
  std::unique_ptr<CNoteFollow> m_follow;  // beside the table, for the callback
  std::array<uint32_t, kPorts> m_inHandle{};
  // The device name each port index holds open (empty where none is).
  std::array<std::string, kPorts> m_inDevice;
  std::array<std::string, kPorts> m_outDevice;
  CPrivateProfile& m_profile;
  CMidiSystem* m_system;  // changes only when a MIDI system appears (RetryMidiSystem)
  std::array<int, kFilters> m_filterToSlot{};
  std::array<int, kSlots> m_slotToFilter{};
  Direction m_in;
  Direction m_out;
  int8_t m_transpose = 0;
  std::array<int8_t, kFilters> m_noteShift{};
  PortSet m_reconnectedOut;  // due the live patch's sends
};
