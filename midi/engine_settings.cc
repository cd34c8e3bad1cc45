// SPDX-License-Identifier: GPL-3.0-or-later
// The patch-independent settings: master channel and the panic, increment
// and decrement controllers (kept in the profile) and the two controller
// routers (kept in koru.cfg by the document).
#include "midi_engine.h"
#include "private_profile.h"

namespace O = LiveOffset;

namespace {

// Profile value of a setting byte: a controller that is OFF is saved as -1.
int ProfileValue(uint8_t value, bool noneAsMinusOne) {
  return noneAsMinusOne && value == kNone ? -1 : int(value);
}

}  // namespace

// Table first, then the profile; a failed profile write is ignored.
void CMidiEngine::StoreSetting(size_t field, const char* key, uint8_t value, bool noneAsMinusOne) {
  if (!m_table) return;
  StoreByte(m_table, field, value);
  m_profile.WriteInt(kSettingsSection, key, ProfileValue(value, noneAsMinusOne));
}

void CMidiEngine::SetMasterChannel(uint8_t channel) {
  StoreSetting(O::masterChannel, kMasterChannelKey, channel, false);
}

void CMidiEngine::SetPanicController(uint8_t controller) {
  StoreSetting(O::panicController, kPanicControllerKey, controller, true);
}

void CMidiEngine::SetIncrementController(uint8_t controller) {
  StoreSetting(O::incrementController, kIncrementControllerKey, controller, true);
}

void CMidiEngine::SetDecrementController(uint8_t controller) {
  StoreSetting(O::decrementController, kDecrementControllerKey, controller, true);
}

// The low 8 bits of each value, so -1 becomes 0xFF (none).
void CMidiEngine::ReadSettings() {
  if (!m_table) return;
  struct Setting {
    size_t field;
    const char* key;
    int defaultValue;
  };
  static constexpr Setting kSettings[] = {
      {O::masterChannel, kMasterChannelKey, kDefaultMasterChannel},
      {O::panicController, kPanicControllerKey, kDefaultPanicController},
      {O::decrementController, kDecrementControllerKey, kDefaultDecrementController},
      {O::incrementController, kIncrementControllerKey, kDefaultIncrementController},
  };
  for (const Setting& setting : kSettings)
    StoreByte(m_table, setting.field,
              uint8_t(m_profile.GetInt(kSettingsSection, setting.key, setting.defaultValue)));
  // Absent is on: a key held through a patch change is released where it
  // sounds, never left hanging; 0 asks for the plain rule.
  m_follow->SetEnabled(m_profile.GetInt(kSettingsSection, kReleaseWherePlayedKey, 1) != 0);
}

void CMidiEngine::SetReleaseWherePlayed(bool on) {
  if (!m_table) return;
  m_follow->SetEnabled(on);
  m_profile.WriteInt(kSettingsSection, kReleaseWherePlayedKey, on ? 1 : 0);
}

bool CMidiEngine::ReleaseWherePlayed() const { return m_follow && m_follow->Enabled(); }

uint8_t CMidiEngine::MasterChannel() const { return m_table ? LoadByte(m_table, O::masterChannel) : 0; }

uint8_t CMidiEngine::PanicController() const { return m_table ? LoadByte(m_table, O::panicController) : 0; }

uint8_t CMidiEngine::IncrementController() const {
  return m_table ? LoadByte(m_table, O::incrementController) : 0;
}

uint8_t CMidiEngine::DecrementController() const {
  return m_table ? LoadByte(m_table, O::decrementController) : 0;
}

void CMidiEngine::SetControllerRouter(int router, uint32_t on, uint8_t controller, uint8_t inChannel,
                                      uint8_t outChannel, uint32_t outPort) {
  if (!m_table || (router != 1 && router != 2)) return;
  StoreWord(m_table, RouteField(router, O::routeOn), on);
  StoreByte(m_table, RouteField(router, O::routeInChannel), inChannel);
  StoreByte(m_table, RouteField(router, O::routeOutChannel), outChannel);
  StoreWord(m_table, RouteField(router, O::routeOutPort), outPort);
  StoreByte(m_table, RouteField(router, O::routeController), controller);
}
