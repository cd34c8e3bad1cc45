// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar_icons.h"

#include <array>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include "command_ids.h"

namespace {

// The colours of the images, for a light toolbar and for a dark one: on a
// dark toolbar the outlines are light and the colours brighter, so every
// image stands out as clearly as on a light one.
struct IconColours {
  // The two tables below fill these by position, so a colour added here needs its value at the
  // same place in both.
  QColor ink, paper, folder, blue, red, green, grey, brown;
};
const IconColours kOnLight{{0, 0, 0},   {255, 255, 255}, {224, 192, 64},  {0, 0, 160},
                           {192, 0, 0}, {0, 128, 0},     {192, 192, 192}, {160, 112, 48}};
const IconColours kOnDark{{230, 230, 230}, {250, 250, 250}, {240, 204, 80},  {90, 150, 255},
                          {255, 80, 80},   {80, 210, 80},   {150, 150, 150}, {200, 150, 80}};

// By the palette the toolbar is drawn with now.
const IconColours& ColoursNow() {
  // The palette is asked at each call and nothing is kept, so a change of the desktop's colours
  // shows at the next painting. Text lighter than the window behind it means a dark toolbar; equal
  // lightness counts as light.
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
             ? kOnDark
             : kOnLight;
}

using Painter = void (*)(QPainter&, const IconColours&);

// Outlines a sheet with its top right corner cut off by 3 units, in the pen the caller has set.
// For DrawNew's rectangle the cut runs from (9.5, 1.5) to (12.5, 4.5). The brush stays at the
// paper colour afterwards.
void Page(QPainter& p, const IconColours& c, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 3, r.top());
  path.lineTo(r.right(), r.top() + 3);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(c.paper);
  p.drawPath(path);
}

// The half units put a pen one unit wide on whole pixels at 16 by 16: the edge at 3.5 covers 3 to
// 4.
void DrawNew(QPainter& p, const IconColours& c) { Page(p, c, QRectF(3.5, 1.5, 9, 13)); }

void DrawOpen(QPainter& p, const IconColours& c) {
  p.setBrush(c.folder);
  QPainterPath back;
  back.addRect(QRectF(1.5, 4.5, 10, 9));
  p.drawPath(back);
  QPainterPath front;
  front.moveTo(1.5, 13.5);
  front.lineTo(4.5, 7.5);
  front.lineTo(14.5, 7.5);
  front.lineTo(11.5, 13.5);
  front.closeSubpath();
  // The flap is 20 % brighter than the back and drawn over it, so the two parts stay distinct.
  p.setBrush(c.folder.lighter(120));
  p.drawPath(front);
}

void DrawSave(QPainter& p, const IconColours& c) {
  p.setBrush(c.blue);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(c.paper);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(c.grey);
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void DrawSolo(QPainter& p, const IconColours& c) {
  // Headphones: one filter heard alone.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c.ink, 1.5));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock; 0 to 180
  // degrees is the upper half, the band.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 0, 180 * 16);
  p.setPen(QPen(c.ink, 1));
  p.setBrush(c.red);
  p.drawRoundedRect(QRectF(1.5, 8.5, 3.5, 6), 1, 1);
  p.drawRoundedRect(QRectF(11, 8.5, 3.5, 6), 1, 1);
}

void DrawRefresh(QPainter& p, const IconColours& c) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c.green, 2));
  // From 60 degrees on through 270, which ends at 330 and leaves a gap of 90 degrees at the right.
  // The arc starts near (10.75, 3.24), inside the arrow head drawn over it below.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
  p.setPen(QPen(c.green, 1));
  p.setBrush(c.green);
  QPainterPath head;
  head.moveTo(9, 0.5);
  head.lineTo(14, 3);
  head.lineTo(9.5, 6.5);
  head.closeSubpath();
  p.drawPath(head);
}

void DrawPanic(QPainter& p, const IconColours& c) {
  QPainterPath octagon;
  const std::array<QPointF, 8> corners{
      {{5, 1}, {11, 1}, {15, 5}, {15, 11}, {11, 15}, {5, 15}, {1, 11}, {1, 5}}};
  octagon.moveTo(corners[0]);
  // The loop begins with the corner the path already stands on, which adds nothing to the outline.
  for (const QPointF& corner : corners) octagon.lineTo(corner);
  octagon.closeSubpath();
  p.setBrush(c.red);
  p.drawPath(octagon);
  p.setPen(QPen(c.paper, 2));
  p.drawLine(QPointF(8, 4), QPointF(8, 9.5));
  // A point is as large as the pen is wide, so this makes a dot of 2 units under the stroke.
  p.drawPoint(QPointF(8, 12));
}

