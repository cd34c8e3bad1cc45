// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

#include "command_ids.h"
#include "command_table.h"
#include "key_state_indicators.h"
#include "lost_messages_pane.h"
#include "screen_fit.h"
#include "stage_view.h"
#include "toolbar_icons.h"

namespace {

// Builds the main window around the editor form: menus, toolbar and status bar come from the
// command tables, and the stage view covers them all when shown. Each command becomes one action,
// kept in m_actions under its id, and the toolbar, the check marks and the recent lists look it up
// there, so the menus must be made first. Entering the stage view saves the window state and the
// focus, and leaving it restores both. Closing is not decided here: a close request goes out as a
// signal until closing has been allowed.
constexpr const char* kIdleText = "For Help, press F1";

// The toolbar shows no tool tips; the status bar shows the prompt instead.
class CNoToolTips : public QObject {
 public:
  using QObject::QObject;
  // Returning true ends the handling of a tool tip event; other events go on to the watched
  // widget.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

// A scroll area that asks for the whole form, not for the few hundred
// pixels a scroll area asks for by default, so the window fits the form
// where the screen allows; it can still be made as small as the window.
class CFormScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // Takes the larger of the form's hint and its minimum in each direction, then adds the frame on
  // both sides: a 600 by 400 form with a 1 pixel frame asks for 602 by 402.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame)
                    : QScrollArea::sizeHint();
  }
};

QLabel* MakePane(QWidget* parent, const QString& widest, int id) {
  auto* pane = new QLabel(parent);
  pane->setObjectName(QStringLiteral("id%1").arg(id));
  pane->setAlignment(Qt::AlignCenter);
  pane->setFrameShape(QFrame::Panel);
  pane->setFrameShadow(QFrame::Sunken);
  // Room for the widest expected text is reserved even while the pane is blank, so the panes
  // beside it do not move when the text comes and goes. It is a minimum: longer text still widens
  // the pane.
  pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widest) + 10);
  return pane;
}

}  // namespace

// The order matters: the toolbar and the status bar take their actions from the map that
// CreateMenus fills.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowIcon(ProgramIcon());
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  // The stage view lies over the whole window while it is shown; it is in
  // no layout, so it adds nothing to the window's size.
  m_stage = new CStageView(this);
  m_stage->hide();
  auto* leave = new QAction(this);
  leave->setObjectName(QStringLiteral("cmd%1").arg(Cmd::kLeaveStageView));
  leave->setShortcut(QKeySequence(Qt::Key_Escape));
  // Enabled only while the stage view is shown, so at other times Escape stays free for the form.
  leave->setEnabled(false);
  addAction(leave);
  m_actions.insert(Cmd::kLeaveStageView, leave);
  connect(leave, &QAction::triggered, this, [this] { SetStageView(false); });
}

void CMainFrame::CreateMenus() {
  for (const MenuDef& menuDef : MenuBarDefinition()) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(menuDef.title));
    for (const CommandDef& item : menuDef.items) {
      if (item.id == Cmd::kSeparator) {
        menu->addSeparator();
        continue;
      }
      // One table entry stands for a whole group: a disabled placeholder, then kRecentFileCount
      // hidden actions with consecutive ids from item.id on. SetRecentGroup relies on these
      // consecutive ids and on the placeholder being stored under the first one.
      if (item.id == Cmd::kRecentFile1 || item.id == Cmd::kRecentSetlist1) {
        QAction* placeholder = menu->addAction(QString::fromLatin1(item.text));
        placeholder->setEnabled(false);
        placeholder->setStatusTip(QString::fromLatin1(item.prompt));
        m_recentPlaceholders.insert(item.id, placeholder);
        for (int n = 0; n < Cmd::kRecentFileCount; ++n) {
          QAction* recent = menu->addAction(QString());
          recent->setObjectName(QStringLiteral("cmd%1").arg(item.id + n));
          recent->setStatusTip(QString::fromLatin1(item.prompt));
          recent->setVisible(false);
          m_actions.insert(item.id + n, recent);
        }
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(item.text));
      action->setObjectName(QStringLiteral("cmd%1").arg(item.id));
      action->setStatusTip(QString::fromLatin1(item.prompt));
      QList<QKeySequence> keys;
      for (QKeyCombination key : item.keys) {
        // An unused key slot in the table would otherwise give the action an empty shortcut.
        if (key.toCombined() != 0 && key.key() != Qt::Key_unknown) keys << QKeySequence(key);
      }
      action->setShortcuts(keys);
      // Also the window's own, so the keys work while the stage view hides the menus.
      addAction(action);
      m_actions.insert(item.id, action);
    }
  }
  // Runs after the loop, as the actions must exist before they can be looked up.
  for (int id :
       {Cmd::kSolo, Cmd::kViewToolbar, Cmd::kViewStatusBar, Cmd::kStageView, Cmd::kReleaseWherePlayed})
    Action(id)->setCheckable(true);
}

