// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window stood when KORU last ended: its normal position and size
// and whether it was maximized or full screen, kept in a profile section of
// the window's own so a hand edit finds it. A place that no screen shows any
// more (a monitor unplugged since) is moved onto the nearest screen. UI
// thread.
#pragma once

#include <QRect>
#include <QString>

class CPrivateProfile;
class QWidget;

// Profile sections of the windows that remember their place.
inline constexpr const char* kMainWindowSection = "Main Window";
inline constexpr const char* kMonitorWindowSection = "MIDI Monitor";

// Keys of those sections.
inline constexpr const char* kPlaceLeftKey = "Left";
inline constexpr const char* kPlaceTopKey = "Top";
inline constexpr const char* kPlaceWidthKey = "Width";
inline constexpr const char* kPlaceHeightKey = "Height";
inline constexpr const char* kPlaceStateKey = "State";  // "Normal", "Maximized" or "Full Screen"

enum class WindowState { Normal, Maximized, FullScreen };

struct WindowPlacement {
  QRect normal;  // the client area's place when neither maximized nor full screen
  WindowState state = WindowState::Normal;
};

// The placement of a shown window as it is now.
WindowPlacement PlacementOf(const QWidget& window);

// Reads a section; false when it holds no usable size (then nothing is
// known and the window keeps its own). An unknown state reads as Normal.
bool ReadPlacement(const CPrivateProfile& profile, const char* section, WindowPlacement& placement);
// Writes the five keys of a section.
void WritePlacement(CPrivateProfile& profile, const char* section, const WindowPlacement& placement);

// The normal place moved and shrunk, if needed, so that it lies on one of
// the screens there are; 'screens' are their available areas.
QRect OnScreen(const QRect& place, const QList<QRect>& screens);

// Gives a window its place before it is shown (or while it is): the normal
// geometry on a screen, then the state.
void ApplyPlacement(QWidget& window, const WindowPlacement& placement);

// The text of a state in the profile, and back (Normal for anything else).
QString StateText(WindowState state);
WindowState StateFromText(const QString& text);
