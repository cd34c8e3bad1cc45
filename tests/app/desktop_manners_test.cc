// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop manners: the main window comes back where it was left (a profile
// section of its own, which a hand edit may change), a place no screen shows
// is moved onto one, and the palette follows the desktop's light or dark
// scheme with the grey dialog colours kept under the light one.
#include <QMainWindow>
#include <QScreen>
#include <QtTest>

#include "app_fixture.h"
#include "app_style.h"
#include "screen_fit.h"
#include "window_placement.h"

class DesktopMannersTest : public QObject {
  Q_OBJECT

 private slots:
  void OnScreenKeepsWhatCanBeGrabbedAndMovesTheRest_data();
  void OnScreenKeepsWhatCanBeGrabbedAndMovesTheRest();
  void TheMainWindowStartsWhereTheProfileSays();
  void AStartFileDoesNotFitTheRestoredWindowToTheForm();
  void WithoutASavedPlaceTheWindowFitsTheForm();
  void ShutdownWritesThePlaceInASectionOfItsOwn();
  void AMaximizedWindowIsRememberedWithItsNormalPlace();
  void StateTextsReadWithoutRegardToCase();
  void SchemesOfDesktopPalettes();
  void TheLightPaletteKeepsTheGreyDialogColours();
  void TheDarkPaletteIsDarkThroughout();
  void TheColoursFollowTheDesktopWhenItsThemeChanges();
};

namespace {

QByteArray ProfileWith(const QByteArray& placeLines) {
  return QByteArray(kTwoPortsProfile) + "[Main Window]\n" + placeLines;
}

}  // namespace

void DesktopMannersTest::OnScreenKeepsWhatCanBeGrabbedAndMovesTheRest_data() {
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QRect>("expected");
  // Two screens side by side: 1000x700 at 0,0 and 800x600 at 1000,0.
  QTest::newRow("on the first screen") << QRect(100, 80, 600, 400) << QRect(100, 80, 600, 400);
  QTest::newRow("on the second screen") << QRect(1200, 50, 500, 400) << QRect(1200, 50, 500, 400);
  QTest::newRow("hanging off the right, title on screen")
      << QRect(1700, 100, 500, 300) << QRect(1700, 100, 500, 300);
  QTest::newRow("beyond the right edge") << QRect(2500, 100, 500, 300) << QRect(1300, 100, 500, 300);
  QTest::newRow("above every screen") << QRect(200, -900, 400, 300) << QRect(200, 0, 400, 300);
  QTest::newRow("larger than the screen it lands on")
      << QRect(5000, 5000, 1200, 900) << QRect(1000, 0, 800, 600);
}

void DesktopMannersTest::OnScreenKeepsWhatCanBeGrabbedAndMovesTheRest() {
  QFETCH(QRect, place);
  QFETCH(QRect, expected);
  const QList<QRect> screens{QRect(0, 0, 1000, 700), QRect(1000, 0, 800, 600)};
  QCOMPARE(OnScreen(place, screens), expected);
}

// A place the form fits in, larger than the form's own size, with the top
// left corner on the screen.
QRect ScreenPlace() {
  static const QSize formSize = [] {
    CAppFixture probe;
    return probe.Frame().sizeHint();
  }();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  return QRect(screen.topLeft() + QPoint(30, 40), formSize + QSize(101, 57));
}

// The size the window has after it was fitted to the form.
QSize FittedSize(CAppFixture& f) {
  const QSize now = f.Frame().size();
  f.Frame().FitToView();
  const QSize fitted = f.Frame().size();
  f.Frame().resize(now);
  return fitted;
}

// Runs the look a theme change asks for, and the palette changes it makes.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

QByteArray PlaceLines(const QRect& place, const char* state) {
  return QStringLiteral("Left=%1\nTop=%2\nWidth=%3\nHeight=%4\nState=%5\n")
      .arg(place.x())
      .arg(place.y())
      .arg(place.width())
      .arg(place.height())
      .arg(QLatin1String(state))
      .toLatin1();
}

