// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage_view.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {

const QColor kBackground(0, 0, 0);
const QColor kText(255, 255, 255);
const QColor kDim(150, 150, 150);
const QColor kMarkBand(255, 210, 0);  // the mark: black on yellow
const QColor kLost(255, 70, 70);
const QColor kLampOn(40, 255, 40);
const QColor kLampOff(70, 70, 70);

// Shares of the view's height given to each line of type. With a song of a
// setlist shown, the number gives room to its title and note.
constexpr double kNumberShare = 0.34, kNameShare = 0.12, kMarkShare = 0.07, kPlaylistShare = 0.065,
                 kPortShare = 0.045, kCornerShare = 0.045, kSongNumberShare = 0.2, kSongNameShare = 0.08,
                 kSongTitleShare = 0.11, kNoteLineShare = 0.055, kNoteShare = 0.24;

// The parent owns the label. Taking no focus keeps the keyboard with the main window.
QLabel* MakeLabel(QWidget* parent, const char* name, Qt::Alignment alignment, const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment);
  label->setFocusPolicy(Qt::NoFocus);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// The largest pixel size up to 'size' at which every line of the text fits
// the width.
int FittingSize(const QLabel* label, int size, int width) {
  QFont font = label->font();
  const QStringList lines =
      label->text().isEmpty() ? QStringList{QStringLiteral("M")} : label->text().split(QLatin1Char('\n'));
  // Shrinks by a tenth a round in whole pixels, 100, 90, 81, 72, until the widest line fits. An
  // empty label is measured as one "M".
  for (; size > 10; size = size * 9 / 10) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    if (std::all_of(lines.begin(), lines.end(),
                    [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; }))
      break;
  }
  // 11 steps down to 9, so the floor is applied again here. At 10 pixels a long line may still be
  // wider than asked: readable type goes before fitting.
  return std::max(size, 10);
}

void SetPixelSize(QLabel* label, int size, bool bold) {
  QFont font = label->font();
  font.setPixelSize(std::max(size, 10));
  font.setBold(bold);
  label->setFont(font);
}

// The lamp labels are rich text, so the port's name is escaped, or a "<" in it would be read as
// markup. The three-argument arg fills the places in one pass, so a "%1" inside a name stays as it
// is.
QString LampHtml(const StagePort& port) {
  return QStringLiteral("<span style=\"color:%1\">&#x25CF;</span>&nbsp;%2%3")
      .arg((port.active ? kLampOn : kLampOff).name(),
           port.input ? QStringLiteral("in ") : QStringLiteral("out "), port.name.toHtmlEscaped());
}

// A text set only when it changed; true when it did.
bool SetText(QLabel* label, const QString& text) {
  // Leaving an equal text alone saves a repaint, and the result tells Show whether the type may
  // need refitting.
  if (label->text() == text) return false;
  label->setText(text);
  return true;
}

}  // namespace

