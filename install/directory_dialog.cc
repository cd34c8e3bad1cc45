// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_dialog.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "koru_icon.h"

namespace {

// Dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
class CDialogUnits {
 public:
  // Averages the advance over the 52 letters and keeps the fraction, so rounding happens once, in
  // X and Y, and not already in the unit itself.
  explicit CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    m_x = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
          52.0;
    m_y = metrics.height();
  }
  // Takes width and height as the difference of two rounded edges, so places that share an edge in
  // units share it in pixels. With m_x = 7, kEdit starts at X(86) = 151 and ends at X(219) = 383,
  // the right edge of kHint too; adding a separately rounded X(133) = 233 would end it at 384.
  QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y)}; }
  int X(int units) const { return qRound(units * m_x / 4); }
  int Y(int units) const { return qRound(units * m_y / 8); }

 private:
  double m_x;
  double m_y;
};

struct Place {
  int x, y, w, h;
};

// Size of the dialog's inside in dialog units, as are the places below. The boxes end at 8 + 219 =
// 227, which leaves the same margin of 8 on the right as on the left.
constexpr int kWidth = 235;
constexpr int kHeight = 195;
constexpr Place kIcon{10, 8, 24, 24};
constexpr Place kTitle{40, 10, 185, 18};
constexpr Place kSupportBox{8, 34, 219, 58};
constexpr Place kSupportText{16, 46, 203, 42};
constexpr Place kInstallationBox{8, 98, 219, 68};
constexpr Place kHint{16, 110, 203, 10};
constexpr Place kLabel{16, 131, 68, 10};
constexpr Place kEdit{86, 129, 133, 13};
constexpr Place kInstall{16, 172, 60, 16};
constexpr Place kAbort{159, 172, 60, 16};

constexpr const char* kSupportLines =
    "KORU is made and looked after by the KORU team.\n"
    "Questions, bug reports and ideas are welcome;\n"
    "README.ASC on this medium says what to tell us.";

template <typename Widget>
Widget* Placed(Widget* widget, const CDialogUnits& units, const Place& place) {
  widget->setGeometry(units.Rect(place.x, place.y, place.w, place.h));
  return widget;
}

QLabel* Text(QWidget* parent, const char* text, const CDialogUnits& units, const Place& place) {
  auto* label = Placed(new QLabel(QString::fromUtf8(text), parent), units, place);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CDirectoryDialog::CDirectoryDialog(const QString& defaultDirectory, QWidget* parent) : QDialog(parent) {
  setObjectName("105");
  setWindowTitle(QStringLiteral("KORU MIDI Master Keyboard  Controller"));
  setWindowIcon(KoruIcon());
  // Measured from the dialog's own font, so the window and its contents scale together.
  const CDialogUnits units(font());
  // There is no layout to move the children, so the size must stay fixed.
  setFixedSize(units.X(kWidth), units.Y(kHeight));

  auto* icon = Placed(new QLabel(this), units, kIcon);
  icon->setObjectName("1002");
  icon->setPixmap(KoruIconPixmap(32));
  Text(this, "KORU - MIDI Master Keyboard Controller Version 2.01 / 32 Bit", units, kTitle);

  // The group boxes are siblings of the texts and the edit field, not their parents. Each is
  // created before what lies inside it, because later siblings are stacked on top.
  Placed(new QGroupBox(QStringLiteral("Support"), this), units, kSupportBox);
  Text(this, kSupportLines, units, kSupportText);

  Placed(new QGroupBox(QStringLiteral("Installation"), this), units, kInstallationBox);
  Text(this, "Enter a directory name ore accept the default name ! ", units, kHint);
  QLabel* label = Text(this, "Program &Directory :", units, kLabel);
  m_edit = Placed(new QLineEdit(defaultDirectory, this), units, kEdit);
  m_edit->setObjectName("1000");
  // Also cuts a longer default directory that is already in the field.
  m_edit->setMaxLength(kMaxDirectory);
  // The buddy makes Alt+D, from the ampersand in the label, move the focus to the edit field.
  label->setBuddy(m_edit);

  auto* install = Placed(new QPushButton(QStringLiteral("Install"), this), units, kInstall);
  install->setObjectName("1");
  install->setDefault(true);
  auto* abort = Placed(new QPushButton(QStringLiteral("Abort"), this), units, kAbort);
  abort->setObjectName("2");
  connect(install, &QPushButton::clicked, this, &CDirectoryDialog::OnInstall);
  connect(abort, &QPushButton::clicked, this, &CDirectoryDialog::reject);

  m_edit->setFocus();
  m_edit->selectAll();
}

QString CDirectoryDialog::Directory() const { return m_directory; }

void CDirectoryDialog::OnInstall() {
  // Stored before accept() ends the dialog, so Directory() is filled once exec() returns; after
  // Abort it stays empty. The limit counts UTF-16 units, while CInstaller::Fits later measures
  // bytes.
  m_directory = m_edit->text().left(kMaxDirectory);
  accept();
}