void DesktopMannersTest::TheMainWindowStartsWhereTheProfileSays() {
  CAppFixture::Setup setup;
  const QByteArray profile = ProfileWith(PlaceLines(ScreenPlace(), "Normal"));
  setup.profile = profile.constData();
  CAppFixture f(setup);
  QVERIFY(f.started);
  QVERIFY(ScreenPlace().size() != f.Frame().sizeHint());
  QCOMPARE(f.Frame().geometry(), ScreenPlace());
  QVERIFY(!f.Frame().isMaximized());
}

void DesktopMannersTest::AStartFileDoesNotFitTheRestoredWindowToTheForm() {
  CAppFixture::Setup setup;
  const QByteArray profile = ProfileWith(PlaceLines(ScreenPlace(), "Normal"));
  setup.profile = profile.constData();
  setup.openStartFile = true;  // KORU.PBK is missing: one message, and File New's form
  CAppFixture f(setup);
  QVERIFY(f.started);
  QCOMPARE(int(CScriptedPrompts::messages.size()), 1);
  QCOMPARE(f.Frame().size(), ScreenPlace().size());
  // A later File New during the run fits the window to the form as always.
  f.app->Framework()->OnFileNew();
  QVERIFY(f.Frame().size() != ScreenPlace().size());
  QCOMPARE(f.Frame().size(), FittedSize(f));
}

void DesktopMannersTest::WithoutASavedPlaceTheWindowFitsTheForm() {
  for (const QByteArray& lines : {QByteArray(), QByteArray("Left=10\nTop=20\nWidth=0\nHeight=400\n"),
                                  QByteArray("Width=500\nHeight=400\n")}) {
    CAppFixture::Setup setup;
    const QByteArray profile = ProfileWith(lines);
    setup.profile = profile.constData();
    CAppFixture f(setup);
    // Fitted before it was first shown: the form's size, within the screen
    // less the frame the window manager is still to draw.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() -
                       QSize(kAssumedFrameWidth, kAssumedFrameHeight);
    QCOMPARE(f.Frame().size(), f.Frame().sizeHint().boundedTo(room));
  }
}

void DesktopMannersTest::ShutdownWritesThePlaceInASectionOfItsOwn() {
  const QRect place = ScreenPlace().adjusted(0, 0, 0, -20);
  QByteArray saved;
  {
    CAppFixture f;
    f.Frame().setGeometry(place);
    f.app->Shutdown();
    CPrivateProfile profile(f.iniPath.toStdString());
    QCOMPARE(profile.GetInt(kMainWindowSection, "Left", -1), place.x());
    QCOMPARE(profile.GetInt(kMainWindowSection, "Top", -1), place.y());
    QCOMPARE(profile.GetInt(kMainWindowSection, "Width", -1), place.width());
    QCOMPARE(profile.GetInt(kMainWindowSection, "Height", -1), place.height());
    QCOMPARE(QString::fromStdString(profile.GetString(kMainWindowSection, "State")), QString("Normal"));
    // The ports' section is left as it was.
    QCOMPARE(QString::fromStdString(profile.GetString("Opend Ports", "Out_1")), QString("Synth B"));
    QFile file(f.iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    saved = file.readAll();
  }
  // The next start comes back there.
  CAppFixture::Setup setup;
  setup.profile = saved.constData();
  CAppFixture again(setup);
  QCOMPARE(again.Frame().geometry(), place);
}

void DesktopMannersTest::AMaximizedWindowIsRememberedWithItsNormalPlace() {
  const QRect place = ScreenPlace().adjusted(0, 0, 0, -10);
  CAppFixture::Setup setup;
  const QByteArray profile = ProfileWith(PlaceLines(place, "maximized"));
  setup.profile = profile.constData();
  CAppFixture f(setup);
  QVERIFY(f.Frame().isMaximized());
  const QSize maximized = f.Frame().size();
  f.Frame().FitToView();  // a maximized window keeps its size
  QCOMPARE(f.Frame().size(), maximized);
  f.app->Shutdown();
  CPrivateProfile written(f.iniPath.toStdString());
  QCOMPARE(QString::fromStdString(written.GetString(kMainWindowSection, "State")), QString("Maximized"));
  QCOMPARE(written.GetInt(kMainWindowSection, "Width", -1), place.width());
  QCOMPARE(written.GetInt(kMainWindowSection, "Height", -1), place.height());
}

void DesktopMannersTest::StateTextsReadWithoutRegardToCase() {
  QCOMPARE(StateFromText("MAXIMIZED"), WindowState::Maximized);
  QCOMPARE(StateFromText(" full screen "), WindowState::FullScreen);
  QCOMPARE(StateFromText("Normal"), WindowState::Normal);
  QCOMPARE(StateFromText("minimized"), WindowState::Normal);
  QCOMPARE(StateFromText(""), WindowState::Normal);
  for (WindowState state : {WindowState::Normal, WindowState::Maximized, WindowState::FullScreen})
    QCOMPARE(StateFromText(StateText(state)), state);
}

void DesktopMannersTest::SchemesOfDesktopPalettes() {
  QPalette light;
  light.setColor(QPalette::Window, QColor(239, 239, 239));
  light.setColor(QPalette::WindowText, QColor(0, 0, 0));
  QCOMPARE(SchemeOfPalette(light), ColourScheme::Light);
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(35, 38, 41));
  dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
  QCOMPARE(SchemeOfPalette(dark), ColourScheme::Dark);
}

