// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_layout.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>

#include "screen_fit.h"

QSize DialogUnitsToPixels(const QWidget* widget, int x, int y) {
  const QFontMetrics metrics(widget->font());
  // The horizontal base unit is the mean width of the 52 Latin letters,
  // the vertical one the font's height; a dialog unit is a quarter or an
  // eighth of them.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QSize((x * baseX + 2) / 4, (y * baseY + 4) / 8);
}

void SizeFromTemplate(QDialog* dialog, int widthDu, int heightDu) {
  const QSize wanted = DialogUnitsToPixels(dialog, widthDu, heightDu);
  QSize hint = dialog->layout() ? dialog->layout()->sizeHint() : dialog->sizeHint();
  dialog->resize(FittedToScreen(*dialog, wanted.expandedTo(hint)));
}

void FillOneToSixteen(QComboBox* combo) {
  for (int i = 1; i <= 16; ++i) combo->addItem(QString::number(i));
}
