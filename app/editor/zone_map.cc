// SPDX-License-Identifier: GPL-3.0-or-later
#include "zone_map.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "patch_record.h"
#include "short_message.h"

namespace {

constexpr int kKeys = 128;
constexpr int kWhiteKeys = 75;  // in 0-127
constexpr int kEndGrab = 5;     // pixels either side of a bar's end that grab it
constexpr int kMaxRowHeight = 20;

// Position of each note of an octave among its white keys; a black key
// stands at the right edge of the white key before it.
constexpr std::array<int, 12> kWhiteIndex{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr std::array<bool, 12> kBlack{false, true,  false, true,  false, false,
                                      true,  false, true,  false, true,  false};

const QColor kWhiteKey(250, 250, 250);
const QColor kBlackKey(20, 20, 20);
const QColor kKeyEdge(90, 90, 90);
const QColor kLitKey(255, 140, 0);
const QColor kMiddleC(200, 30, 30);

// Distinct hues for the 16 filters: neighbours differ widely.
QColor FilterColour(int filter, int alpha) {
  QColor colour = QColor::fromHsv((filter * 7 % 16) * 360 / 16, 150, 235);
  colour.setAlpha(alpha);
  return colour;
}

QString NoteText(int key) { return QString::fromStdString(FormatNoteName(uint32_t(key))); }

}  // namespace

std::vector<Zone> ZonesOf(const PatchRecord& patch) {
  std::vector<Zone> zones;
  for (int f = 0; f < kFilters; ++f) {
    if (!patch.filterOn[f]) continue;
    // The engine adds the two as an 8-bit sum.
    const int shift = int8_t(uint8_t(patch.noteShift[f] + patch.transpose));
    zones.push_back(
        {f, patch.lowNote[f], patch.highNote[f], shift, patch.outPort[f] & 0x0F, patch.outChannel[f] & 0x0F});
  }
  return zones;
}

CZoneMap::CZoneMap(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zoneMap"));
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CZoneMap::SetZones(const std::vector<Zone>& zones, int currentFilter) {
  if (zones == m_zones && currentFilter == m_current) return;
  m_zones = zones;
  m_current = currentFilter;
  update();
}

void CZoneMap::SetKeyLit(int key, bool lit) {
  if (key < 0 || key >= kKeys || m_lit.test(size_t(key)) == lit) return;
  m_lit.set(size_t(key), lit);
  // The key's outline lies inside its rectangle: the bars and labels
  // around it need no drawing.
  update(KeyRect(key));
}

// One rectangle around every key that changed: a region of many small
// rectangles costs far more to draw into than the keys inside it.
void CZoneMap::SetLitKeys(const std::bitset<128>& keys) {
  const std::bitset<128> changed = keys ^ m_lit;
  if (changed.none()) return;
  QRect dirty;
  for (int key = 0; key < kKeys; ++key)
    if (changed.test(size_t(key))) dirty |= KeyRect(key);
  m_lit = keys;
  update(dirty);
}

void CZoneMap::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit ShownChanged(true);
}

void CZoneMap::hideEvent(QHideEvent* event) {
  EndPlaying();
  QWidget::hideEvent(event);
  emit ShownChanged(false);
}

void CZoneMap::ClearLitKeys() {
  if (m_lit.none()) return;
  m_lit.reset();
  update();
}

double CZoneMap::WhiteWidth() const { return std::max(1, width() - 1) / double(kWhiteKeys); }

QRect CZoneMap::KeyRect(int key) const {
  if (key < 0 || key >= kKeys) return {};
  const double ww = WhiteWidth();
  const int octave = key / 12, note = key % 12;
  const double left = (octave * 7 + kWhiteIndex[size_t(note)]) * ww;
  if (!kBlack[size_t(note)]) {
    return QRect(QPoint(int(std::lround(left)), kKeysTop),
                 QPoint(int(std::lround(left + ww)) - 1, kKeysTop + kWhiteHeight - 1));
  }
  const double edge = left + ww, half = ww * 0.31;
  return QRect(QPoint(int(std::lround(edge - half)), kKeysTop),
               QPoint(int(std::lround(edge + half)) - 1, kKeysTop + kBlackHeight - 1));
}

int CZoneMap::KeyAt(int x) const {
  int best = 0;
  int bestDistance = INT32_MAX;
  for (int key = 0; key < kKeys; ++key) {
    const int distance = std::abs(KeyRect(key).center().x() - x);
    if (distance < bestDistance) {
      best = key;
      bestDistance = distance;
    }
  }
  return best;
}

int CZoneMap::KeyUnder(QPoint at) const {
  if (at.y() < kKeysTop || at.y() >= kKeysTop + kWhiteHeight || at.x() < 0 || at.x() >= width()) return -1;
  const int near = KeyAt(at.x());
  // The black keys lie over the white ones: they are looked at first.
  for (int key = std::max(0, near - 2); key <= std::min(kKeys - 1, near + 2); ++key)
    if (kBlack[size_t(key % 12)] && KeyRect(key).contains(at)) return key;
  for (int key = std::max(0, near - 2); key <= std::min(kKeys - 1, near + 2); ++key)
    if (!kBlack[size_t(key % 12)] && KeyRect(key).contains(at)) return key;
  return -1;
}

// As on a keyboard: a key struck near its front edge sounds loudest.
int CZoneMap::VelocityAt(int key, int y) const {
  const QRect rect = KeyRect(key);
  if (rect.isEmpty()) return kLoudest;
  const double depth = std::clamp(double(y - rect.top()) / std::max(1, rect.height() - 1), 0.0, 1.0);
  return kSoftest + int(std::lround(depth * (kLoudest - kSoftest)));
}

int CZoneMap::RowHeight() const {
  return std::min(kMaxRowHeight, kBarsHeight / std::max<int>(1, int(m_zones.size())));
}

int CZoneMap::RowOf(int filter) const {
  for (size_t row = 0; row < m_zones.size(); ++row)
    if (m_zones[row].filter == filter) return int(row);
  return -1;
}

const Zone* CZoneMap::ZoneOf(int filter) const {
  const int row = RowOf(filter);
  return row < 0 ? nullptr : &m_zones[size_t(row)];
}

// A bar over keys low..high in a row; the rows stand on the keyboard. The
// bar fills its row, or its upper part when the row has the faint shifted
// bar in the lower lane.
QRect CZoneMap::SpanRect(int row, int low, int high, bool faint) const {
  if (low > high) std::swap(low, high);
  const int rowHeight = RowHeight();
  const int rows = int(m_zones.size());
  const int top = kKeysTop - 3 - (rows - row) * rowHeight;
  const Zone& zone = m_zones[size_t(row)];
  const int mainHeight = zone.shift == 0 ? rowHeight - 1 : std::max(2, (rowHeight - 1) * 2 / 3);
  const int left = KeyRect(low).left();
  const int right = KeyRect(high).right();
  if (faint) return QRect(QPoint(left, top + mainHeight), QPoint(right, top + rowHeight - 2));
  return QRect(QPoint(left, top), QPoint(right, top + mainHeight - 1));
}

QRect CZoneMap::BarRect(int filter) const {
  const int row = RowOf(filter);
  if (row < 0) return {};
  const Zone& zone = m_zones[size_t(row)];
  return SpanRect(row, std::clamp(zone.low, 0, 127), std::clamp(zone.high, 0, 127), false);
}

QRect CZoneMap::ShiftedBarRect(int filter) const {
  const int row = RowOf(filter);
  if (row < 0) return {};
  const Zone& zone = m_zones[size_t(row)];
  const int low = std::min(zone.low, zone.high) + zone.shift;
  const int high = std::max(zone.low, zone.high) + zone.shift;
  if (zone.shift == 0 || high < 0 || low > 127) return {};
  return SpanRect(row, std::clamp(low, 0, 127), std::clamp(high, 0, 127), true);
}

QString CZoneMap::BarLabel(const Zone& zone) {
  QString label = QStringLiteral("%1: Port %2%3  Ch %4")
                      .arg(zone.filter + 1)
                      .arg(zone.port + 1)
                      .arg(zone.portOpen ? QString() : QString::fromLatin1(kPortNotOpenMark))
                      .arg(zone.channel + 1);
  if (zone.shift != 0) label += QStringLiteral("  shift %1%2").arg(zone.shift > 0 ? "+" : "").arg(zone.shift);
  return label;
}

// Only what lies in the part to be drawn: a key lit or put out redraws a
// few keys, not the bars and their labels.
void CZoneMap::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  painter.fillRect(dirty, palette().color(QPalette::Window));
  if (dirty.top() < kKeysTop) PaintBars(painter);
  PaintKeys(painter, dirty);
}

