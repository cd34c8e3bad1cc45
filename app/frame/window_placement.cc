// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "private_profile.h"

namespace {

// Normal has to stay first, as StateText falls back on the first entry. These texts are stored in
// the profile: after a change here, a state saved under the old text reads as Normal.
constexpr std::array<std::pair<WindowState, const char*>, 3> kStateTexts{{
    {WindowState::Normal, "Normal"},
    {WindowState::Maximized, "Maximized"},
    {WindowState::FullScreen, "Full Screen"},
}};

// The part of a window the user grabs to move it: if it is on a screen, the
// window can be moved back by hand, so it stays where it was.
QRect GrabArea(const QRect& place) {
  // At most 64 by 32 pixels from the top left corner; a smaller window counts whole.
  return QRect(place.topLeft(), QSize(std::min(place.width(), 64), std::min(place.height(), 32)));
}

// Squares are enough to compare distances. They need 64 bits: 50000 squared is already more than
// an int holds.
qint64 DistanceSquared(const QPoint& a, const QPoint& b) {
  const qint64 dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

}  // namespace

QString StateText(WindowState state) {
  for (const auto& [key, text] : kStateTexts)
    if (key == state) return QString::fromLatin1(text);
  return QString::fromLatin1(kStateTexts[0].second);
}

WindowState StateFromText(const QString& text) {
  // Forgives what a hand edit brings: " maximized " still reads as Maximized.
  for (const auto& [state, name] : kStateTexts)
    if (text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return state;
  return WindowState::Normal;
}

WindowPlacement PlacementOf(const QWidget& window) {
  WindowPlacement placement;
  // A maximized or full-screen window reports its restored place here, so the screen-filling size
  // is not saved as the normal one.
  placement.normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  // Asked first, because a window can carry both states; full screen then wins.
  if (window.isFullScreen())
    placement.state = WindowState::FullScreen;
  else if (window.isMaximized())
    placement.state = WindowState::Maximized;
  return placement;
}

bool ReadPlacement(const CPrivateProfile& profile, const char* section, WindowPlacement& placement) {
  // Zero and negative positions are real ones, on a screen left of or above the main one, so a
  // missing key needs a value no window has.
  constexpr int kAbsent = std::numeric_limits<int>::min();
  const int left = profile.GetInt(section, kPlaceLeftKey, kAbsent);
  const int top = profile.GetInt(section, kPlaceTopKey, kAbsent);
  const int width = profile.GetInt(section, kPlaceWidthKey, 0);
  const int height = profile.GetInt(section, kPlaceHeightKey, 0);
  // Leaves before 'placement' is touched, so the caller keeps what it had.
  if (left == kAbsent || top == kAbsent || width <= 0 || height <= 0) return false;
  placement.normal = QRect(left, top, width, height);
  placement.state = StateFromText(QString::fromStdString(profile.GetString(section, kPlaceStateKey)));
  return true;
}

void WritePlacement(CPrivateProfile& profile, const char* section, const WindowPlacement& placement) {
  // Lives until the function returns, so all five writes fall within one batch.
  const CPrivateProfile::CBatch batch(profile);
  profile.WriteInt(section, kPlaceLeftKey, placement.normal.x());
  profile.WriteInt(section, kPlaceTopKey, placement.normal.y());
  profile.WriteInt(section, kPlaceWidthKey, placement.normal.width());
  profile.WriteInt(section, kPlaceHeightKey, placement.normal.height());
  profile.WriteString(section, kPlaceStateKey, StateText(placement.state).toStdString());
}

QRect OnScreen(const QRect& place, const QList<QRect>& screens) {
  if (screens.isEmpty()) return place;
  // One screen must hold the whole grab area; the rest of the window may hang over the edge. A
  // grab area split between two screens counts as lost.
  const QRect grab = GrabArea(place);
  for (const QRect& screen : screens)
    if (screen.contains(grab)) return place;
  const QRect* nearest = &screens.front();
  for (const QRect& screen : screens)
    if (DistanceSquared(screen.center(), place.center()) < DistanceSquared(nearest->center(), place.center()))
      nearest = &screen;
  // Shrinking comes first: a window wider than the screen would give std::clamp an upper bound
  // below the lower one.
  QRect moved(place.topLeft(), place.size().boundedTo(nearest->size()));
  // QRect's right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a window
  // 800 wide gets at most 1919 - 800 + 1 = 1120, so one saved at 2500 moves to 1120.
  moved.moveLeft(std::clamp(moved.left(), nearest->left(), nearest->right() - moved.width() + 1));
  moved.moveTop(std::clamp(moved.top(), nearest->top(), nearest->bottom() - moved.height() + 1));
  return moved;
}

void ApplyPlacement(QWidget& window, const WindowPlacement& placement) {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  // Before the state, so that the window has this place to return to when it leaves maximized or
  // full screen.
  window.setGeometry(OnScreen(placement.normal, screens));
  if (placement.state == WindowState::Maximized)
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  else if (placement.state == WindowState::FullScreen)
    window.setWindowState(window.windowState() | Qt::WindowFullScreen);
}
