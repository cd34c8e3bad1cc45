// SPDX-License-Identifier: GPL-3.0-or-later
// The "Learn" buttons of the stage controls' dialogs: a click listens for the
// next controller or program change from the keyboard and hands its channel
// and number to the dialog's fields; a second click or Escape cancels. While
// a button listens it is checked, reads "Listening..." on yellow, and the
// MIDI engine sends nothing (CLiveTableWriter::BeginControlLearning), so learning
// the panic controller panics nothing and a learned program change selects
// no patch. One button of a dialog listens at a time. UI thread.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "qt_window_target.h"

class QDialog;
class QPushButton;
class CLiveTableWriter;

class CControlLearner final : public QObject {
  Q_OBJECT
 public:
  // What a button learns from: a controller only, or a controller or a
  // program change (the master channel).
  enum class Kind { kController, kControllerOrProgram };
  struct Heard {
    int channel;  // 0-15
    int number;   // the controller or program, 0-127
  };
  using Apply = std::function<void(const Heard&)>;

  CControlLearner(CLiveTableWriter& writer, QDialog* dialog);
  ~CControlLearner() override;

  // A "Learn" button, object name from 'id', for the dialog to lay out.
  // Disabled while the MIDI engine has no live table.
  QPushButton* AddButton(int id, Kind kind, Apply apply);
  bool IsListening() const { return m_listening >= 0; }
  // Stops listening; the fields stay as they were.
  void Cancel();

 private:
  struct Button {
    QPushButton* button;
    Kind kind;
    Apply apply;
  };

  bool eventFilter(QObject* watched, QEvent* event) override;  // Escape while listening
  void OnClicked(int index);
  void OnMessage(uint32_t id, quintptr wParam, qintptr lParam);
  void Listen(int index);  // -1: none
  void ShowButtons();

  CLiveTableWriter& m_writer;
  QDialog* m_dialog;
  CQtWindowTarget m_target;  // where the callback posts while a button listens
  std::vector<Button> m_buttons;
  int m_listening = -1;
};
