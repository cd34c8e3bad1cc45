// The editor's keyboard zone map: built under the form, kept in step with
// the current patch and filter, and its clicks and drags made into edits
// like those of the form's fields.
#include <QBoxLayout>

#include "edit_filter.h"
#include "patch_record.h"
#include "zone_map.h"

void CEditFilter::CreateZoneMap() {
  m_zoneMap = new CZoneMap(this);
  if (auto* page = qobject_cast<QBoxLayout*>(layout())) page->addWidget(m_zoneMap);
  connect(m_zoneMap, &CZoneMap::FilterClicked, this, &CEditFilter::OnZoneClicked);
  connect(m_zoneMap, &CZoneMap::LimitDragged, this, &CEditFilter::OnZoneLimitDragged);
}

void CEditFilter::ShowZones() {
  if (m_zoneMap) m_zoneMap->SetZones(ZonesOf(*m_pCurrentPatch), m_currentFilter);
}

void CEditFilter::OnZoneClicked(int filter) {
  if (filter != m_currentFilter) SelectFilter(filter);
}

// As a learned note: the note field shows it, the live table has it at
// once and the patchbank is modified.
void CEditFilter::OnZoneLimitDragged(int filter, bool high, int key) {
  if (filter < 0 || filter >= kFilters || key < 0 || key > 127) return;
  if (filter != m_currentFilter) SelectFilter(filter);
  (high ? m_pCurrentPatch->highNote : m_pCurrentPatch->lowNote)[filter] = uint8_t(key);
  UpdateNoteTexts();
  WriteControls();
  ApplyKeyRange();
  MarkModified();
}

// The keys held on the keyboard, on any channel, whether a filter takes
// them or not.
void CEditFilter::ShowPlayedKeys(const std::bitset<128>& keys) { m_zoneMap->SetLitKeys(keys); }
