// SPDX-License-Identifier: GPL-3.0-or-later
#include "koru_style.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

// Lets the base style draw every primitive, then paints a highlight-coloured dot over that of a
// checked radio button.
void CKoruStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorRadioButton || !option || !(option->state & State_On)) return;
  // Fusion's own dot is a shade of the text colour, faint on dark grounds.
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  // A 13 pixel wide square indicator shrinks to 12 after the half-pixel insets, giving a radius of
  // 4.
  const qreal radius = std::min(box.width(), box.height()) / 3.0;
  const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
  // The caller's painter gets its pen, brush and render hints back at restore.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(option->palette.color(group, QPalette::Highlight));
  painter->drawEllipse(box.center(), radius, radius);
  painter->restore();
}
