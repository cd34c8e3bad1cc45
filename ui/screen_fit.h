// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that fit the screen they open on: a size is bounded by the
// screen's available area less the window manager's frame, so a window and
// its status bar stay whole on a 1024x600 screen; a larger screen leaves
// the size as it is. UI thread only.
#pragma once

#include <QSize>

class QWidget;

// The frame assumed before the window manager has drawn one (a window not
// shown yet): borders and a title bar.
inline constexpr int kAssumedFrameWidth = 10;
inline constexpr int kAssumedFrameHeight = 40;

// 'wanted' bounded by the available area of the window's screen (or the
// primary screen) less its frame.
QSize FittedToScreen(const QWidget& window, QSize wanted);
// Resizes the window to FittedToScreen of 'wanted' and, if it then reaches
// past the available area, moves it back inside.
void FitWindowToScreen(QWidget& window, QSize wanted);
