// SPDX-License-Identifier: GPL-3.0-or-later
// Light and dark desktops: the help page names no colour of its own and
// takes those of the palette (also when the desktop's theme changes while it
// is open), the toolbar images stand out from the toolbar, and the dot of
// the selected filter's radio button is drawn in the highlight colour, in
// both of KORU's palettes.
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextBrowser>
#include <QTextTable>
#include <QtTest>

#include "app_style.h"
#include "command_ids.h"
#include "help_viewer.h"
#include "koru_style.h"
#include "toolbar_icons.h"

namespace {

// Sets the application palette to KORU's light or dark colours and measures what the help page,
// the toolbar images and the radio buttons make of it. Colours are mostly compared by lightness,
// which runs from 0 to 255, so a change of hue alone hardly counts there. The palette belongs to
// the whole process and outlives a test, so a test that looks at colours calls UseScheme before it
// builds a widget or paints an image.
int Contrast(const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); }

void UseScheme(ColourScheme scheme) {
  // Starts from the style's standard palette, not the one in force, so switching schemes back and
  // forth does not pile up changes.
  QApplication::setPalette(KoruPalette(scheme, QApplication::style()->standardPalette()));
}

// The background of the first table's header cell.
QColor HeaderBackground(QTextBrowser* browser) {
  for (QTextFrame* frame : browser->document()->rootFrame()->childFrames())
    if (auto* table = qobject_cast<QTextTable*>(frame))
      return table->cellAt(0, 0).format().background().color();
  // Without a table the colour is invalid and equals no palette colour, so the comparisons with
  // AlternateBase fail.
  return {};
}

}  // namespace

class DarkAndLightTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // QtTest runs initTestCase once before the tests; QApplication takes ownership of the style.
    QApplication::setStyle(new CKoruStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  }
  void ThePageNamesNoColourOfItsOwn();
  void ThePageTakesThePalettesColours_data();
  void ThePageTakesThePalettesColours();
  void ANewThemeRecoloursTheOpenPage();
  void ToolbarImagesStandOut_data();
  void ToolbarImagesStandOut();
  void TheSelectedFiltersDotIsTheHighlight_data();
  void TheSelectedFiltersDotIsTheHighlight();
};

void DarkAndLightTest::ThePageNamesNoColourOfItsOwn() {
  QFile page(QStringLiteral(KORU_HELP_PAGE));
  QVERIFY(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  // Matches such text as #fff, rgba( and color:, and also background-color:, since the hyphen
  // counts as a word boundary before color.
  const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{3,6}\\b|rgba?\\(|\\b(color|background)\\s*:"));
  const QRegularExpressionMatch found = colour.match(html);
  QVERIFY2(!found.hasMatch(), qPrintable(found.captured()));
}

void DarkAndLightTest::ThePageTakesThePalettesColours_data() {
  // The scheme travels as an int, which QtTest can store without a metatype declaration; the tests
  // cast it back.
  QTest::addColumn<int>("scheme");
  QTest::newRow("light") << int(ColourScheme::Light);
  QTest::newRow("dark") << int(ColourScheme::Dark);
}

void DarkAndLightTest::ThePageTakesThePalettesColours() {
  QFETCH(int, scheme);
  UseScheme(ColourScheme(scheme));
  CHelpWindow help(QStringLiteral(KORU_HELP_PAGE));
  const QPalette palette = help.Browser()->palette();
  QVERIFY(Contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)) > 150);
  // The text keeps the palette's colour: no fragment sets one but links.
  int fragments = 0;
  for (QTextBlock block = help.Browser()->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      ++fragments;
      if (!format.isAnchor())
        QVERIFY2(format.foreground().style() == Qt::NoBrush, qPrintable(it.fragment().text()));
    }
  }
  // Keeps the loop above from passing on a page that failed to load or came out nearly empty.
  QVERIFY(fragments > 100);
  QCOMPARE(HeaderBackground(help.Browser()), palette.color(QPalette::AlternateBase));
  QVERIFY(Contrast(palette.color(QPalette::AlternateBase), palette.color(QPalette::Text)) > 150);
}

