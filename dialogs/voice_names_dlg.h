// SPDX-License-Identifier: GPL-3.0-or-later
// The Voice Names / Panic dialog (template 107): per output port and
// channel, the voice-name set and whether a panic also sends note events.
// Edits g_voiceSetIndex and g_panicWithNotes in place; the caller writes
// koru.cfg afterwards when the changed flag is set.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;

// Control ids; each control's object name is "id" and its number.
namespace VoiceNamesCtl {
inline constexpr int kOk = 1;
inline constexpr int kChannel = 218;
inline constexpr int kPort = 220;
inline constexpr int kSetList = 259;
inline constexpr int kPanicNotes = 260;
}  // namespace VoiceNamesCtl

class CVoiceNamesDlg : public QDialog {
  Q_OBJECT
 public:
  // pChanged: the caller's flag, set to 1 by every edit of the tables.
  explicit CVoiceNamesDlg(int* pChanged, QWidget* parent = nullptr);

  QCheckBox* PanicNotes() const { return m_panicBox; }
  QComboBox* PortCombo() const { return m_portCombo; }
  QComboBox* ChannelCombo() const { return m_channelCombo; }
  QListWidget* SetList() const { return m_setList; }

 private:
  void OnPortOrChannel();
  void OnSetChanged();
  void OnPanicNotes();
  void ShowEntry();  // the list and the check box for the current entry
  int Entry() const;

  QCheckBox* m_panicBox = nullptr;
  QComboBox* m_portCombo = nullptr;
  QComboBox* m_channelCombo = nullptr;
  QListWidget* m_setList = nullptr;
  std::vector<int32_t> m_sets;  // the set of each row of the list
  int m_port = -1;
  int m_channel = -1;
  int* m_pChanged;
};
