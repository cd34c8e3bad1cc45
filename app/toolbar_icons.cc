/*
 * Paints the toolbar and program icons from shapes instead of image files. ToolbarIcon finds a
 * command's draw function in kIcons and wraps it in a CPaintedIconEngine, which scales a 16 by 16
 * grid to the wanted size and runs the function each time it paints. The draw functions start with
 * a one-unit ink pen and may change the painter freely, because paint saves and restores it around
 * them.
 */
#include "toolbar_icons.h"

#include <array>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "command_ids.h"

namespace {

using Painter = void (*)(QPainter&);

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kFolder(224, 192, 64);
const QColor kBlue(0, 0, 160);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);

// A sheet with its top right corner cut by 3 units. The half-unit coordinates centre a one-unit
// line on a pixel at 16 by 16: a line at 3.5 covers 3 to 4 and stays sharp.
void Page(QPainter& p, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 3, r.top());
  path.lineTo(r.right(), r.top() + 3);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(kPaper);
  p.drawPath(path);
}

void DrawNew(QPainter& p) { Page(p, QRectF(3.5, 1.5, 9, 13)); }

void DrawOpen(QPainter& p) {
  p.setBrush(kFolder);
  QPainterPath back;
  back.addRect(QRectF(1.5, 4.5, 10, 9));
  p.drawPath(back);
  QPainterPath front;
  front.moveTo(1.5, 13.5);
  front.lineTo(4.5, 7.5);
  front.lineTo(14.5, 7.5);
  front.lineTo(11.5, 13.5);
  front.closeSubpath();
  p.setBrush(kFolder.lighter(120));
  p.drawPath(front);
}

void DrawSave(QPainter& p) {
  p.setBrush(kBlue);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void DrawSolo(QPainter& p) {
  // Headphones: one filter heard alone.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kInk, 1.5));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
  // the upper half circle.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 0, 180 * 16);
  p.setPen(QPen(kInk, 1));
  p.setBrush(kRed);
  p.drawRoundedRect(QRectF(1.5, 8.5, 3.5, 6), 1, 1);
  p.drawRoundedRect(QRectF(11, 8.5, 3.5, 6), 1, 1);
}

void DrawRefresh(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGreen, 2));
  // Runs from 60 to 330 degrees, leaving a gap at the right; the arrow head sits on the end at 60.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
  p.setPen(QPen(kGreen, 1));
  p.setBrush(kGreen);
  QPainterPath head;
  head.moveTo(9, 0.5);
  head.lineTo(14, 3);
  head.lineTo(9.5, 6.5);
  head.closeSubpath();
  p.drawPath(head);
}

void DrawPanic(QPainter& p) {
  QPainterPath octagon;
  const std::array<QPointF, 8> corners{
      {{5, 1}, {11, 1}, {15, 5}, {15, 11}, {11, 15}, {5, 15}, {1, 11}, {1, 5}}};
  octagon.moveTo(corners[0]);
  for (const QPointF& corner : corners) octagon.lineTo(corner);
  octagon.closeSubpath();
  p.setBrush(kRed);
  p.drawPath(octagon);
  p.setPen(QPen(kPaper, 2));
  p.drawLine(QPointF(8, 4), QPointF(8, 9.5));
  // With the two-unit pen still set, the point becomes the dot of the exclamation mark.
  p.drawPoint(QPointF(8, 12));
}

// The second page is painted last and covers part of the first, so the order matters.
void DrawCopy(QPainter& p) {
  Page(p, QRectF(1.5, 1.5, 8, 10));
  Page(p, QRectF(6.5, 4.5, 8, 10));
}

void DrawPaste(QPainter& p) {
  p.setBrush(QColor(160, 112, 48));
  p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(QRectF(4.5, 1.5, 4, 3));
  Page(p, QRectF(7.5, 6.5, 7, 8.5));
}

void DrawAbout(QPainter& p) {
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(kPaper);
  QFont font = p.font();
  font.setBold(true);
  // In grid units like the shapes, because the painter's scale applies to text too.
  font.setPixelSize(11);
  p.setFont(font);
  p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawKeyboard(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(QRectF(0.5, 3.5, 15, 10));
  p.setBrush(kInk);
  for (double x : {2.5, 5.5, 9.5, 12.0}) p.drawRect(QRectF(x, 3.5, 1.5, 6));
  p.setPen(kInk);
  // The gaps between white keys, drawn only below the black keys, which end at 9.5.
  for (double x : {4.5, 8.5, 11.5}) p.drawLine(QPointF(x, 9.5), QPointF(x, 13.5));
}

struct IconDef {
  int id;
  Painter paint;
};

// Searched by id, so the order of rows is free; a command without a row gets an empty icon.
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

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The move comes before the scale, so the corner is taken in the target's own units. A 24 by
    // 24 rectangle then gives a factor of 1.5, which widens the pen as well.
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / kGrid, rect.height() / kGrid);
    painter->setPen(QPen(kInk, 1));
    // Set before drawing, so it fades the whole icon without the draw functions knowing the mode.
    if (mode == QIcon::Disabled) painter->setOpacity(0.35);
    m_paint(*painter);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined; without the fill, the parts left unpainted could show
    // anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  // The image has exactly 'size' pixels; the ratio only tells Qt how large to show them, so 32
  // pixels at scale 2 cover 16 units.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap image = pixmap(size, mode, state);
    image.setDevicePixelRatio(scale);
    return image;
  }

  // The caller owns the copy; the function pointer is all the state there is.
  QIconEngine* clone() const override { return new CPaintedIconEngine(m_paint); }

 private:
  Painter m_paint;
};

// QIcon owns the engine.
QIcon PaintedIcon(Painter paint) { return QIcon(new CPaintedIconEngine(paint)); }

}  // namespace

QIcon ToolbarIcon(int commandId) {
  for (const IconDef& def : kIcons) {
    if (def.id == commandId) return PaintedIcon(def.paint);
  }
  return {};
}

QIcon ProgramIcon() { return PaintedIcon(DrawKeyboard); }

// Uses the engine directly, without a QIcon; 'size' is in pixels, and an unknown command gives a
// null pixmap.
QPixmap PaintedIconPixmap(int commandId, int size, bool disabled) {
  for (const IconDef& def : kIcons) {
    if (def.id != commandId) continue;
    CPaintedIconEngine engine(def.paint);
    return engine.pixmap(QSize(size, size), disabled ? QIcon::Disabled : QIcon::Normal, QIcon::Off);
  }
  return {};
}