void DarkAndLightTest::ANewThemeRecoloursTheOpenPage() {
  UseScheme(ColourScheme::Light);
  CHelpWindow help(QStringLiteral(KORU_HELP_PAGE));
  help.show();
  QVERIFY(QTest::qWaitForWindowExposed(&help));
  const QColor light = HeaderBackground(help.Browser());
  UseScheme(ColourScheme::Dark);
  // The new palette may reach the page only through the event loop, so this keeps handling events
  // and asking again until a time limit.
  QTRY_VERIFY(HeaderBackground(help.Browser()) != light);
  QCOMPARE(HeaderBackground(help.Browser()), help.palette().color(QPalette::AlternateBase));
  UseScheme(ColourScheme::Light);
}

// QtTest pairs a _data slot with its test by name, so this test needs a slot of its own even
// though the rows are shared.
void DarkAndLightTest::ToolbarImagesStandOut_data() { ThePageTakesThePalettesColours_data(); }

// Of every image, a good part of what it draws differs clearly from the
// toolbar behind it.
void DarkAndLightTest::ToolbarImagesStandOut() {
  QFETCH(int, scheme);
  UseScheme(ColourScheme(scheme));
  const QColor toolbar = QApplication::palette().color(QPalette::Window);
  for (int id : {Cmd::kFileNew, Cmd::kFileOpen, Cmd::kFileSave, Cmd::kSolo, Cmd::kRefreshPatch, Cmd::kPanic,
                 Cmd::kCopyFilter, Cmd::kPasteFilter, Cmd::kAbout}) {
    const QImage image = PaintedIconPixmap(id, 32).toImage();
    int drawn = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Leaves out transparent and half-transparent pixels, such as soft edges, whose stored
        // colour is not what shows on the toolbar.
        if (pixel.alpha() < 200) continue;
        ++drawn;
        // Lighter or darker, or of a clearly other colour.
        const int dr = pixel.red() - toolbar.red(), dg = pixel.green() - toolbar.green(),
                  db = pixel.blue() - toolbar.blue();
        // The second condition catches colours of equal lightness: on a toolbar of 192,192,192 a
        // pixel of 255,127,127 is about as light, but its squared distance is 63*63 + 65*65 +
        // 65*65 = 12419, above 12100.
        if (Contrast(pixel, toolbar) > 50 || dr * dr + dg * dg + db * db > 110 * 110) ++clear;
      }
    }
    // At least half of the drawn pixels must stand out, 100 of 200 for example; a blank image
    // would meet that with 0 of 0, so 'drawn' is checked too.
    QVERIFY2(
        drawn > 0 && clear * 2 >= drawn,
        qPrintable(QStringLiteral("command %1: %2 of %3 pixels stand out").arg(id).arg(clear).arg(drawn)));
  }
}

void DarkAndLightTest::TheSelectedFiltersDotIsTheHighlight_data() { ThePageTakesThePalettesColours_data(); }

void DarkAndLightTest::TheSelectedFiltersDotIsTheHighlight() {
  QFETCH(int, scheme);
  UseScheme(ColourScheme(scheme));
  QRadioButton selected(QStringLiteral("1"));
  QRadioButton other(QStringLiteral("2"));
  selected.setChecked(true);
  selected.resize(selected.sizeHint());
  other.resize(other.sizeHint());
  QStyleOptionButton option;
  option.initFrom(&selected);
  // Asks the style where the indicator lies, so the pixel read below follows the style's layout;
  // the centre is where the dot is drawn.
  const QRect box = selected.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &selected);
  const QColor dot = selected.grab().toImage().pixelColor(box.center());
  const QColor highlight = selected.palette().color(QPalette::Highlight);
  QVERIFY2(std::abs(dot.red() - highlight.red()) < 30 && std::abs(dot.blue() - highlight.blue()) < 30,
           qPrintable(dot.name()));
  // Reads the same spot in the unchecked button, which relies on both buttons having the same
  // height and indicator position. It must differ from the dot, or an indicator filled in both
  // states would pass.
  const QColor empty = other.grab().toImage().pixelColor(box.center());
  QVERIFY2(Contrast(empty, dot) > 30 || std::abs(empty.blue() - dot.blue()) > 60, qPrintable(empty.name()));
}

QTEST_MAIN(DarkAndLightTest)
#include "dark_and_light_test.moc"
