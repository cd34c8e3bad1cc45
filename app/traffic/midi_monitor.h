// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor: a window that lists, decoded, what comes in and what
// goes out (time, direction, port, channel, kind and values, note names as
// in the editor), newest at the bottom, with Pause, Clear and a filter per
// kind. It shows what the traffic hub drains; the ring's overflows are
// counted and shown. At most kMaxRows rows are kept, so a flood of messages
// costs a bounded amount of work per drain. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include "midi_traffic_hub.h"
#include "monitor_decode.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

// The rows the monitor holds, decoded once when they arrive.
class CMonitorModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTime, kDirection, kPort, kChannel, kType, kValues, kColumns };
  static constexpr int kMaxRows = 5000;

  struct Row {
    QString time;
    bool out = false;
    QString port;
    DecodedMessage decoded;
  };

  using QAbstractTableModel::QAbstractTableModel;

  // Adds rows at the end, dropping the oldest beyond kMaxRows.
  void Append(std::vector<Row>&& rows);
  void Clear();
  const Row& RowAt(int row) const { return m_rows[size_t(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::deque<Row> m_rows;
};

// Passes the rows of the kinds that are shown.
class CMonitorFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetShown(MonitorKind kind, bool shown);
  bool IsShown(MonitorKind kind) const { return m_shown[size_t(kind)]; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::array<bool, size_t(MonitorKind::Count)> m_shown{true, true, true, true, true, true, true};
};

class CMidiMonitor : public QWidget {
  Q_OBJECT

 public:
  explicit CMidiMonitor(CMidiTrafficHub& hub, QWidget* parent = nullptr);
  ~CMidiMonitor() override;

  // What is shown, for tests and screenshots: the visible rows, a cell's
  // text, the overflow line.
  int ShownRows() const;
  QString Cell(int row, CMonitorModel::Column column) const;
  QString OverflowText() const;
  bool IsPaused() const;
  uint64_t SkippedWhilePaused() const { return m_skipped; }
  QPushButton* PauseButton() const { return m_pause; }
  QPushButton* ClearButton() const { return m_clear; }
  QCheckBox* KindFilter(MonitorKind kind) const { return m_kinds[size_t(kind)]; }

  // The time text of a record's time, counted from the hub's start.
  static QString TimeText(uint64_t time, uint64_t start);

 protected:
  // The hub records for the monitor exactly while it is shown.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnArrived(const std::vector<TrafficEvent>& events);
  void OnOverflowed(uint64_t total);
  void OnPause(bool paused);
  void OnClear();
  void ShowOverflow();

  CMidiTrafficHub& m_hub;
  CMonitorModel* m_model = nullptr;
  CMonitorFilter* m_filter = nullptr;
  QTreeView* m_view = nullptr;
  QPushButton* m_pause = nullptr;
  QPushButton* m_clear = nullptr;
  QLabel* m_overflow = nullptr;
  std::array<QCheckBox*, size_t(MonitorKind::Count)> m_kinds{};
  uint64_t m_overflows = 0;
  uint64_t m_skipped = 0;
};
