// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's keyboard zone map: built under the form, kept in step with
// the current patch and filter, and its clicks and drags made into edits
// like those of the form's fields.
#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QStyle>

#include "edit_filter.h"
#include "koru_doc.h"
#include "midi_engine.h"
#include "patch_record.h"
#include "zone_map.h"

void CEditFilter::CreateZoneMap() {
  m_zoneMap = new CZoneMap(this);
  if (auto* page = qobject_cast<QBoxLayout*>(layout())) page->addWidget(m_zoneMap);
  connect(m_zoneMap, &CZoneMap::FilterClicked, this, &CEditFilter::OnZoneClicked);
  connect(m_zoneMap, &CZoneMap::LimitDragged, this, &CEditFilter::OnZoneLimitDragged);
  connect(m_zoneMap, &CZoneMap::DragEnded, this, &CEditFilter::OnZoneDragEnded);
  connect(m_zoneMap, &CZoneMap::KeyPressed, this, &CEditFilter::OnZoneKeyPressed);
  connect(m_zoneMap, &CZoneMap::KeyReleased, this, [this] { m_screenKeys.Release(); });
}

void CEditFilter::ShowZones() {
  if (!m_zoneMap) return;
  std::vector<Zone> zones = ZonesOf(*m_pCurrentPatch);
  for (Zone& zone : zones) zone.portOpen = m_engine.IsOutPortOpen(zone.port);
  m_zoneMap->SetZones(zones, m_currentFilter);
  ShowOutPortStates();
}

QString CEditFilter::PortWarning() const {
  PortSet ports;
  const PatchRecord& patch = *m_pCurrentPatch;
  for (int f = 0; f < kFilters; ++f)
    if (patch.filterOn[f] && patch.outPort[f] < kPorts) ports.set(patch.outPort[f]);
  for (int k = 0; k < kEffects; ++k)
    if (patch.effectVoice[k] != 0xFF && patch.effectPort[k] < kPorts) ports.set(patch.effectPort[k]);
  for (int p = 0; p < kPorts; ++p)
    if (ports.test(size_t(p)) && !m_engine.IsOutPortOpen(p))
      return QString::fromLatin1(kPortNotOpenWarning).arg(m_currentPatchIndex + 1).arg(p + 1);
  return QString();
}

// The "Out port" list marks every port that is not open, and says so in its
// tool tip while the filter's own port is one of them.
void CEditFilter::ShowOutPortStates() {
  if (auto* list = qobject_cast<QComboBox*>(Control(Ctl::kOutPort))) {
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int i = 0; i < list->count() && i < kPorts; ++i)
      list->setItemIcon(i, m_engine.IsOutPortOpen(i) ? QIcon() : warning);
    const int port = m_pCurrentPatch->outPort[m_currentFilter];
    list->setToolTip(
        port < kPorts && !m_engine.IsOutPortOpen(port)
            ? QStringLiteral("Port %1 is not open: choose its device under Setup -> Midi Ports").arg(port + 1)
            : QString());
  }
  if (const QString warning = PortWarning(); warning != m_portWarning) {
    m_portWarning = warning;
    emit PortWarningChanged(warning);
  }
}

void CEditFilter::OnZoneClicked(int filter) {
  if (filter != m_currentFilter) SelectFilter(filter);
}

// As a learned note: the note field shows it, the live table has it at
// once and the patchbank is modified.
void CEditFilter::OnZoneLimitDragged(int filter, bool high, int key) {
  if (filter < 0 || filter >= kFilters || key < 0 || key > 127) return;
  if (filter != m_currentFilter) SelectFilter(filter);
  // One drag is one step of the edit history, however many keys it passes.
  if (m_pDoc) m_pDoc->BeginEditGroup();
  (high ? m_pCurrentPatch->highNote : m_pCurrentPatch->lowNote)[filter] = uint8_t(key);
  UpdateNoteTexts();
  WriteControls();
  ApplyLiveAction(high ? FilterField::HighNote : FilterField::LowNote);
  MarkModified();
}

void CEditFilter::OnZoneDragEnded() {
  if (m_pDoc) m_pDoc->EndEditGroup();
}

// A key clicked plays as the keyboard would, on the input channel of the
// filter being edited (a keyboard that plays this filter sends there).
void CEditFilter::OnZoneKeyPressed(int key, int velocity) {
  m_screenKeys.Press(key, velocity, m_pCurrentPatch->inChannel[m_currentFilter]);
}

// The keys held on the keyboard, on any channel, whether a filter takes
// them or not.
void CEditFilter::ShowPlayedKeys(const std::bitset<128>& keys) { m_zoneMap->SetLitKeys(keys); }
