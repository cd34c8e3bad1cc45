// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_style.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimer>

#include "koru_style.h"

namespace {

using Role = QPalette::ColorRole;

// The grey dialog colours: background grey, text black, greyed text mid grey.
void SetLightColours(QPalette& palette) {
  const QColor grey(192, 192, 192);
  const QColor black(0, 0, 0);
  // Both groups get the same colours, so a window looks alike with and without the focus. Roles
  // not set here, such as Base or Highlight, keep what the caller's palette holds.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, Role::Window, grey);
    palette.setColor(group, Role::Button, grey);
    palette.setColor(group, Role::WindowText, black);
    palette.setColor(group, Role::ButtonText, black);
    palette.setColor(group, Role::Text, black);
  }
  // The loop above leaves the Disabled group untouched, so its backgrounds are set here too.
  palette.setColor(QPalette::Disabled, Role::Window, grey);
  palette.setColor(QPalette::Disabled, Role::Button, grey);
  palette.setColor(QPalette::Disabled, Role::WindowText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, Role::ButtonText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, Role::Text, QColor(128, 128, 128));
}

// A dark palette for the same style: every role the style draws with.
constexpr std::array<std::pair<Role, QRgb>, 19> kDarkRoles{{
    {Role::Window, 0x303030},          {Role::WindowText, 0xE6E6E6},  {Role::Base, 0x202020},
    {Role::AlternateBase, 0x2A2A2A},   {Role::Text, 0xE6E6E6},        {Role::Button, 0x3C3C3C},
    {Role::ButtonText, 0xE6E6E6},      {Role::BrightText, 0xFF5050},  {Role::Light, 0x505050},
    {Role::Midlight, 0x464646},        {Role::Mid, 0x2E2E2E},         {Role::Dark, 0x1E1E1E},
    {Role::Shadow, 0x101010},          {Role::Highlight, 0x2A82DA},   {Role::HighlightedText, 0xFFFFFF},
    {Role::ToolTipBase, 0x404040},     {Role::ToolTipText, 0xE6E6E6}, {Role::Link, 0x6AB0FF},
    {Role::PlaceholderText, 0x8C8C8C},
}};
constexpr std::array<Role, 5> kDisabledTextRoles{Role::WindowText, Role::Text, Role::ButtonText,
                                                 Role::HighlightedText, Role::PlaceholderText};

void SetDarkColours(QPalette& palette) {
  // Without a group, setColor writes Active, Inactive and Disabled alike, so the Disabled colours
  // below must come after this loop or they would be overwritten. QColor ignores the alpha byte of
  // a QRgb, so 0x303030 is opaque.
  for (const auto& [role, rgb] : kDarkRoles) palette.setColor(role, QColor(rgb));
  for (Role role : kDisabledTextRoles) palette.setColor(QPalette::Disabled, role, QColor(0x808080));
  palette.setColor(QPalette::Disabled, Role::Highlight, QColor(0x505050));
}

// The first source with an answer wins: the environment variable, then Qt's colour scheme hint,
// then the brightness of the platform palette.
ColourScheme AskQt(QApplication& app) {
  // Chosen by hand (and by the screenshots of both looks).
  const QByteArray chosen = qgetenv("KORU_COLOUR_SCHEME");
  // The match is exact and in lower case; an unset variable or another text falls through to the
  // desktop.
  if (chosen == "dark") return ColourScheme::Dark;
  if (chosen == "light") return ColourScheme::Light;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
      return ColourScheme::Dark;
    case Qt::ColorScheme::Light:
      return ColourScheme::Light;
    // An unknown scheme is no answer, so the palette decides below.
    default:
      break;
  }
#endif
  return CDesktopColours::PlatformScheme(app);
}

}  // namespace

// Black text (lightness 0) on 192 grey gives Light, while 0xE6 text (230) on 0x30 (48) gives Dark.
// Equal values count as Light.
ColourScheme SchemeOfPalette(const QPalette& desktop) {
  return desktop.color(QPalette::Active, Role::Window).lightness() <
                 desktop.color(QPalette::Active, Role::WindowText).lightness()
             ? ColourScheme::Dark
             : ColourScheme::Light;
}

QPalette KoruPalette(ColourScheme scheme, const QPalette& standard) {
  QPalette palette = standard;
  if (scheme == ColourScheme::Dark)
    SetDarkColours(palette);
  else
    SetLightColours(palette);
  return palette;
}

CDesktopColours::CDesktopColours(QApplication& app, SchemeSource source)
    : QObject(&app), m_app(app), m_source(std::move(source)) {
  if (!m_source) m_source = [this] { return AskQt(m_app); };
  app.installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &CDesktopColours::Follow);
#endif
}

ColourScheme CDesktopColours::PlatformScheme(QApplication& app) {
  // While no palette of our own is set, the application still shows the desktop's, which can be
  // read directly.
  if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) return SchemeOfPalette(app.palette());
  // An empty palette resolves to the platform theme's (filled from the
  // style), so for a moment the application shows what the desktop gives.
  const QPalette ours = QApplication::palette();
  QApplication::setPalette(QPalette());
  const ColourScheme scheme = SchemeOfPalette(QApplication::palette());
  // The application's palette must be back before returning, since Follow sets one only when the
  // scheme changed.
  QApplication::setPalette(ours);
  return scheme;
}

void CDesktopColours::Follow() {
  // Reading the scheme and setting the palette can both raise change events that lead back here;
  // the flag ends such a nested call.
  if (m_following) return;
  m_following = true;
  const ColourScheme scheme = m_source();
  // m_scheme starts as Light, so without m_applied a first answer of Light would look unchanged
  // and no palette would be set.
  if (!m_applied || scheme != m_scheme) {
    m_scheme = scheme;
    m_applied = true;
    QApplication::setPalette(KoruPalette(scheme, m_app.style()->standardPalette()));
  }
  m_following = false;
}

// The desktop announces a new theme to every window; one look after the
// announcements is enough.
bool CDesktopColours::eventFilter(QObject* watched, QEvent* event) {
  // Each window told of the theme queues its own call; the first one that sees a new scheme
  // applies it, and the later ones find it already current.
  if (event->type() == QEvent::ThemeChange && watched->isWindowType() && !m_following)
    QTimer::singleShot(0, this, &CDesktopColours::Follow);
  return QObject::eventFilter(watched, event);
}

void ApplyDialogColours(QApplication& app) {
  // One style everywhere, so the form looks the same on every desktop.
  // The application takes the style over.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(new CKoruStyle(fusion));
  auto* colours = new CDesktopColours(app);
  // Comes after setStyle, because Follow builds on the current style's standard palette; the
  // constructor alone sets no colours.
  colours->Follow();
}
