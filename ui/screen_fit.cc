// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The result is null only when the application has no primary screen either; both callers test for
// that.
const QScreen* ScreenOf(const QWidget& window) {
  if (const QScreen* screen = window.screen()) return screen;
  return QGuiApplication::primaryScreen();
}

// What the window manager adds around the window; assumed until known.
QSize FrameOf(const QWidget& window) {
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  if (window.isVisible() && (frame.width() > 0 || frame.height() > 0)) return frame;
  return {kAssumedFrameWidth, kAssumedFrameHeight};
}

}  // namespace

QSize FittedToScreen(const QWidget& window, QSize wanted) {
  const QScreen* screen = ScreenOf(window);
  if (!screen) return wanted;
  // With 1024x600 available and the assumed 10x40 frame, the room is 1014x560, so a wanted
  // 1200x500 becomes 1014x500.
  const QSize room = screen->availableGeometry().size() - FrameOf(window);
  // Never below what the window needs at least: it cannot shrink further.
  return wanted.boundedTo(room).expandedTo(window.minimumSize());
}

void FitWindowToScreen(QWidget& window, QSize wanted) {
  window.resize(FittedToScreen(window, wanted));
  const QScreen* screen = ScreenOf(window);
  if (!screen || !window.isVisible()) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  QPoint at = frame.topLeft();
  // QRect's right() is left + width - 1, hence the + 1: an 800 wide frame in an area ending at
  // 1023 moves to x = 224. A frame wider than the area keeps its left edge inside.
  if (frame.right() > area.right()) at.setX(std::max(area.left(), area.right() - frame.width() + 1));
  if (frame.bottom() > area.bottom()) at.setY(std::max(area.top(), area.bottom() - frame.height() + 1));
  // move() places the frame's corner, not the client area's.
  if (at != frame.topLeft()) window.move(at);
}