void CMainFrame::CreateToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("id%1").arg(Cmd::kViewToolbar));
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  m_toolBar->setIconSize(QSize(16, 16));
  // The toolbar's built-in toggle would hide it without changing the check mark of kViewToolbar,
  // which SetStageView reads to restore the bar.
  m_toolBar->toggleViewAction()->setEnabled(false);
  auto* noToolTips = new CNoToolTips(m_toolBar);
  m_toolBar->installEventFilter(noToolTips);
  for (int id : ToolbarDefinition()) {
    if (id == Cmd::kSeparator) {
      m_toolBar->addSeparator();
    } else {
      QAction* action = Action(id);
      action->setIcon(ToolbarIcon(id));
      action->setIconVisibleInMenu(false);
      m_toolBar->addAction(action);
      // The buttons are widgets of their own and get their tool tip events first, so the filter on
      // the toolbar alone would not stop them.
      if (QWidget* button = m_toolBar->widgetForAction(action)) {
        button->setObjectName(QStringLiteral("tool%1").arg(id));
        button->installEventFilter(noToolTips);
      }
    }
  }
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  setContextMenuPolicy(Qt::NoContextMenu);

  QAction* viewToolbar = Action(Cmd::kViewToolbar);
  // Checked before the connection is made, so setting the start state does not call setVisible.
  viewToolbar->setChecked(true);
  connect(viewToolbar, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("id%1").arg(Cmd::kViewStatusBar));
  m_messagePane = new QLabel(QString::fromLatin1(kIdleText), bar);
  m_messagePane->setObjectName(QStringLiteral("id%1").arg(Pane::kMessage));
  // The stretch of 1 gives this pane the width the others leave. As a normal widget it is hidden
  // by temporary messages such as the menus' status tips, and comes back after them.
  bar->addWidget(m_messagePane, 1);
  m_portWarningPane = new QLabel(bar);
  m_portWarningPane->setObjectName(QStringLiteral("id%1").arg(Pane::kPortWarning));
  QFont bold = m_portWarningPane->font();
  bold.setBold(true);
  m_portWarningPane->setFont(bold);
  m_portWarningPane->setToolTip(QStringLiteral("Choose the ports under Setup -> Midi Ports"));
  m_portWarningPane->hide();
  // Permanent, so that no temporary message hides it or is drawn over it.
  bar->addPermanentWidget(m_portWarningPane);
  m_midiPane = MakePane(bar, QStringLiteral("JACK: 16 out, 16 in"), Pane::kMidi);
  bar->addPermanentWidget(m_midiPane);
  m_lostPane = new CLostMessagesPane(bar);
  bar->addPermanentWidget(m_lostPane);
  m_soloPane = MakePane(bar, QStringLiteral("SOLO"), Pane::kSolo);
  bar->addPermanentWidget(m_soloPane);
  auto* indicators = new CKeyStateIndicators(bar);
  for (auto [id, text] : {std::pair{Pane::kCapsLock, "CAP"}, std::pair{Pane::kNumLock, "NUM"},
                          std::pair{Pane::kScrollLock, "SCRL"}}) {
    QLabel* pane = MakePane(bar, QString::fromLatin1(text), id);
    indicators->AddPane(id, pane, QString::fromLatin1(text));
    bar->addPermanentWidget(pane);
  }
  // Shows locks that are already on at the start, before any key event arrives.
  indicators->Refresh();

  QAction* viewStatus = Action(Cmd::kViewStatusBar);
  viewStatus->setChecked(true);
  connect(viewStatus, &QAction::toggled, bar, &QStatusBar::setVisible);
}

// An empty prompt brings back the idle text in normal weight; any other prompt is shown bold.
void CMainFrame::SetLearnPrompt(const QString& prompt) {
  m_messagePane->setText(prompt.isEmpty() ? QString::fromLatin1(kIdleText) : prompt);
  QFont font = m_messagePane->font();
  font.setBold(!prompt.isEmpty());
  m_messagePane->setFont(font);
}

QString CMainFrame::MessagePaneText() const { return m_messagePane->text(); }

void CMainFrame::SetSoloIndicator(bool on) { m_soloPane->setText(on ? QStringLiteral("SOLO") : QString()); }

QString CMainFrame::SoloIndicatorText() const { return m_soloPane->text(); }

void CMainFrame::SetMidiStatus(const QString& text, const QString& toolTip) {
  m_midiPane->setText(text);
  m_midiPane->setToolTip(toolTip);
}

void CMainFrame::SetPortWarning(const QString& text) {
  m_portWarningPane->setText(text);
  // Hidden when empty, so the pane takes no room in the bar without a warning.
  m_portWarningPane->setVisible(!text.isEmpty());
}

QString CMainFrame::PortWarningText() const { return m_portWarningPane->text(); }

QString CMainFrame::MidiStatusText() const { return m_midiPane->text(); }

QString CMainFrame::MidiStatusToolTip() const { return m_midiPane->toolTip(); }

