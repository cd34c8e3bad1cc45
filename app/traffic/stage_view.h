// SPDX-License-Identifier: GPL-3.0-or-later
// The stage view: what a musician needs to see from two metres away, drawn
// in the main window while it is full screen (View > Stage View, F11): the
// live patch's number and name in very large type, the song of the setlist
// stepped to (its title and its note, large enough to read from a metre
// away), the playlist position ("3 / 12") with the songs a step back and
// forward reach, a mark when the sound is
// not the patch the editor shows, the lost-message count and a lamp per
// open MIDI port that lights while messages pass. White and yellow on
// black, sized to the window, so a 1024x600 screen carries it.
//
// It takes no keyboard focus: the main window's accelerators (panic, the
// playlist steps, Esc to leave) keep working while it is shown. UI thread.
#pragma once

#include <vector>

#include <QWidget>

#include "stage_state.h"

class QLabel;
class QHBoxLayout;

class CStageView : public QWidget {
  Q_OBJECT

 public:
  explicit CStageView(QWidget* parent = nullptr);

  // Shows a state; only what changed is redrawn.
  void Show(const StageState& state);
  const StageState& Shown() const { return m_state; }

  // The texts as shown, for tests and screenshots.
  QString NumberText() const;
  QString NameText() const;
  QString SongTitleText() const;  // empty while no song title is shown
  QString SongNoteText() const;   // empty while no note is shown
  QString MarkText() const;      // empty while the mark is hidden
  QString PlaylistText() const;  // "3 / 8", or empty without a playlist
  QString PreviousText() const;
  QString NextText() const;
  QString LostText() const;  // empty while nothing was lost
  // One text per port lamp: its name, and whether it is lit.
  std::vector<std::pair<QString, bool>> Lamps() const;

  QSize sizeHint() const override { return {320, 200}; }
  QSize minimumSizeHint() const override { return {160, 100}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitFonts();
  bool ShowPorts(const std::vector<StagePort>& ports);  // true when lamps came or went

  StageState m_state;
  QLabel* m_number = nullptr;
  QLabel* m_name = nullptr;
  QLabel* m_mark = nullptr;
  QLabel* m_songTitle = nullptr;
  QLabel* m_songNote = nullptr;
  QLabel* m_playlist = nullptr;
  QLabel* m_previous = nullptr;
  QLabel* m_next = nullptr;
  QLabel* m_lost = nullptr;
  QLabel* m_hint = nullptr;
  QHBoxLayout* m_portRow = nullptr;
  std::vector<QLabel*> m_lamps;
};
