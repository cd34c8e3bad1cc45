// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_monitor.h"
#include "screen_fit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace {

// Indexed by Column, as kWidths is: a new column needs an entry at the same place in both.
constexpr std::array<const char*, CMonitorModel::kColumns> kHeaders{"Time", "",     "Port",
                                                                    "Ch",   "Type", "Values"};
constexpr std::array<int, CMonitorModel::kColumns> kWidths{96, 36, 150, 32, 130, 200};

}  // namespace

// --- the rows ----------------------------------------------------------------

void CMonitorModel::Append(std::vector<Row>&& rows) {
  // An empty batch would announce an insert whose last row lies before its first, which a Qt model
  // must not do.
  if (rows.empty()) return;
  // More than the model holds: only the newest stay.
  if (rows.size() > size_t(kMaxRows)) rows.erase(rows.begin(), rows.end() - kMaxRows);
  // Rows to drop from the front so that the new ones fit: 4990 held and 30 arriving make 5020, so
  // the oldest 20 go. After the trim above this never exceeds what is held.
  const size_t excess =
      m_rows.size() + rows.size() > size_t(kMaxRows) ? m_rows.size() + rows.size() - kMaxRows : 0;
  if (excess > 0) {
    // Qt takes the first and last row inclusive, hence the - 1. The change to m_rows must sit
    // between the begin and end calls, or the filter and the view lose track of their rows.
    beginRemoveRows({}, 0, int(excess) - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + ptrdiff_t(excess));
    endRemoveRows();
  }
  // Counted after the removal, so the first new row is the size the list has now.
  beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
  for (Row& row : rows) m_rows.push_back(std::move(row));
  endInsertRows();
}

void CMonitorModel::Clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

int CMonitorModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has rows, and a row has no children.
  return parent.isValid() ? 0 : int(m_rows.size());
}

int CMonitorModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CMonitorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
  const Row& row = m_rows[size_t(index.row())];
  if (role == Qt::TextAlignmentRole && (index.column() == kTime || index.column() == kChannel))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::FontRole && !row.out) {
    // What came in stands out from what KORU sent for it.
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kTime:
      return row.time;
    case kDirection:
      return row.out ? QStringLiteral("out") : QStringLiteral("in");
    case kPort:
      return row.port;
    case kChannel:
      // Channel 0 marks a message without a channel and leaves the cell blank.
      return row.decoded.channel ? QString::number(row.decoded.channel) : QString();
    case kType:
      return row.decoded.type;
    case kValues:
      return row.decoded.values;
    default:
      return {};
  }
}

QVariant CMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
    return {};
  return QString::fromLatin1(kHeaders[size_t(section)]);
}

// --- the filter --------------------------------------------------------------

void CMonitorFilter::SetShown(MonitorKind kind, bool shown) {
  // Setting the same value again must not filter up to kMaxRows rows anew.
  if (m_shown[size_t(kind)] == shown) return;
  m_shown[size_t(kind)] = shown;
  invalidateFilter();
}

bool CMonitorFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // The cast holds because the monitor sets a CMonitorModel as the source; another source model
  // would break it.
  const auto* model = static_cast<const CMonitorModel*>(sourceModel());
  return m_shown[size_t(model->RowAt(sourceRow).decoded.kind)];
}

// --- the window ---------------------------------------------------------------

CMidiMonitor::CMidiMonitor(CMidiTrafficHub& hub, QWidget* parent) : QWidget(parent, Qt::Window), m_hub(hub) {
  setObjectName(QStringLiteral("midiMonitor"));
  setWindowTitle(QStringLiteral("MIDI Monitor - KORU"));
  m_model = new CMonitorModel(this);
  m_filter = new CMonitorFilter(this);
  m_filter->setSourceModel(m_model);

  auto* page = new QVBoxLayout(this);
  auto* controls = new QHBoxLayout;
  m_pause = new QPushButton(QStringLiteral("&Pause"), this);
  m_pause->setCheckable(true);
  m_clear = new QPushButton(QStringLiteral("&Clear"), this);
  controls->addWidget(m_pause);
  controls->addWidget(m_clear);
  controls->addSpacing(12);
  controls->addWidget(new QLabel(QStringLiteral("Show:"), this));
  for (int k = 0; k < int(MonitorKind::Count); ++k) {
    auto* box = new QCheckBox(MonitorKindName(MonitorKind(k)), this);
    box->setObjectName(QStringLiteral("kind%1").arg(k));
    // Checked before the connect below, so no signal fires here; this matches the filter, where
    // every kind starts as shown.
    box->setChecked(true);
    controls->addWidget(box);
    m_kinds[size_t(k)] = box;
    connect(box, &QCheckBox::toggled, this, [this, k](bool on) { m_filter->SetShown(MonitorKind(k), on); });
  }
  controls->addStretch(1);
  page->addLayout(controls);

  m_view = new QTreeView(this);
  m_view->setObjectName(QStringLiteral("monitorList"));
  // The model comes before the column widths: the header has no sections to size until it is set.
  m_view->setModel(m_filter);
  m_view->setRootIsDecorated(false);
  // Lets the view measure one row for all, which keeps thousands of rows cheap to lay out.
  m_view->setUniformRowHeights(true);
  m_view->setAlternatingRowColors(true);
  m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < CMonitorModel::kColumns; ++c) m_view->setColumnWidth(c, kWidths[size_t(c)]);
  m_view->header()->setStretchLastSection(true);
  page->addWidget(m_view, 1);

  m_overflow = new QLabel(this);
  m_overflow->setObjectName(QStringLiteral("monitorOverflow"));
  page->addWidget(m_overflow);
  // Reads m_pause and writes m_overflow, so both must exist by now.
  ShowOverflow();

  connect(m_pause, &QPushButton::toggled, this, &CMidiMonitor::OnPause);
  connect(m_clear, &QPushButton::clicked, this, &CMidiMonitor::OnClear);
  connect(&hub, &CMidiTrafficHub::Arrived, this, &CMidiMonitor::OnArrived);
  connect(&hub, &CMidiTrafficHub::Overflowed, this, &CMidiMonitor::OnOverflowed);
  FitWindowToScreen(*this, QSize(1000, 440));
}