CStageView::CStageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("stageView"));
  setFocusPolicy(Qt::NoFocus);
  // Without this a child widget doesn't paint its palette's Window colour, and the parent's
  // background would show through the black.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  palette.setColor(QPalette::WindowText, kText);
  setPalette(palette);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(24, 12, 24, 12);
  auto* corner = new QHBoxLayout;
  m_lost = MakeLabel(this, "stageLost", Qt::AlignLeft | Qt::AlignVCenter, kLost);
  m_hint = MakeLabel(this, "stageHint", Qt::AlignRight | Qt::AlignVCenter, kDim);
  m_hint->setText(QStringLiteral("Esc or F11: back to the editor"));
  corner->addWidget(m_lost, 1);
  corner->addWidget(m_hint, 1);
  page->addLayout(corner);

  m_number = MakeLabel(this, "stageNumber", Qt::AlignCenter, kText);
  m_name = MakeLabel(this, "stageName", Qt::AlignCenter, kText);
  m_mark = MakeLabel(this, "stageMark", Qt::AlignCenter, QColor(0, 0, 0));
  // The mark needs its own fill for the same reason: its text is black and would vanish on the
  // view's background.
  m_mark->setAutoFillBackground(true);
  QPalette band = m_mark->palette();
  band.setColor(QPalette::Window, kMarkBand);
  m_mark->setPalette(band);
  m_mark->hide();
  m_songTitle = MakeLabel(this, "stageSongTitle", Qt::AlignCenter, kMarkBand);
  m_songNote = MakeLabel(this, "stageSongNote", Qt::AlignCenter, kText);
  // Plain text also keeps each '\n' of the note as a line break, which FitFonts relies on when it
  // counts and measures the lines.
  m_songNote->setTextFormat(Qt::PlainText);
  m_songTitle->setTextFormat(Qt::PlainText);
  m_songTitle->hide();
  m_songNote->hide();
  // The stretch factors share out the spare height. The mark, title and note take no room while
  // hidden, so the number and name spread into it.
  page->addWidget(m_number, 5);
  page->addWidget(m_name, 2);
  page->addWidget(m_mark, 1);
  page->addWidget(m_songTitle, 2);
  page->addWidget(m_songNote, 3);

  auto* playlist = new QHBoxLayout;
  m_previous = MakeLabel(this, "stagePrevious", Qt::AlignLeft | Qt::AlignVCenter, kDim);
  m_playlist = MakeLabel(this, "stagePlaylist", Qt::AlignCenter, kText);
  m_next = MakeLabel(this, "stageNext", Qt::AlignRight | Qt::AlignVCenter, kText);
  // Titles come from hand-edited files: shown as written, never as markup.
  m_previous->setTextFormat(Qt::PlainText);
  m_next->setTextFormat(Qt::PlainText);
  playlist->addWidget(m_previous, 3);
  playlist->addWidget(m_playlist, 2);
  playlist->addWidget(m_next, 3);
  page->addLayout(playlist, 1);

  m_portRow = new QHBoxLayout;
  m_portRow->setSpacing(32);
  // One stretch on each side centres the lamps; ShowPorts inserts them between the two.
  m_portRow->addStretch(1);
  m_portRow->addStretch(1);
  page->addLayout(m_portRow, 1);
  // Fills the labels from the default state, so the view is complete before the first state
  // arrives: patch 1, no mark, no playlist.
  Show(m_state);
  FitFonts();
}

// Sets every text, then refits the type once at the end if a text that affects it changed. The |=
// matters: it runs SetText each time, where a short-circuiting || would skip the later labels
// after the first change.
void CStageView::Show(const StageState& state) {
  bool changed = false;
  changed |= SetText(m_number, QString::number(state.livePatch + 1));
  changed |= SetText(m_name, state.liveName);
  QStringList marks;
  // These two conditions are the ones Differs tests, so a visible mark always has a text. Patches
  // and filters count from 0 inside and from 1 on screen: shown patch 6 and solo filter 2 read
  // "EDITOR SHOWS 7 ..." and "SOLO: ONLY FILTER 3 PLAYS", joined by a bar.
  if (state.livePatch != state.shownPatch)
    marks << QStringLiteral("EDITOR SHOWS %1 %2").arg(state.shownPatch + 1).arg(state.shownName);
  if (state.soloFilter >= 0) marks << QStringLiteral("SOLO: ONLY FILTER %1 PLAYS").arg(state.soloFilter + 1);
  changed |= SetText(m_mark, marks.join(QStringLiteral("   |   ")));
  m_mark->setVisible(state.Differs());
  changed |= SetText(m_songTitle, state.songTitle);
  changed |= SetText(m_songNote, state.songNote);
  m_songTitle->setVisible(!state.songTitle.isEmpty());
  m_songNote->setVisible(!state.songNote.isEmpty());

  const bool playlist = state.playlistCount > 0;
  QString position;
  if (playlist)
    position = state.playlistPos >= 0
                   ? QStringLiteral("%1 / %2").arg(state.playlistPos + 1).arg(state.playlistCount)
                   : QStringLiteral("- / %1").arg(state.playlistCount);
  changed |= SetText(m_playlist, position);
  // The arrow goes with the entry: an empty neighbour shows nothing at all rather than a lone
  // arrow.
  changed |= SetText(m_previous, playlist && !state.previousEntry.isEmpty()
                                     ? QStringLiteral("\u25C0 ") + state.previousEntry
                                     : QString());
  changed |=
      SetText(m_next, playlist && !state.nextEntry.isEmpty() ? state.nextEntry + QStringLiteral(" \u25B6")
                                                             : QString());
  // Not counted as a change: this label's size follows from the view's height alone, so a rising
  // count needs no refit.
  SetText(m_lost, state.lost == 0 ? QString() : QStringLiteral("LOST %1").arg(state.lost));
  changed |= ShowPorts(state.ports);
  // Stored before FitFonts, which reads the song texts from m_state to choose the shares.
  m_state = state;
  if (changed) FitFonts();
}

