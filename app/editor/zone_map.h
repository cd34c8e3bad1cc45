// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard zone map under the editor form: the 128 keys drawn as a
// keyboard with the octave labels (C-1 ... C9, middle C = C4 = key 60
// marked), and above it one coloured bar per filter that is on over its key
// range, labelled with the filter's output port and channel, the range the
// notes are shifted to as a faint second bar when a shift applies, and the
// current filter drawn strongest. A bar whose port is not open says so and
// has a dashed red edge. A click on a bar selects its filter;
// dragging a bar's end moves that limit. Keys being played are lit. The
// keyboard strip plays: a press on a key sounds it (louder towards its
// front edge, the bottom), a drag across the keys moves the note from key
// to key, and the note ends with the button, when the drag leaves the
// keyboard, and when the map is hidden or its window loses the focus. The
// bars never play and the keys never edit. UI thread.
#pragma once

#include <array>
#include <bitset>
#include <vector>

#include <QPixmap>
#include <QWidget>

struct PatchRecord;

// What the window adds to a port number whose port is not open.
inline constexpr const char* kPortNotOpenMark = " (not open)";

// One filter's bar.
struct Zone {
  int filter = 0;  // 0-15
  int low = 0;     // key range, inclusive
  int high = 127;
  int shift = 0;  // the filter's note shift plus the patch transpose
  int port = 0;   // output port index and channel, 0-15 (shown 1-16)
  int channel = 0;
  bool portOpen = true;  // false: what the filter sends reaches nobody

  bool operator==(const Zone&) const = default;
};

// The bars of a patch: every filter that is on, in filter order.
std::vector<Zone> ZonesOf(const PatchRecord& patch);

class CZoneMap : public QWidget {
  Q_OBJECT

 public:
  explicit CZoneMap(QWidget* parent = nullptr);

  void SetZones(const std::vector<Zone>& zones, int currentFilter);
  const std::vector<Zone>& Zones() const { return m_zones; }
  int CurrentFilter() const { return m_current; }

  // A key (0-127) goes down or up; others are ignored.
  void SetKeyLit(int key, bool lit);
  // Exactly the keys set in 'keys' lit.
  void SetLitKeys(const std::bitset<128>& keys);
  void ClearLitKeys();
  bool IsKeyLit(int key) const { return key >= 0 && key < 128 && m_lit.test(size_t(key)); }

  // Geometry, in the widget's coordinates: a key's rectangle on the
  // keyboard, the key under an x position (nearest by centre), a filter's
  // bar (empty when it has none) and its faint shifted bar.
  QRect KeyRect(int key) const;
  int KeyAt(int x) const;
  // The key drawn at a point of the keyboard strip (a black key over the
  // white one under it), -1 off the keys; the velocity a press there plays.
  int KeyUnder(QPoint at) const;
  int VelocityAt(int key, int y) const;
  // The softest and the loudest velocity of a press: at a key's back edge
  // and at its front edge.
  static constexpr int kSoftest = 20, kLoudest = 127;
  QRect BarRect(int filter) const;
  QRect ShiftedBarRect(int filter) const;
  // The text of a filter's bar.
  static QString BarLabel(const Zone& zone);

  QSize sizeHint() const override { return {600, kHeight}; }
  QSize minimumSizeHint() const override { return {300, kHeight}; }

 signals:
  // Shown or hidden (with its window too): its keys are lit only while shown.
  void ShownChanged(bool shown);
  void FilterClicked(int filter);
  // Dragging an end asks for a new low (high = false) or high limit.
  void LimitDragged(int filter, bool high, int key);
  // The button that dragged an end was released.
  void DragEnded();
  // A key of the keyboard strip goes down with a velocity; the key that
  // sounds goes up.
  void KeyPressed(int key, int velocity);
  void KeyReleased();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // While the button is down after a press on the keys: the key that
  // sounds (-1 while the pointer is off the keys).
  void PlayKeyAt(QPoint at);
  void EndPlaying();

  static constexpr int kBarsTop = 2, kBarsHeight = 96, kKeysTop = kBarsTop + kBarsHeight + 4,
                       kWhiteHeight = 40, kBlackHeight = 25, kLabelsHeight = 15,
                       kHeight = kKeysTop + kWhiteHeight + kLabelsHeight;

  double WhiteWidth() const;
  int RowHeight() const;
  int RowOf(int filter) const;  // -1 when the filter has no bar
  QRect SpanRect(int row, int low, int high, bool faint) const;
  const Zone* ZoneOf(int filter) const;
  void PaintKeys(QPainter& painter, const QRect& dirty);
  void PaintUnlitKeys(QPainter& painter) const;
  void PaintMiddleC(QPainter& painter) const;
  void PaintBars(QPainter& painter) const;

  struct Drag {
    int filter = -1;
    bool high = false;
  };

  std::vector<Zone> m_zones;
  int m_current = 0;
  std::bitset<128> m_lit;
  QPixmap m_keyboard;  // the unlit keyboard, drawn once
  Drag m_drag;
  bool m_playing = false;  // the button went down on the keys and is held
  int m_sounding = -1;     // the key played now
};
