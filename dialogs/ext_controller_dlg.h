// SPDX-License-Identifier: GPL-3.0-or-later
// The External Controller dialog (template 108): the controllers that, on
// the master channel, trigger panic and step through the playlist. Commits
// through the engine on OK only; there is no Cancel button, Escape and the
// close box commit nothing.
#pragma once

#include <QDialog>

class QComboBox;
class CEngineSettings;
class CLiveTableWriter;
class CControlLearner;

// Control ids; each control's object name is "id" and its number.
namespace ExtControllerCtl {
inline constexpr int kOk = 1;
inline constexpr int kPanic = 261;
inline constexpr int kDecrement = 264;
inline constexpr int kIncrement = 290;
// "Learn" beside each list: the next controller's number fills it.
inline constexpr int kPanicLearn = 1261;
inline constexpr int kDecrementLearn = 1264;
inline constexpr int kIncrementLearn = 1290;
}  // namespace ExtControllerCtl

class CExtControllerDlg : public QDialog {
  Q_OBJECT
 public:
  // The settings are shown and committed; the writer lets "Learn" listen.
  CExtControllerDlg(CEngineSettings& settings, CLiveTableWriter& learning, QWidget* parent = nullptr);

  QComboBox* PanicCombo() const { return m_panic; }
  QComboBox* DecrementCombo() const { return m_decrement; }
  QComboBox* IncrementCombo() const { return m_increment; }
  CControlLearner* Learner() const { return m_learner; }

 public slots:
  void accept() override;  // OK: panic, decrement, increment, in this order

 private:
  CEngineSettings& m_settings;
  QComboBox* m_panic = nullptr;
  QComboBox* m_decrement = nullptr;
  QComboBox* m_increment = nullptr;
  CControlLearner* m_learner = nullptr;
};
