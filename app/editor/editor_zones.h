// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard zone map under the filter editor and the ports it marks: it
// shows the patch's zones, marks the ports that are not open (on the map,
// in the "Out port" list and in the status bar's warning) and sounds the
// keys clicked on it. Its clicks and drags on the bars are edits: the
// editor takes them from Map()'s signals. UI thread only.
#pragma once

#include <bitset>

#include <QObject>
#include <QString>

#include "screen_keys.h"

class CEngineSends;
class CPortManager;
class CZoneMap;
class QComboBox;
class QWidget;
struct PatchRecord;

inline constexpr const char* kPortNotOpenWarning = "Patch %1 sends to port %2, which is not open";

class CEditorZones : public QObject {
  Q_OBJECT

 public:
  // The ports are asked which are open; the sends sound the keys clicked.
  CEditorZones(const CPortManager& ports, CEngineSends& sends) : m_ports(ports), m_screenKeys(sends) {}

  // Puts the map at the bottom of the form's layout; 'outPorts' is the
  // form's "Out port" list.
  void Create(QWidget* form, QComboBox* outPorts);
  CZoneMap* Map() const { return m_map; }

  // The zones of patch 'index' with 'filter' selected, and the ports'
  // states; PortWarningChanged when the warning changed.
  void Show(const PatchRecord& patch, int index, int filter);
  // "Patch N sends to port P, which is not open" for the lowest such port
  // the patch sends to (its filters that are on, its effect program
  // changes); empty when every one is open.
  QString PortWarning(const PatchRecord& patch, int index) const;
  // A key clicked on the map sounds on 'channel'.
  void PressKey(int key, int velocity, int channel) { m_screenKeys.Press(key, velocity, channel); }
  // The keys held on the inputs, lit on the map.
  void ShowPlayedKeys(const std::bitset<128>& keys);

 signals:
  void PortWarningChanged(const QString& warning);

 private:
  void ShowOutPortStates(const PatchRecord& patch, int index, int filter);

  const CPortManager& m_ports;
  QWidget* m_form = nullptr;
  QComboBox* m_outPorts = nullptr;
  CZoneMap* m_map = nullptr;
  QString m_portWarning;
  CScreenKeys m_screenKeys;  // the note a click on the map's keys sounds
};