// A window destroyed while shown no longer reaches the hideEvent below, so the hub is told here.
// The hub must therefore outlive the monitor.
CMidiMonitor::~CMidiMonitor() { m_hub.SetShown(TrafficView::kMonitor, false); }

void CMidiMonitor::showEvent(QShowEvent* event) {
  m_hub.SetShown(TrafficView::kMonitor, true);
  QWidget::showEvent(event);
}

void CMidiMonitor::hideEvent(QHideEvent* event) {
  m_hub.SetShown(TrafficView::kMonitor, false);
  QWidget::hideEvent(event);
}

QString CMidiMonitor::TimeText(uint64_t time, uint64_t start) {
  // Whole milliseconds since the start; a time before it counts as 0 instead of wrapping round.
  // 3,725,042 ms reads 1:02:05.042.
  const uint64_t ms = time > start ? (time - start) / 1'000'000 : 0;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(ms / 3'600'000)
      .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// A hidden monitor keeps nothing: the list is for watching.
void CMidiMonitor::OnArrived(const std::vector<TrafficEvent>& events) {
  // Tested before the pause, so messages passing a hidden monitor do not count as skipped either.
  if (!isVisible()) return;
  if (IsPaused()) {
    // A paused batch is only counted, not kept: resuming does not bring it back.
    m_skipped += events.size();
    ShowOverflow();
    return;
  }
  // Only the rows the model keeps are decoded.
  const size_t first =
      events.size() > size_t(CMonitorModel::kMaxRows) ? events.size() - CMonitorModel::kMaxRows : 0;
  std::vector<CMonitorModel::Row> rows;
  rows.reserve(events.size() - first);
  for (size_t i = first; i < events.size(); ++i) {
    const TrafficEvent& event = events[i];
    // The port's name is stored as text now, so the row keeps it when the port closes or its
    // handle changes later.
    rows.push_back({TimeText(event.time, m_hub.StartTime()), event.out, m_hub.PortText(event),
                    DecodeMessage(event.message)});
  }
  QScrollBar* bar = m_view->verticalScrollBar();
  // Read before the rows go in, since they move the maximum. The list follows new rows only when
  // it stood at the end; a reader who scrolled up is not pulled down.
  const bool atEnd = bar->value() == bar->maximum();
  m_model->Append(std::move(rows));
  if (atEnd) m_view->scrollToBottom();
}

void CMidiMonitor::OnOverflowed(uint64_t total) {
  m_overflows = total;
  ShowOverflow();
}

void CMidiMonitor::OnPause(bool paused) {
  // The count covers one pause. The button has already changed its state when this runs, so
  // ShowOverflow sees the new one.
  if (!paused) m_skipped = 0;
  m_pause->setText(paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
  ShowOverflow();
}

void CMidiMonitor::OnClear() {
  // Clears the rows and the skipped count but not m_overflows, which stays the hub's total since
  // its start.
  m_model->Clear();
  m_skipped = 0;
  ShowOverflow();
}

void CMidiMonitor::ShowOverflow() {
  QStringList parts;
  parts << (m_overflows == 0
                ? QStringLiteral("Nothing lost")
                : QStringLiteral("LOST %1 records: the monitor's buffer was full").arg(m_overflows));
  if (IsPaused()) parts << QStringLiteral("paused, %1 messages not listed").arg(m_skipped);
  m_overflow->setText(parts.join(QStringLiteral("  |  ")));
  QPalette palette = m_overflow->palette();
  // The normal colour comes from the window's palette, not the label's, which may still hold the
  // red set by an earlier call.
  palette.setColor(QPalette::WindowText,
                   m_overflows == 0 ? QWidget::palette().color(QPalette::WindowText) : QColor(200, 0, 0));
  m_overflow->setPalette(palette);
}

int CMidiMonitor::ShownRows() const { return m_filter->rowCount(); }

QString CMidiMonitor::Cell(int row, CMonitorModel::Column column) const {
  // Asks the filter, so the row counts among the shown rows. A row or column out of range gives an
  // invalid index and an empty text.
  return m_filter->index(row, column).data().toString();
}

QString CMidiMonitor::OverflowText() const { return m_overflow->text(); }

bool CMidiMonitor::IsPaused() const { return m_pause->isChecked(); }
