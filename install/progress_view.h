// SPDX-License-Identifier: GPL-3.0-or-later
// The installer window's client area: white, with the progress texts drawn at
// their pixel positions in the default font.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

class CProgressView : public QWidget {
  Q_OBJECT

 public:
  explicit CProgressView(QWidget* parent = nullptr);

  // Draws the text with its top left corner at position, in place of the
  // text drawn there before, and shows it at once.
  void DrawText(QPoint position, const QString& text);
  // The text drawn at position, empty when none.
  QString TextAt(QPoint position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Line {
    QPoint position;
    QString text;
  };
  std::vector<Line> m_lines;
};
