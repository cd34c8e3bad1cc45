#include "app_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void ApplyDialogColours(QApplication& app) {
  // One style everywhere, so the form looks the same on every desktop.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  QPalette palette = app.style()->standardPalette();
  const QColor grey(192, 192, 192);
  const QColor black(0, 0, 0);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, grey);
    palette.setColor(group, QPalette::Button, grey);
    palette.setColor(group, QPalette::WindowText, black);
    palette.setColor(group, QPalette::ButtonText, black);
    palette.setColor(group, QPalette::Text, black);
  }
  palette.setColor(QPalette::Disabled, QPalette::Window, grey);
  palette.setColor(QPalette::Disabled, QPalette::Button, grey);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
  app.setPalette(palette);
}
