// The editor's keyboard zone map: built under the form, kept in step with
// the current patch and filter, and its clicks and drags made into edits
// like those of the form's fields.
#include <QBoxLayout>

#include "edit_filter.h"
#include "koru_doc.h"
#include "midi_traffic_hub.h"
#include "patch_record.h"
#include "zone_map.h"

void CEditFilter::CreateZoneMap() {
  m_zoneMap = new CZoneMap(this);
  if (auto* page = qobject_cast<QBoxLayout*>(layout())) page->addWidget(m_zoneMap);
  connect(m_zoneMap, &CZoneMap::FilterClicked, this, &CEditFilter::OnZoneClicked);
  connect(m_zoneMap, &CZoneMap::LimitDragged, this, &CEditFilter::OnZoneLimitDragged);
  connect(m_zoneMap, &CZoneMap::DragEnded, this, &CEditFilter::OnZoneDragEnded);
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
  // One drag is one step of the edit history, however many keys it passes.
  if (m_pDoc) m_pDoc->BeginEditGroup();
  (high ? m_pCurrentPatch->highNote : m_pCurrentPatch->lowNote)[filter] = uint8_t(key);
  UpdateNoteTexts();
  WriteControls();
  ApplyKeyRange();
  MarkModified();
}

void CEditFilter::OnZoneDragEnded() {
  if (m_pDoc) m_pDoc->EndEditGroup();
}

// What came in, in order: a note-on lights its key, a note-off (or a
// note-on with velocity 0) puts it out.
void CEditFilter::ShowPlayedKeys(const std::vector<TrafficEvent>& events) {
  for (const TrafficEvent& event : events) {
    if (event.out) continue;
    const uint32_t type = event.message & 0xF0;
    const int key = int(event.message >> 8 & 0x7F);
    const int velocity = int(event.message >> 16 & 0x7F);
    if (type == 0x90) m_zoneMap->SetKeyLit(key, velocity != 0);
    if (type == 0x80) m_zoneMap->SetKeyLit(key, false);
  }
}

void CEditFilter::ForgetPlayedKeys() { m_zoneMap->ClearLitKeys(); }
