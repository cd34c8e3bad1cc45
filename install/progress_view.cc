// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

// Keeps the texts in a list keyed by pixel position. DrawText changes the list and forces a paint,
// and paintEvent draws the whole list again, so the texts survive any repaint of the window.
CProgressView::CProgressView(QWidget* parent) : QWidget(parent) {
  setObjectName("progress");
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
}

void CProgressView::DrawText(QPoint position, const QString& text) {
  auto line =
      std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.position == position; });
  if (line == m_lines.end())
    m_lines.push_back({position, text});
  else
    line->text = text;
  // repaint() paints before it returns; update() would wait for the event loop, which a busy
  // caller may not reach.
  repaint();
}

QString CProgressView::TextAt(QPoint position) const {
  for (const Line& line : m_lines)
    if (line.position == position) return line.text;
  return {};
}

void CProgressView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // drawText wants the baseline: with an ascent of 12, a text at y 20 is drawn at 32.
  const int ascent = painter.fontMetrics().ascent();
  for (const Line& line : m_lines) painter.drawText(line.position + QPoint(0, ascent), line.text);
}