void CZoneMap::PaintBars(QPainter& painter) const {
  QFont font = painter.font();
  font.setPixelSize(std::clamp(RowHeight() * 2 / 3 - 2, 7, 11));
  painter.setFont(font);
  for (const Zone& zone : m_zones) {
    const bool current = zone.filter == m_current;
    if (const QRect faint = ShiftedBarRect(zone.filter); !faint.isEmpty()) {
      painter.setPen(QPen(FilterColour(zone.filter, 255).darker(130), 1, Qt::DotLine));
      painter.setBrush(FilterColour(zone.filter, 110));
      painter.drawRect(faint.adjusted(0, 0, -1, -1));
    }
    const QRect bar = BarRect(zone.filter);
    painter.setPen(!zone.portOpen ? QPen(QColor(200, 0, 0), 2, Qt::DashLine)
                   : current      ? QPen(QColor(0, 0, 0), 2)
                                  : QPen(FilterColour(zone.filter, 255).darker(150), 1));
    painter.setBrush(zone.low > zone.high ? QBrush(FilterColour(zone.filter, 200), Qt::BDiagPattern)
                                          : QBrush(FilterColour(zone.filter, current ? 255 : 170)));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const QString label = BarLabel(zone);
    const int textWidth = painter.fontMetrics().horizontalAdvance(label);
    painter.setPen(current || zone.low <= zone.high ? QColor(0, 0, 0)
                                                    : palette().color(QPalette::WindowText));
    // A bar too short for its label has it beside it.
    QRect textRect = bar.adjusted(4, 0, -2, 0);
    if (textWidth > textRect.width()) {
      textRect = bar.right() + 6 + textWidth < width()
                     ? QRect(bar.right() + 4, bar.top(), textWidth + 4, bar.height())
                     : QRect(bar.left() - textWidth - 6, bar.top(), textWidth + 4, bar.height());
      painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

// The keyboard with no key lit, its middle C and octave labels, as drawn
// once into m_keyboard (again when the size or the colours change).
void CZoneMap::PaintUnlitKeys(QPainter& painter) const {
  painter.setPen(kKeyEdge);
  for (bool black : {false, true}) {
    for (int key = 0; key < kKeys; ++key) {
      if (kBlack[size_t(key % 12)] != black) continue;
      painter.setBrush(black ? kBlackKey : kWhiteKey);
      painter.drawRect(KeyRect(key).adjusted(0, 0, -1, -1));
    }
  }
  PaintMiddleC(painter);
  QFont font = painter.font();
  font.setPixelSize(10);
  const int labelsTop = kKeysTop + kWhiteHeight;
  for (int key = 0; key < kKeys; key += 12) {
    font.setBold(key == 60);
    painter.setFont(font);
    painter.setPen(key == 60 ? kMiddleC : palette().color(QPalette::WindowText));
    painter.drawText(QRect(KeyRect(key).left(), labelsTop, 40, kLabelsHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, NoteText(key));
  }
}

void CZoneMap::PaintMiddleC(QPainter& painter) const {
  const QRect middle = KeyRect(60);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kMiddleC);
  painter.drawEllipse(QPoint(middle.center().x(), middle.bottom() - 6), 3, 3);
}

// The unlit keyboard copied, then the lit keys over it as the whole
// keyboard would draw them: a lit white key, then the black keys beside
// it copied again, then the lit black keys, then middle C's mark again. So
// lighting keys costs a few copies and fills, however many changed.
void CZoneMap::PaintKeys(QPainter& painter, const QRect& dirty) {
  const qreal ratio = devicePixelRatioF();
  const QSize size(width(), height() - kKeysTop);
  if (m_keyboard.isNull() || m_keyboard.deviceIndependentSize().toSize() != size) {
    m_keyboard = QPixmap(size * ratio);
    m_keyboard.setDevicePixelRatio(ratio);
    m_keyboard.fill(palette().color(QPalette::Window));
    QPainter cache(&m_keyboard);
    cache.translate(0, -kKeysTop);
    PaintUnlitKeys(cache);
  }
  const QRect area = dirty & QRect(0, kKeysTop, size.width(), size.height());
  if (area.isEmpty()) return;
  painter.drawPixmap(area, m_keyboard,
                     QRectF(area.translated(0, -kKeysTop).topLeft() * ratio, area.size() * ratio));
  if (m_lit.none()) return;
  const auto lit = [&](int key) { return key >= 0 && key < kKeys && m_lit.test(size_t(key)); };
  // A key's outline is the same lit or not: only its inside is filled.
  const auto fillInside = [&](const QRect& key) { painter.fillRect(key.adjusted(1, 1, -1, -1), kLitKey); };
  const auto copyKey = [&](const QRect& key) {
    painter.drawPixmap(key, m_keyboard,
                       QRectF(key.translated(0, -kKeysTop).topLeft() * ratio, key.size() * ratio));
  };
  for (int key = 0; key < kKeys; ++key)
    if (!kBlack[size_t(key % 12)] && lit(key) && KeyRect(key).intersects(area)) fillInside(KeyRect(key));
  for (int key = 0; key < kKeys; ++key) {
    if (!kBlack[size_t(key % 12)]) continue;
    const QRect keyRect = KeyRect(key);
    if (!keyRect.intersects(area)) continue;
    if (lit(key - 1) || lit(key + 1)) copyKey(keyRect);
    if (lit(key)) fillInside(keyRect);
  }
  if (lit(60)) PaintMiddleC(painter);
}

void CZoneMap::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) m_keyboard = QPixmap();
  QWidget::changeEvent(event);
}

// The window lost the focus (its children hear of it so): the button's
// release may never come here.
bool CZoneMap::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) EndPlaying();
  return QWidget::event(event);
}

