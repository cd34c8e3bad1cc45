// SPDX-License-Identifier: GPL-3.0-or-later
#include "koru_icon.h"

#include <QPainter>
#include <array>

namespace {

// Paints the keyboard icon in fractions of the requested size, so the three sizes in KoruIcon come
// from the same drawing code.
constexpr int kWhiteKeys = 5;
// Black keys sit after these white keys (C#, D#, F#, G#).
constexpr std::array<int, 4> kBlackAfter{0, 1, 3, 4};

}  // namespace

QPixmap KoruIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF body(size * 0.06, size * 0.2, size * 0.88, size * 0.66);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x40, 0x80));
  painter.drawRoundedRect(body, size * 0.08, size * 0.08);
  const QRectF keys = body.adjusted(size * 0.06, size * 0.14, -size * 0.06, -size * 0.06);
  const qreal keyWidth = keys.width() / kWhiteKeys;
  // The outline grows with the icon but never gets thinner than one pixel: 1 at size 16, 1.5 at
  // 48.
  painter.setPen(QPen(Qt::black, qMax(1.0, size / 32.0)));
  painter.setBrush(Qt::white);
  for (int k = 0; k < kWhiteKeys; ++k)
    painter.drawRect(QRectF(keys.left() + k * keyWidth, keys.top(), keyWidth, keys.height()));
  painter.setBrush(Qt::black);
  // A black key covers 0.65 to 1.35 key widths from the left of white key k, so it is centred on
  // that key's right edge. It is painted after the white keys to lie on top.
  for (const int k : kBlackAfter)
    painter.drawRect(
        QRectF(keys.left() + (k + 0.65) * keyWidth, keys.top(), keyWidth * 0.7, keys.height() * 0.6));
  return pixmap;
}

QIcon KoruIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) icon.addPixmap(KoruIconPixmap(size));
  return icon;
}
