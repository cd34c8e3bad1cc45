/*
 * Draws a 128-key keyboard with one bar above it for each filter that is on, and turns mouse
 * presses and drags on the bars into signals. ZonesOf reduces a patch to zones, SetZones stores
 * them, and painting and hit testing both take their rectangles from the same geometry methods, so
 * what is drawn is what can be grabbed. A drag starts in the press handler, which notes the filter
 * and the end held, and lasts until the left button is released. The widget doesn't change a limit
 * itself: it emits the wanted key, and the bar moves once SetZones brings the new zones.
 */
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
  // 7 and 16 share no factor, so the 16 filters get 16 different hues. Filters 0, 1, 2 and 3 land
  // on 0, 157, 315 and 112 degrees.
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
    // Filters that are off leave no gap, so a zone's place in the list is its row, not its filter
    // number: with filters 0 and 5 on, filter 5 is in row 1. RowOf translates.
    zones.push_back(
        {f, patch.lowNote[f], patch.highNote[f], shift, patch.outPort[f] & 0x0F, patch.outChannel[f] & 0x0F});
  }
  return zones;
}

CZoneMap::CZoneMap(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zoneMap"));
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, moves arrive only while a button is down, and the cursor couldn't change
  // over a bar's end.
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
  // The range is tested first because bitset's test throws on an index past its size.
  if (key < 0 || key >= kKeys || m_lit.test(size_t(key)) == lit) return;
  m_lit.set(size_t(key), lit);
  // Only the key's surroundings are repainted. paintEvent draws everything, clipped to this area,
  // so a black key overlapping a lit white one comes out right.
  update(KeyRect(key).adjusted(-1, -1, 1, 1));
}

void CZoneMap::ClearLitKeys() {
  if (m_lit.none()) return;
  m_lit.reset();
  update();
}

// Kept as a fraction: rounding here would add up over 75 keys. A width of 751 gives exactly 10.
double CZoneMap::WhiteWidth() const { return std::max(1, width() - 1) / double(kWhiteKeys); }

// Rounds the edges, not the widths, so neighbouring white keys meet without gap or overlap.
// QRect's second point is inclusive, hence the - 1. With white keys 10 wide, key 60 (octave 5,
// note 0) covers 350 to 359, and black key 61, centred on the edge at 360, covers 357 to 362.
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

// Goes by the nearest centre rather than by containment, so a position outside the widget still
// gives a key: a drag past either side stops at 0 or 127. On a tie the lower key wins.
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

int CZoneMap::RowHeight() const {
  // The max avoids dividing by zero when no filter is on.
  return std::min(kMaxRowHeight, kBarsHeight / std::max<int>(1, int(m_zones.size())));
}

int CZoneMap::RowOf(int filter) const {
  for (size_t row = 0; row < m_zones.size(); ++row)
    if (m_zones[row].filter == filter) return int(row);
  return -1;
}

// Points into m_zones, so it is good only until the next SetZones.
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
  // Counted up from the keyboard: the last row ends just above the keys, and fewer rows leave the
  // space free at the top.
  const int top = kKeysTop - 3 - (rows - row) * rowHeight;
  const Zone& zone = m_zones[size_t(row)];
  // One pixel of each row stays free as a gap. A row of 20 gives an unshifted bar 19 pixels; with
  // a shift the bar gets 12 and the faint one the 7 below.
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
  // Tested before clamping, or a range shifted wholly off the keyboard would be drawn as a stub on
  // the end key. Keys 100 to 120 shifted by 12 show as 112 to 127; shifted by 30 they show
  // nothing.
  if (zone.shift == 0 || high < 0 || low > 127) return {};
  return SpanRect(row, std::clamp(low, 0, 127), std::clamp(high, 0, 127), true);
}

QString CZoneMap::BarLabel(const Zone& zone) {
  QString label =
      QStringLiteral("%1: Port %2  Ch %3").arg(zone.filter + 1).arg(zone.port + 1).arg(zone.channel + 1);
  // A negative number brings its own sign, so only a positive one needs the plus.
  if (zone.shift != 0) label += QStringLiteral("  shift %1%2").arg(zone.shift > 0 ? "+" : "").arg(zone.shift);
  return label;
}

void CZoneMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  PaintBars(painter);
  PaintKeys(painter);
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
      // With a one-pixel pen drawRect covers one pixel more each way than the rectangle, so it is
      // shrunk to stay in its lane.
      painter.drawRect(faint.adjusted(0, 0, -1, -1));
    }
    const QRect bar = BarRect(zone.filter);
    painter.setPen(current ? QPen(QColor(0, 0, 0), 2) : QPen(FilterColour(zone.filter, 255).darker(150), 1));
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
      // To the right if it fits inside the widget, else to the left of the bar.
      textRect = bar.right() + 6 + textWidth < width()
                     ? QRect(bar.right() + 4, bar.top(), textWidth + 4, bar.height())
                     : QRect(bar.left() - textWidth - 6, bar.top(), textWidth + 4, bar.height());
      painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

void CZoneMap::PaintKeys(QPainter& painter) const {
  painter.setPen(kKeyEdge);
  // White keys first, then the black ones, which overlap them.
  for (bool black : {false, true}) {
    for (int key = 0; key < kKeys; ++key) {
      if (kBlack[size_t(key % 12)] != black) continue;
      const QRect keyRect = KeyRect(key);
      const QColor fill = IsKeyLit(key) ? kLitKey : black ? kBlackKey : kWhiteKey;
      painter.setBrush(fill);
      painter.drawRect(keyRect.adjusted(0, 0, -1, -1));
    }
  }
  // Middle C, and the octave labels under every C.
  const QRect middle = KeyRect(60);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kMiddleC);
  painter.drawEllipse(QPoint(middle.center().x(), middle.bottom() - 6), 3, 3);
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

void CZoneMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  for (const Zone& zone : m_zones) {
    const QRect bar = BarRect(zone.filter);
    // The bottom is extended by what the bar leaves of its row, so a press on the faint shifted
    // bar counts for its filter too.
    if (at.y() < bar.top() || at.y() > bar.bottom() + RowHeight() - bar.height() ||
        at.x() < bar.left() - kEndGrab || at.x() > bar.right() + kEndGrab)
      continue;
    // The nearer end wins. At equal distance the left one is taken unless the point is right of
    // the centre.
    const int toLow = std::abs(at.x() - bar.left()), toHigh = std::abs(at.x() - bar.right());
    if (std::min(toLow, toHigh) <= kEndGrab) {
      m_drag.filter = zone.filter;
      // The low end is the left one, also of a bar whose limits are crossed.
      const bool right = toHigh < toLow || (toHigh == toLow && at.x() > bar.center().x());
      // With uncrossed limits the right end is the high one. With low 80 and high 40 the right end
      // stands at key 80, the low limit, so grabbing it leaves this false.
      m_drag.high = right == (zone.low <= zone.high);
    }
    // Sent for a grabbed end as well as a plain click, with the drag already set.
    emit FilterClicked(zone.filter);
    return;
  }
}

void CZoneMap::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // No end is held: the move only chooses the cursor.
  if (m_drag.filter < 0) {
    bool overEnd = false;
    for (const Zone& zone : m_zones) {
      const QRect bar = BarRect(zone.filter);
      overEnd =
          overEnd || (at.y() >= bar.top() && at.y() <= bar.bottom() &&
                      std::min(std::abs(at.x() - bar.left()), std::abs(at.x() - bar.right())) <= kEndGrab);
    }
    setCursor(overEnd ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  // Looked up anew on each move, as SetZones may have replaced the list. If the filter was
  // switched off during the drag, moves are ignored until the release.
  const Zone* zone = ZoneOf(m_drag.filter);
  if (!zone) return;
  int key = KeyAt(at.x());
  // An end never passes the other one.
  key = m_drag.high ? std::max(key, zone->low) : std::min(key, zone->high);
  // With limits 40 and 60, pulling the high end to key 30 asks for 40. Moves within the key the
  // limit already has send nothing.
  if (key != (m_drag.high ? zone->high : zone->low)) emit LimitDragged(m_drag.filter, m_drag.high, key);
}

void CZoneMap::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const bool dragged = m_drag.filter >= 0;
    // Cleared before the signal, so whoever handles DragEnded finds no drag in progress. The
    // signal also comes when an end was grabbed but not moved.
    m_drag = {};
    if (dragged) emit DragEnded();
  }
  QWidget::mouseReleaseEvent(event);
}