void DesktopMannersTest::TheLightPaletteKeepsTheGreyDialogColours() {
  const QPalette palette = KoruPalette(ColourScheme::Light, QApplication::style()->standardPalette());
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    QCOMPARE(palette.color(group, QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(palette.color(group, QPalette::Button), QColor(192, 192, 192));
    QCOMPARE(palette.color(group, QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(palette.color(group, QPalette::Text), QColor(0, 0, 0));
  }
  QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(128, 128, 128));
}

void DesktopMannersTest::TheDarkPaletteIsDarkThroughout() {
  const QPalette palette = KoruPalette(ColourScheme::Dark, QApplication::style()->standardPalette());
  QCOMPARE(SchemeOfPalette(palette), ColourScheme::Dark);
  // Every surface is dark and every text on it light, so nothing is drawn
  // black on dark grey or white on white.
  for (auto [surface, text] :
       {std::pair{QPalette::Window, QPalette::WindowText}, std::pair{QPalette::Base, QPalette::Text},
        std::pair{QPalette::Button, QPalette::ButtonText},
        std::pair{QPalette::ToolTipBase, QPalette::ToolTipText}}) {
    QVERIFY(palette.color(QPalette::Active, surface).lightness() < 100);
    QVERIFY(palette.color(QPalette::Active, text).lightness() > 180);
  }
  QVERIFY(palette.color(QPalette::Disabled, QPalette::WindowText).lightness() <
          palette.color(QPalette::Active, QPalette::WindowText).lightness());
}

void DesktopMannersTest::TheColoursFollowTheDesktopWhenItsThemeChanges() {
  ColourScheme desktop = ColourScheme::Dark;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  auto* colours = new CDesktopColours(*app, [&] { return desktop; });
  colours->Follow();
  QCOMPARE(SchemeOfPalette(QApplication::palette()), ColourScheme::Dark);

  // The desktop switches to light and tells every window.
  QMainWindow window;
  window.show();
  desktop = ColourScheme::Light;
  QEvent themeChange(QEvent::ThemeChange);
  QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
  Settle();
  QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(192, 192, 192));
  QCOMPARE(window.palette().color(QPalette::WindowText), QColor(0, 0, 0));

  desktop = ColourScheme::Dark;
  QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
  Settle();
  QCOMPARE(colours->Scheme(), ColourScheme::Dark);
  QVERIFY(window.palette().color(QPalette::Window).lightness() < 100);
  delete colours;
  QApplication::setPalette(QPalette());
}

QTEST_MAIN(DesktopMannersTest)
#include "desktop_manners_test.moc"
