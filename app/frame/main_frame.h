// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: menu bar, toolbar and status bar around the filter
// editor. It handles no command itself; CKoruApp connects the actions.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "window_placement.h"

class QAction;
class QLabel;
class QToolBar;
class CKeyStateIndicators;
class CLostMessagesPane;
class CStageView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);

  // The action of a command id (menus, accelerators and toolbar share it).
  QAction* Action(int id) const { return m_actions.value(id); }
  QToolBar* ToolBar() const { return m_toolBar; }
  // Shows "SOLO" in its pane, or blanks it.
  void SetSoloIndicator(bool on);
  QString SoloIndicatorText() const;
  // The MIDI connection's pane: its text and tool tip.
  void SetMidiStatus(const QString& text, const QString& toolTip);
  QString MidiStatusText() const;
  QString MidiStatusToolTip() const;
  // The warning that the live patch sends to a port that is not open;
  // empty hides it.
  void SetPortWarning(const QString& text);
  QString PortWarningText() const;
  // The pane that counts lost messages.
  CLostMessagesPane* LostMessagesPane() const { return m_lostPane; }
  // The editor form as the client area, inside a scroll area: where the
  // screen is too small for the whole form it scrolls instead of being cut.
  // The stage view takes its place while it is shown.
  void SetForm(QWidget* form);
  // Sets the client area to the view's size, growing or shrinking the
  // frame, but not beyond the screen; a maximized or full-screen window
  // keeps its size.
  void FitToView();
  // Where the window stands, to be remembered.
  WindowPlacement Placement() const;
  // The message pane says what to play while a note field learns; empty:
  // the idle text again.
  void SetLearnPrompt(const QString& prompt);
  QString MessagePaneText() const;
  // The File menu's recent files; empty entries hide their items.
  void SetRecentFiles(const QStringList& paths);
  // The File menu's recent setlists, the same way.
  void SetRecentSetlists(const QStringList& paths);
  // The quit is confirmed: from now on the window closes without asking.
  void AllowClose() { m_closeAllowed = true; }

  CStageView* StageView() const { return m_stage; }
  // The stage view: the window goes full screen with the stage view as its
  // only content, the bars hidden; every accelerator keeps working, and
  // Esc or F11 brings the editor back as it was, with the keyboard focus
  // where it had been and the window in its former state.
  void SetStageView(bool on);
  bool InStageView() const { return m_inStage; }

 signals:
  // The user asks to close the main window; CKoruApp decides.
  void CloseRequested();
  // The stage view was shown or left.
  void StageViewChanged(bool on);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void SetRecentGroup(int firstId, const QStringList& paths, int firstNumber);

  QHash<int, QAction*> m_actions;
  QToolBar* m_toolBar = nullptr;
  QLabel* m_messagePane = nullptr;
  QLabel* m_soloPane = nullptr;
  QLabel* m_midiPane = nullptr;
  QLabel* m_portWarningPane = nullptr;
  CLostMessagesPane* m_lostPane = nullptr;
  QHash<int, QAction*> m_recentPlaceholders;  // "Recent File", "Recent Setlist"
  bool m_closeAllowed = false;
  CStageView* m_stage = nullptr;
  bool m_inStage = false;
  Qt::WindowStates m_stateBeforeStage;
  QPointer<QWidget> m_focusBeforeStage;
};
