// SPDX-License-Identifier: GPL-3.0-or-later
// The Master Channel dialog (template 104): the input channel whose program
// changes select patches and on which the external controllers count;
// "Learn" takes the channel of the next program change or controller.
// Commits through the engine on OK only.
#pragma once

#include <QDialog>

class QLineEdit;
class QScrollBar;
class CEngineSettings;
class CLiveTableWriter;
class CControlLearner;

// Control ids; each control's object name is "id" and its number.
namespace MasterChannelCtl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kChannelEdit = 244;
inline constexpr int kArrows = 258;
inline constexpr int kLearn = 1244;  // fills the channel edit
}  // namespace MasterChannelCtl

class CMasterChannelDlg : public QDialog {
  Q_OBJECT
 public:
  // The settings are shown and committed; the writer lets "Learn" listen.
  CMasterChannelDlg(CEngineSettings& settings, CLiveTableWriter& learning, QWidget* parent = nullptr);

  int Channel() const { return m_channel; }
  CControlLearner* Learner() const { return m_learner; }

 public slots:
  void accept() override;  // OK: validate, then SetMasterChannel

 private:
  void OnChangeChannel();
  void OnArrow(int action);
  bool ReadChannel();  // edit -> m_channel; shows the message when invalid
  void ShowChannel();

  CEngineSettings& m_settings;
  QLineEdit* m_edit = nullptr;
  QScrollBar* m_arrows = nullptr;
  CControlLearner* m_learner = nullptr;
  int m_channel = 1;  // 1-16 as shown
};