void CZoneMap::PlayKeyAt(QPoint at) {
  const int key = KeyUnder(at);
  if (key == m_sounding) return;
  if (m_sounding >= 0) {
    m_sounding = -1;
    emit KeyReleased();
  }
  if (key < 0) return;
  m_sounding = key;
  emit KeyPressed(key, VelocityAt(key, at.y()));
}

void CZoneMap::EndPlaying() {
  m_playing = false;
  if (m_sounding < 0) return;
  m_sounding = -1;
  emit KeyReleased();
}

void CZoneMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (KeyUnder(at) >= 0) {
    m_playing = true;
    return PlayKeyAt(at);
  }
  for (const Zone& zone : m_zones) {
    const QRect bar = BarRect(zone.filter);
    if (at.y() < bar.top() || at.y() > bar.bottom() + RowHeight() - bar.height() ||
        at.x() < bar.left() - kEndGrab || at.x() > bar.right() + kEndGrab)
      continue;
    const int toLow = std::abs(at.x() - bar.left()), toHigh = std::abs(at.x() - bar.right());
    if (std::min(toLow, toHigh) <= kEndGrab) {
      m_drag.filter = zone.filter;
      // The low end is the left one, also of a bar whose limits are crossed.
      const bool right = toHigh < toLow || (toHigh == toLow && at.x() > bar.center().x());
      m_drag.high = right == (zone.low <= zone.high);
    }
    emit FilterClicked(zone.filter);
    return;
  }
}

void CZoneMap::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (m_playing) return PlayKeyAt(at);
  if (m_drag.filter < 0) {
    bool overEnd = false;
    for (const Zone& zone : m_zones) {
      const QRect bar = BarRect(zone.filter);
      overEnd =
          overEnd || (at.y() >= bar.top() && at.y() <= bar.bottom() &&
                      std::min(std::abs(at.x() - bar.left()), std::abs(at.x() - bar.right())) <= kEndGrab);
    }
    setCursor(overEnd ? Qt::SizeHorCursor : KeyUnder(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  const Zone* zone = ZoneOf(m_drag.filter);
  if (!zone) return;
  int key = KeyAt(at.x());
  // An end never passes the other one.
  key = m_drag.high ? std::max(key, zone->low) : std::min(key, zone->high);
  if (key != (m_drag.high ? zone->high : zone->low)) emit LimitDragged(m_drag.filter, m_drag.high, key);
}

void CZoneMap::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    EndPlaying();
    const bool dragged = m_drag.filter >= 0;
    m_drag = {};
    if (dragged) emit DragEnded();
  }
  QWidget::mouseReleaseEvent(event);
}
