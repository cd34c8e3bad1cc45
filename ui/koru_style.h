// SPDX-License-Identifier: GPL-3.0-or-later
// KORU's one style: Fusion, with the dot of a checked radio button (the
// selected filter) drawn in the palette's highlight colour, so it stands
// out as clearly on a dark desktop as on a light one. UI thread only.
#pragma once

#include <QProxyStyle>

class CKoruStyle : public QProxyStyle {
 public:
  // Takes 'base' (Fusion) over.
  explicit CKoruStyle(QStyle* base) : QProxyStyle(base) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
