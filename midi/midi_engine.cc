// SPDX-License-Identifier: GPL-3.0-or-later
// Construction and teardown of the engine, and the table fields that no
// other part of it owns.
#include "midi_engine.h"

#include <algorithm>

#include "live_companion.h"
#include "midi_input_handler.h"
#include "screen_input.h"

namespace O = LiveOffset;

CMidiEngine::CMidiEngine(CPrivateProfile& profile, TableAllocator allocate)
    : m_profile(profile), m_system(&MidiSystem()) {
  EnumerateDevices();
  m_table = allocate ? allocate() : nullptr;
  // Beside the table, before any input can open: the callback finds it by
  // the table.
  if (m_table) {
    m_follow = std::make_unique<CNoteFollow>();
    SetLiveTableCompanion(m_table, m_follow.get());
    // What the screen plays goes where the inputs' messages go.
    ScreenInput().SetTarget(&MidiInputHandler, reinterpret_cast<uintptr_t>(m_table));
  }
  SetTableDefaults();
  m_inHandle.fill(0);
  for (int s = 0; s < kSlots; ++s) {
    ResetSlot(s);
    m_filterToSlot[s] = -1;
    m_slotToFilter[s] = -1;
  }
  m_transpose = 0;
  m_noteShift.fill(0);
}

CMidiEngine::~CMidiEngine() {
  if (m_table) ScreenInput().SetTarget(nullptr, 0);
  CloseAllPorts();
}

void CMidiEngine::EnumerateDevices() {
  m_in.reported = std::max(0, m_system->InDeviceCount());
  for (int d = 0; d < m_in.Usable(); ++d) m_system->InDeviceName(d, m_in.names[d]);
  m_out.reported = std::max(0, m_system->OutDeviceCount());
  for (int d = 0; d < m_out.Usable(); ++d) m_system->OutDeviceName(d, m_out.names[d]);
  // A device description holds at most 31 characters of its name.
  for (Direction* direction : {&m_in, &m_out})
    for (std::string& name : direction->names)
      if (name.size() > size_t(kMaxPortName)) name.resize(kMaxPortName);
}

void CMidiEngine::SetTableDefaults() {
  if (!m_table) return;
  StoreWord(m_table, O::notifyWindow, 0);
  StoreWord(m_table, O::slotCount, 0);
  StoreByte(m_table, O::masterChannel, 0);
  StoreWord(m_table, O::learnMode, 0);
  StoreWord(m_table, RouteField(1, O::routeOn), 0);
  StoreWord(m_table, RouteField(2, O::routeOn), 0);
}

void CMidiEngine::ResetSlot(int slot) {
  if (!m_table) return;
  for (const LiveSlotField& field : kLiveSlotFields) {
    for (int e = 0; e < field.entries; ++e)
      StoreSlotElement(m_table, field, SlotElement(field, e, slot), field.initial);
  }
}

// While a control learns, both take effect when it ends.
void CMidiEngine::SetNotifyWindow(uint32_t window) {
  if (m_controlLearning)
    m_learnWindowBefore = window;
  else if (m_table)
    StoreWord(m_table, O::notifyWindow, window);
}

void CMidiEngine::SetLearnMode(bool on) {
  if (m_controlLearning)
    m_learnModeBefore = on ? 1 : 0;
  else if (m_table)
    StoreWord(m_table, O::learnMode, on ? 1 : 0);
}

// The mode goes first and comes back last: a message between the two
// stores is at worst a learning report to the window that ignores it,
// never a program change or panic posted to the dialog.
void CMidiEngine::BeginControlLearning(uint32_t window) {
  if (!m_table || m_controlLearning) return;
  m_controlLearning = true;
  m_learnModeBefore = LoadWord(m_table, O::learnMode);
  m_learnWindowBefore = LoadWord(m_table, O::notifyWindow);
  StoreWord(m_table, O::learnMode, kLearnControls);
  StoreWord(m_table, O::notifyWindow, window);
}

void CMidiEngine::EndControlLearning() {
  if (!m_table || !m_controlLearning) return;
  m_controlLearning = false;
  StoreWord(m_table, O::notifyWindow, m_learnWindowBefore);
  StoreWord(m_table, O::learnMode, m_learnModeBefore);
}