void DrawCopy(QPainter& p, const IconColours& c) {
  Page(p, c, QRectF(1.5, 1.5, 8, 10));
  // The second sheet comes last because its paper has to hide the corner of the first.
  Page(p, c, QRectF(6.5, 4.5, 8, 10));
}

void DrawPaste(QPainter& p, const IconColours& c) {
  p.setBrush(c.brown);
  p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
  p.setBrush(c.grey);
  p.drawRect(QRectF(4.5, 1.5, 4, 3));
  Page(p, c, QRectF(7.5, 6.5, 7, 8.5));
}

void DrawAbout(QPainter& p, const IconColours& c) {
  p.setBrush(c.blue);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(c.paper);
  QFont font = p.font();
  font.setBold(true);
  // Pixels here are grid units: the painter's scale enlarges the text with the image, to 22 pixels
  // in an icon of 32.
  font.setPixelSize(11);
  p.setFont(font);
  p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawKeyboard(QPainter& p, const IconColours& c) {
  p.setBrush(c.paper);
  p.drawRect(QRectF(0.5, 3.5, 15, 10));
  p.setBrush(c.ink);
  // The black keys reach from 3.5 down to 9.5, where the lines between the white keys begin.
  for (double x : {2.5, 5.5, 9.5, 12.0}) p.drawRect(QRectF(x, 3.5, 1.5, 6));
  p.setPen(c.ink);
  for (double x : {4.5, 8.5, 11.5}) p.drawLine(QPointF(x, 9.5), QPointF(x, 13.5));
}

struct IconDef {
  int id;
  Painter paint;
};

// The count goes with the list: one too large would leave an entry with id 0 and a null painter.
constexpr std::array<IconDef, 9> kIcons{{
    {Cmd::kFileNew, DrawNew},
    {Cmd::kFileOpen, DrawOpen},
    {Cmd::kFileSave, DrawSave},
    {Cmd::kSolo, DrawSolo},
    {Cmd::kRefreshPatch, DrawRefresh},
    {Cmd::kPanic, DrawPanic},
    {Cmd::kCopyFilter, DrawCopy},
    {Cmd::kPasteFilter, DrawPaste},
    {Cmd::kAbout, DrawAbout},
}};

// The images are drawn on a grid of 16 by 16 units.
constexpr qreal kGrid = 16;

// An icon drawn at whatever size it is shown, so it is as sharp at 150 % or
// 200 % as at 100 %: no pixmap of another size is scaled.
class CPaintedIconEngine : public QIconEngine {
 public:
  explicit CPaintedIconEngine(Painter paint) : m_paint(paint) {}

  // Every drawing function relies on what is set up here: the grid, smooth edges and an ink pen
  // one unit wide. They change pen, brush and font freely, since restore() undoes it all.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // After the translation, so that the offset itself is not scaled. A rectangle 24 pixels wide
    // gives 24 / 16 = 1.5 pixels a unit; width and height scale separately, so one that is not
    // square stretches the image.
    painter->scale(rect.width() / kGrid, rect.height() / kGrid);
    const IconColours& colours = ColoursNow();
    painter->setPen(QPen(colours.ink, 1));
    // Only the disabled look differs; the other modes are drawn as normal, and the on/off state is
    // ignored.
    if (mode == QIcon::Disabled) painter->setOpacity(0.35);
    m_paint(*painter, colours);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, and the images leave parts of the grid unpainted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap image = pixmap(size, mode, state);
    // The size is taken as device pixels and only labelled with the scale: 32 pixels at scale 2
    // show as 16 units, without resampling.
    image.setDevicePixelRatio(scale);
    return image;
  }

  // The painter function is the engine's whole state, so the copy needs nothing else.
  QIconEngine* clone() const override { return new CPaintedIconEngine(m_paint); }

 private:
  Painter m_paint;
};

// QIcon owns the engine.
QIcon PaintedIcon(Painter paint) { return QIcon(new CPaintedIconEngine(paint)); }

}  // namespace

// Builds a new icon at each call; an id that is not in the table gives a null icon.
QIcon ToolbarIcon(int commandId) {
  for (const IconDef& def : kIcons) {
    if (def.id == commandId) return PaintedIcon(def.paint);
  }
  return {};
}

QIcon ProgramIcon() { return PaintedIcon(DrawKeyboard); }

QPixmap PaintedIconPixmap(int commandId, int size, bool disabled) {
  for (const IconDef& def : kIcons) {
    if (def.id != commandId) continue;
    // Painted by an engine of its own, without a QIcon between, so no choice of size or scale
    // comes in.
    CPaintedIconEngine engine(def.paint);
    return engine.pixmap(QSize(size, size), disabled ? QIcon::Disabled : QIcon::Normal, QIcon::Off);
  }
  return {};
}
