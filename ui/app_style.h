// SPDX-License-Identifier: GPL-3.0-or-later
// The look of every window. Under a light desktop (and wherever the desktop
// says nothing) dialogs and the editor form are drawn on light grey
// (192, 192, 192) with black text; under a dark desktop they follow it with
// a dark palette of the same style. The colours follow the desktop when it
// switches between the two while KORU runs.
#pragma once

#include <functional>

#include <QObject>
#include <QPalette>

class QApplication;

enum class ColourScheme { Light, Dark };

// The scheme a desktop palette stands for: dark when its window background
// is darker than its window text.
ColourScheme SchemeOfPalette(const QPalette& desktop);

// KORU's palette under a scheme: the grey dialog colours under Light, a
// dark palette under Dark. 'standard' is the style's own palette, whose
// remaining roles are kept.
QPalette KoruPalette(ColourScheme scheme, const QPalette& standard);

// Keeps the application's palette in step with the desktop's scheme. One
// object, owned by the application; UI thread.
class CDesktopColours : public QObject {
  Q_OBJECT

 public:
  // Where the desktop's scheme is read from; the default asks Qt (the style
  // hints' colour scheme where Qt has one, else the platform theme's
  // palette). Tests pass their own.
  using SchemeSource = std::function<ColourScheme()>;

  explicit CDesktopColours(QApplication& app, SchemeSource source = {});

  // Reads the desktop's scheme and sets the matching palette when it
  // changed (and at the first call).
  void Follow();
  ColourScheme Scheme() const { return m_scheme; }

  // The scheme of the platform theme's palette, looked at with the
  // application's own palette taken away for a moment.
  static ColourScheme PlatformScheme(QApplication& app);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QApplication& m_app;
  SchemeSource m_source;
  ColourScheme m_scheme = ColourScheme::Light;
  bool m_applied = false;
  bool m_following = false;  // our own palette change is no desktop change
};

// Sets the Fusion style and the palette of the desktop's scheme, and
// follows the desktop from then on.
void ApplyDialogColours(QApplication& app);
