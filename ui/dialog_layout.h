// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the dialogs: object names from resource ids, so
// tests and screenshots find every control, and dialog units, so a dialog
// keeps the proportions of its template at any font.
#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

// Names a control after its resource id ("id242") and returns it.
template <class W>
W* WithId(W* widget, int id) {
  widget->setObjectName(QStringLiteral("id%1").arg(id));
  return widget;
}

// Dialog units of the widget's font in pixels: x is a quarter of the
// average character width, y an eighth of the line height.
QSize DialogUnitsToPixels(const QWidget* widget, int x, int y);

// Gives the dialog at least the size of its template (in dialog units),
// and at least what its layout needs, so nothing is clipped; within the
// screen's available area where the layout allows it.
void SizeFromTemplate(QDialog* dialog, int widthDu, int heightDu);

// Items "1" to "16" for the channel and port lists.
class QComboBox;
void FillOneToSixteen(QComboBox* combo);