void CMainFrame::SetForm(QWidget* form) {
  auto* area = new CFormScrollArea(this);
  area->setObjectName(QStringLiteral("formScrollArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // Tab goes round the form's controls only
  area->setWidgetResizable(true);     // the form fills the window, down to its own minimum
  // The scroll area takes ownership of the form, and the window takes ownership of the area.
  area->setWidget(form);
  setCentralWidget(area);
  // A form set while the stage view is shown stays hidden until SetStageView(false) shows the
  // central widget.
  area->setVisible(!m_inStage);
}

void CMainFrame::FitToView() {
  // A maximized or full-screen window, which includes the stage view, keeps its size.
  if (isMaximized() || isFullScreen()) return;
  // The frame's size hint is the form's plus the bars around it.
  if (layout()) layout()->activate();
  FitWindowToScreen(*this, sizeHint());
}

// With a window that was maximized before the stage view, the current state says full screen, but
// the placement returned says Maximized. Full screen is tested first because both flags can be set
// together.
WindowPlacement CMainFrame::Placement() const {
  WindowPlacement placement = PlacementOf(*this);
  if (m_inStage) {
    // The stage view is no state of its own: the window as it was before.
    placement.state = m_stateBeforeStage & Qt::WindowFullScreen  ? WindowState::FullScreen
                      : m_stateBeforeStage & Qt::WindowMaximized ? WindowState::Maximized
                                                                 : WindowState::Normal;
  }
  return placement;
}

void CMainFrame::SetStageView(bool on) {
  QAction* toggle = Action(Cmd::kStageView);
  // Choosing the menu item flips its check mark by itself, so the mark is set to the real state
  // even when nothing else changes. No signal is sent then.
  if (on == m_inStage) {
    toggle->setChecked(on);
    return;
  }
  // Set before the window state changes, because resizeEvent reads it to stretch the stage view
  // over the new size.
  m_inStage = on;
  if (on) {
    m_focusBeforeStage = QApplication::focusWidget();
    m_stateBeforeStage = windowState();
    if (m_focusBeforeStage) m_focusBeforeStage->clearFocus();
    if (centralWidget()) centralWidget()->hide();
    m_stage->setGeometry(rect());
    m_stage->show();
    m_stage->raise();
    menuBar()->hide();
    m_toolBar->hide();
    statusBar()->hide();
    // Full screen is added to the earlier state, so a maximized window keeps that flag. The
    // minimized flag is dropped, or the stage view could stay out of sight.
    setWindowState((m_stateBeforeStage & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
  } else {
    setWindowState(m_stateBeforeStage);
    menuBar()->show();
    // The check marks hold the user's choice, so a bar that was switched off is not brought back
    // by leaving the stage view.
    m_toolBar->setVisible(Action(Cmd::kViewToolbar)->isChecked());
    statusBar()->setVisible(Action(Cmd::kViewStatusBar)->isChecked());
    m_stage->hide();
    if (centralWidget()) centralWidget()->show();
    // The focus may have been in another window of the program; only a widget of this window gets
    // it back, and only after the central widget is visible again.
    if (m_focusBeforeStage && m_focusBeforeStage->window() == this) m_focusBeforeStage->setFocus();
  }
  // Escape and direct calls come here without touching the menu item, so its mark is set here too.
  toggle->setChecked(on);
  Action(Cmd::kLeaveStageView)->setEnabled(on);
  emit StageViewChanged(on);
}

void CMainFrame::SetRecentFiles(const QStringList& paths) { SetRecentGroup(Cmd::kRecentFile1, paths, 1); }

// The setlists' numbers go on after the patchbanks': &5 to &8.
void CMainFrame::SetRecentSetlists(const QStringList& paths) {
  SetRecentGroup(Cmd::kRecentSetlist1, paths, Cmd::kRecentFileCount + 1);
}

// Two setlists with firstNumber 5 fill the first two actions as "&5 path" and "&6 path"; the other
// two are hidden, and so is the placeholder. Paths beyond kRecentFileCount are ignored, and an
// empty path hides its action. The placeholder shows only when no path is left to list.
void CMainFrame::SetRecentGroup(int firstId, const QStringList& paths, int firstNumber) {
  bool any = false;
  for (int n = 0; n < Cmd::kRecentFileCount; ++n) {
    QAction* recent = Action(firstId + n);
    const QString path = n < paths.size() ? paths[n] : QString();
    recent->setVisible(!path.isEmpty());
    recent->setText(QStringLiteral("&%1 %2").arg(firstNumber + n).arg(QDir::toNativeSeparators(path)));
    any = any || !path.isEmpty();
  }
  m_recentPlaceholders.value(firstId)->setVisible(!any);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The stage view is in no layout, so nothing else resizes it with the window.
  if (m_inStage) m_stage->setGeometry(rect());
}

// Until m_closeAllowed is set, a close only emits CloseRequested and the window stays open; the
// receiver decides what follows.
void CMainFrame::closeEvent(QCloseEvent* event) {
  // Qt's quit closes every window; once the quit is confirmed that close
  // must not ask again.
  if (m_closeAllowed) {
    event->accept();
    return;
  }
  // Closing is decided by the save question; CKoruApp ends the program.
  event->ignore();
  emit CloseRequested();
}
