// SPDX-License-Identifier: GPL-3.0-or-later
// The Effect Program Change dialog (template 109): the four effect program
// changes of the patch shown in the editor. Every change is stored in the
// patch and sent at once. While open it follows the editor's current patch
// through WM_EFFECT_PATCH_CHANGED.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "patch_record.h"
#include "window_messages.h"

class QComboBox;
class CKoruDoc;
class CEngineSends;

// Control ids; each control's object name is "id" and its number.
namespace EffectPGCtl {
inline constexpr int kOk = 1;
inline constexpr int kRefreshMidi = 201;
inline constexpr int kEffect1Channel = 263;
inline constexpr int kEffect1Port = 265;
inline constexpr int kEffect1Voice = 266;
inline constexpr int kEffect2Channel = 268;
inline constexpr int kEffect2Port = 270;
inline constexpr int kEffect2Voice = 272;
inline constexpr int kEffect3Channel = 274;
inline constexpr int kEffect3Port = 276;
inline constexpr int kEffect3Voice = 278;
inline constexpr int kEffect4Channel = 280;
inline constexpr int kEffect4Port = 282;
inline constexpr int kEffect4Voice = 284;
}  // namespace EffectPGCtl

// The editor's notice that another patch became current; lParam is the new
// current PatchRecord*.
inline constexpr uint32_t kEffectPatchChangedMessage = WM_USER + 0x18;

class CEffectPGDlg : public QDialog, public CMessageTarget {
  Q_OBJECT
 public:
  // pWindowSlot: where the dialog's window id is recorded while it exists
  // (the editor's m_hEffectDialog); may be null.
  CEffectPGDlg(CKoruDoc& doc, CEngineSends& sends, PatchRecord* pPatch, uint32_t* pWindowSlot,
               QWidget* parent = nullptr);
  ~CEffectPGDlg() override;

  uint32_t WindowId() const { return m_window; }
  PatchRecord* Patch() const { return m_pPatch; }
  QComboBox* ChannelCombo(int k) const { return m_channelCombo[k]; }
  QComboBox* PortCombo(int k) const { return m_portCombo[k]; }
  QComboBox* VoiceCombo(int k) const { return m_voiceCombo[k]; }

  void OnRefreshMidi();
  void OnEffectPatchChanged(PatchRecord* patch);

  // CMessageTarget; UI thread.
  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;

 private:
  void OnChannel(int k);
  void OnPort(int k);
  void OnVoice(int k);
  void ReadPatch();       // m_channel and m_port from the patch
  void FillVoice(int k);  // refill for m_channel/m_port, remember them as shown
  void ShowMembers();     // every combo shows the members and the voices
  void SendEffect(int k);
  void PlaceOnOwner();

  CKoruDoc& m_doc;
  CEngineSends& m_sends;
  PatchRecord* m_pPatch;
  uint32_t* m_pWindowSlot;
  uint32_t m_window = 0;
  std::array<QComboBox*, kEffects> m_channelCombo{};
  std::array<QComboBox*, kEffects> m_portCombo{};
  std::array<QComboBox*, kEffects> m_voiceCombo{};
  std::array<int, kEffects> m_channel{-1, -1, -1, -1};
  std::array<int, kEffects> m_port{-1, -1, -1, -1};
  std::array<int, kEffects> m_shownChannel{-1, -1, -1, -1};
  std::array<int, kEffects> m_shownPort{-1, -1, -1, -1};
};
