// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's keyboard zone map: built under the form, kept in step with
// the current patch and filter, and the ports that are not open marked.
#include "editor_zones.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QStyle>

#include "patch_record.h"
#include "port_manager.h"
#include "zone_map.h"

void CEditorZones::Create(QWidget* form, QComboBox* outPorts) {
  m_form = form;
  m_outPorts = outPorts;
  m_map = new CZoneMap(form);
  if (auto* page = qobject_cast<QBoxLayout*>(form->layout())) page->addWidget(m_map);
  connect(m_map, &CZoneMap::KeyReleased, this, [this] { m_screenKeys.Release(); });
}

void CEditorZones::Show(const PatchRecord& patch, int index, int filter) {
  if (!m_map) return;
  std::vector<Zone> zones = ZonesOf(patch);
  for (Zone& zone : zones) zone.portOpen = m_ports.IsOutPortOpen(zone.port);
  m_map->SetZones(zones, filter);
  ShowOutPortStates(patch, index, filter);
}

QString CEditorZones::PortWarning(const PatchRecord& patch, int index) const {
  PortSet ports;
  for (int f = 0; f < kFilters; ++f)
    if (patch.filterOn[f] && patch.outPort[f] < kPortIndexes) ports.set(patch.outPort[f]);
  for (int k = 0; k < kEffects; ++k)
    if (patch.effectVoice[k] != 0xFF && patch.effectPort[k] < kPortIndexes) ports.set(patch.effectPort[k]);
  for (int p = 0; p < kPortIndexes; ++p)
    if (ports.test(size_t(p)) && !m_ports.IsOutPortOpen(p))
      return QString::fromLatin1(kPortNotOpenWarning).arg(index + 1).arg(p + 1);
  return QString();
}

// The "Out port" list marks every port that is not open, and says so in its
// tool tip while the filter's own port is one of them.
void CEditorZones::ShowOutPortStates(const PatchRecord& patch, int index, int filter) {
  if (QComboBox* list = m_outPorts) {
    const QIcon warning = m_form->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int i = 0; i < list->count() && i < kPortIndexes; ++i)
      list->setItemIcon(i, m_ports.IsOutPortOpen(i) ? QIcon() : warning);
    const int port = patch.outPort[filter];
    list->setToolTip(
        port < kPortIndexes && !m_ports.IsOutPortOpen(port)
            ? QStringLiteral("Port %1 is not open: choose its device under Setup -> Midi Ports").arg(port + 1)
            : QString());
  }
  if (const QString warning = PortWarning(patch, index); warning != m_portWarning) {
    m_portWarning = warning;
    emit PortWarningChanged(warning);
  }
}

// The keys held on the keyboard, on any channel, whether a filter takes
// them or not.
void CEditorZones::ShowPlayedKeys(const std::bitset<128>& keys) { m_map->SetLitKeys(keys); }