// Lamps are kept and reused by position. A lamp that lights or goes dark only gets a new text; the
// result is true just when the count changed, because a new label still has the default font and
// needs FitFonts.
bool CStageView::ShowPorts(const std::vector<StagePort>& ports) {
  const bool resized = m_lamps.size() != ports.size();
  while (m_lamps.size() < ports.size()) {
    QLabel* lamp = MakeLabel(this, "stageLamp", Qt::AlignCenter, kText);
    lamp->setTextFormat(Qt::RichText);
    // The last item of the row is the closing stretch, so a new lamp goes in just before it, after
    // the lamps already there.
    m_portRow->insertWidget(m_portRow->count() - 1, lamp);
    m_lamps.push_back(lamp);
  }
  while (m_lamps.size() > ports.size()) {
    // Deleting a label also takes it out of its parent and the layout; only our own pointer is
    // left to drop.
    delete m_lamps.back();
    m_lamps.pop_back();
  }
  for (size_t i = 0; i < ports.size(); ++i) {
    const QString html = LampHtml(ports[i]);
    if (m_lamps[i]->text() != html) m_lamps[i]->setText(html);
  }
  return resized;
}

void CStageView::FitFonts() {
  // The floors give usable sizes before the first layout, when the widget may be tiny. 48 is the
  // page's left and right margins, 24 each, and must follow them if they change.
  const int h = std::max(height(), 100);
  const int w = std::max(width() - 48, 100);
  // Either a title or a note is enough to shrink the number and name. At a height of 600 the
  // number's upper limit falls from about 204 pixels to 120.
  const bool song = !m_state.songTitle.isEmpty() || !m_state.songNote.isEmpty();
  SetPixelSize(m_number, FittingSize(m_number, int(h * (song ? kSongNumberShare : kNumberShare)), w), true);
  SetPixelSize(m_name, FittingSize(m_name, int(h * (song ? kSongNameShare : kNameShare)), w), true);
  SetPixelSize(m_songTitle, FittingSize(m_songTitle, int(h * kSongTitleShare), w), true);
  // A line of the note gets the smaller of its own share and an equal part of the whole note's
  // share. At a height of 600 a line is held to about 33 pixels; with six lines the 144 for the
  // note leave 24 each.
  const int noteLines = std::max<int>(1, int(m_songNote->text().count(QLatin1Char('\n'))) + 1);
  SetPixelSize(m_songNote,
               FittingSize(m_songNote, std::min(int(h * kNoteLineShare), int(h * kNoteShare / noteLines)), w),
               false);
  SetPixelSize(m_mark, FittingSize(m_mark, int(h * kMarkShare), w), true);
  // 3/8 of the width matches the 3:2:3 stretch of the playlist row, so a long title shrinks
  // instead of pushing the position aside.
  for (QLabel* label : {m_previous, m_next})
    SetPixelSize(label, FittingSize(label, int(h * kPlaylistShare), w * 3 / 8), false);
  SetPixelSize(m_playlist, int(h * kPlaylistShare), true);
  for (QLabel* lamp : m_lamps) SetPixelSize(lamp, int(h * kPortShare), false);
  SetPixelSize(m_lost, int(h * kCornerShare), true);
  SetPixelSize(m_hint, int(h * kCornerShare * 0.6), false);
}

// Each size is a share of the height, limited by the width, so every resize needs a new fit.
void CStageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitFonts();
}

QString CStageView::NumberText() const { return m_number->text(); }
QString CStageView::NameText() const { return m_name->text(); }
// isVisibleTo asks whether the label would show if the view did, so this also works on a view that
// isn't on screen, where isVisible would be false.
QString CStageView::SongTitleText() const {
  return m_songTitle->isVisibleTo(this) ? m_songTitle->text() : QString();
}
QString CStageView::SongNoteText() const {
  return m_songNote->isVisibleTo(this) ? m_songNote->text() : QString();
}
QString CStageView::MarkText() const { return m_mark->isVisibleTo(this) ? m_mark->text() : QString(); }
QString CStageView::PlaylistText() const { return m_playlist->text(); }
QString CStageView::PreviousText() const { return m_previous->text(); }
QString CStageView::NextText() const { return m_next->text(); }
QString CStageView::LostText() const { return m_lost->text(); }

// Read from the stored state, not from the labels, whose text is markup. The order is that of the
// ports given to Show.
std::vector<std::pair<QString, bool>> CStageView::Lamps() const {
  std::vector<std::pair<QString, bool>> lamps;
  for (const StagePort& port : m_state.ports) lamps.emplace_back(port.name, port.active);
  return lamps;
}
