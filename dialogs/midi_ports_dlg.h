// The MIDI Ports dialog (template 103): which input and output devices are
// opened, and at which port index (list position). The engine fills both
// lists and applies them after OK; Cancel applies nothing. A saved port
// whose device is absent is shown marked in its place; with a device
// watcher the lists follow the devices while the dialog is open.
#pragma once

#include <QDialog>

class QListWidget;
class CDeviceWatcher;
class CMidiEngine;

// Control ids; each control's object name is "id" and its number.
namespace MidiPortsCtl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kInList = 242;
inline constexpr int kOutList = 243;
inline constexpr int kMoveToTop = 248;
}  // namespace MidiPortsCtl

class CMidiPortsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMidiPortsDlg(CMidiEngine& engine, QWidget* parent = nullptr, CDeviceWatcher* devices = nullptr);

  QListWidget* InList() const { return m_inList; }
  QListWidget* OutList() const { return m_outList; }

  void OnMoveToTop();
  // The devices changed while the dialog is open: the lists show them.
  void OnDevicesChanged();

 public slots:
  void accept() override;  // OK: close, then apply inputs, then outputs

 private:
  CMidiEngine& m_engine;
  QListWidget* m_inList = nullptr;
  QListWidget* m_outList = nullptr;
};
