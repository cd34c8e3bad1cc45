// SPDX-License-Identifier: GPL-3.0-or-later
// CPortManager: lists, opens and closes the MIDI ports, keeps the ports saved
// in the profile, fills and applies the MIDI Ports dialog's lists, and follows
// devices that come and go. Output handles live in the live table; the port
// manager stores them through the table's writer.
//
// Port arguments are port indices 0-15 (the position in the user's
// opened-port list); other values do nothing. Without a live table
// (IsValid() of the writer false) no port is ever opened: an input would
// hand the callback no table, an output would have nowhere for its handle.
// Every operation runs on the user-interface thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "live_table_writer.h"
#include "port_list.h"

class CMidiSystem;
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
using PortSet = std::bitset<kPortIndexes>;

class CPortManager {
 public:
  // UI thread; never blocks. Enumerates the devices of the active MIDI
  // system (MidiSystem()). No port is opened. 'writer' and 'profile' must
  // outlive the port manager.
  CPortManager(CLiveTableWriter& writer, CPrivateProfile& profile);
  // UI thread; CloseAllPorts.
  ~CPortManager();
  CPortManager(const CPortManager&) = delete;
  CPortManager& operator=(const CPortManager&) = delete;

  // UI thread; never blocks. Devices the system reported at the last
  // listing. Only the first 16 of each direction are used: listed, named,
  // found, opened and stored in the profile.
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
  // Points notifyWindow at 'mainWindow', opens the outputs then the inputs
  // saved in the profile (all 16 keys of each), and warns once through
  // 'warning' when no output or no input opened, naming the saved ports
  // that are not connected.
  void OpenStartupPorts(uint32_t mainWindow, CWarningBox& warning);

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
  void WaitUntilConnectionsCarry();
  // UI thread; never blocks. The connection as the status bar shows it.
  MidiConnectionState ConnectionState() const;
  // UI thread; never blocks. The MIDI system the ports are open in; it
  // changes only when a MIDI system appears (RetryMidiSystem).
  CMidiSystem& System() const { return *m_system; }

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
  // The profile the ports are kept in, for a dialog whose OK makes several
  // writes in one batch. UI thread.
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
  // input, closes every output, then has the writer free the live table.
  // The destructor's work; afterwards nothing opens any more.
  void CloseAllPorts();

 private:
  // The first 16 devices of a direction; the rest are left out everywhere.
  struct Direction {
    int reported = 0;
    std::array<std::string, kPortIndexes> names;
    int Usable() const;
    int Find(const std::string& name) const;
  };

  void EnumerateDevices();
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

  CLiveTableWriter& m_writer;
  CPrivateProfile& m_profile;
  CMidiSystem* m_system;  // changes only when a MIDI system appears (RetryMidiSystem)
  std::array<uint32_t, kPortIndexes> m_inHandle{};
  // The device name each port index holds open (empty where none is).
  std::array<std::string, kPortIndexes> m_inDevice;
  std::array<std::string, kPortIndexes> m_outDevice;
  Direction m_in;
  Direction m_out;
  PortSet m_reconnectedOut;  // due the live patch's sends
};
