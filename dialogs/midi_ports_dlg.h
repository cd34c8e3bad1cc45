// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI Ports dialog (template 103): which input and output devices are
// opened, and at which port index (list position). The engine fills both
// lists and applies them after OK; Cancel applies nothing. A saved port
// whose device is absent is shown marked in its place; with a device
// watcher the lists follow the devices while the dialog is open.
#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>

class QListWidget;
class CDeviceWatcher;
class CPortManager;

// Control ids; each control's object name is "id" and its number.
namespace MidiPortsCtl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kInList = 242;
inline constexpr int kOutList = 243;
inline constexpr int kMoveToTop = 248;
}  // namespace MidiPortsCtl

// The question OK asks when unselected lines stand above selected ones of
// the output list: %1 the first such port number, %2 and %3 the device and
// the number of the first selected line below it.
inline constexpr const char* kMoveUpQuestion =
    "Port %1 stays empty and %2 becomes port %3. Move the selected ports up, so they are numbered 1, 2, "
    "\u2026?";

class CMidiPortsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMidiPortsDlg(CPortManager& ports, QWidget* parent = nullptr, CDeviceWatcher* devices = nullptr);

  QListWidget* InList() const { return m_inList; }
  QListWidget* OutList() const { return m_outList; }

  // Moves the selected line to the top: the current line when it is
  // selected, else the line the user selected last, else the current line.
  void OnMoveToTop();
  // The question OK asks, or empty when every selected output line stands
  // above every unselected one.
  QString MoveUpQuestion() const;
  // The devices changed while the dialog is open: the lists show them.
  void OnDevicesChanged();

 public slots:
  // OK: when unselected output lines stand above selected ones, asks once
  // whether to move the selected ones up (closing the question unanswered
  // stays in the dialog); then closes, applies inputs, then outputs.
  void accept() override;

 private:
  int LineToMove() const;
  void MoveSelectedUp();

  CPortManager& m_ports;
  QListWidget* m_inList = nullptr;
  QListWidget* m_outList = nullptr;
  QPersistentModelIndex m_lastSelected;  // in the output list, by the user
};
