// SPDX-License-Identifier: GPL-3.0-or-later
// The stage view's control: the state gathered from the editor, the
// patchbank, the playlist and the status bar's loss count, shown whenever
// the commands' state changes and, while the stage view is up, a few times a
// second for the counts and the lamps. UI thread.
#pragma once

#include <QObject>
#include <QTimer>

#include "stage_state.h"

class CEditFilter;
class CMainFrame;
class CMidiTrafficHub;

class CAppStage final : public QObject {
  Q_OBJECT

 public:
  // The stage view of 'frame' showing what 'view' edits and plays; the
  // lamps come from 'traffic', told from now on when the view is shown.
  // All three outlive this control.
  CAppStage(CMainFrame& frame, CEditFilter& view, CMidiTrafficHub& traffic);

  // What the stage view shows now.
  StageState Gather() const;
  // Shows it.
  void Refresh();
  // The stage view came up or went: the lamps' traffic and the refresh.
  void SetShown(bool shown);

 private:
  CMainFrame& m_frame;
  CEditFilter& m_view;
  CMidiTrafficHub& m_traffic;
  QTimer m_timer;  // runs while the stage view is shown
};
