// SPDX-License-Identifier: GPL-3.0-or-later
#include "lost_messages_pane.h"

#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kRefreshMs = 500;

}  // namespace

CLostMessagesPane::CLostMessagesPane(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("lostMessages"));
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("LOST 99999")) + 10);
  m_timer = new QTimer(this);
  m_timer->setInterval(kRefreshMs);
  connect(m_timer, &QTimer::timeout, this, &CLostMessagesPane::Refresh);
  Refresh();
}

// The counters keep counting on their own: the pane looks only while it
// can be seen, and at once when it is shown again.
void CLostMessagesPane::showEvent(QShowEvent* event) {
  Refresh();
  m_timer->start();
  QLabel::showEvent(event);
}

void CLostMessagesPane::hideEvent(QHideEvent* event) {
  m_timer->stop();
  QLabel::hideEvent(event);
}

void CLostMessagesPane::CountReleasesOf(const CNoteFollow* follow) {
  m_tally.CountReleasesOf(follow);
  Refresh();
}

uint64_t CLostMessagesPane::Total() const {
  uint64_t total = 0;
  for (uint64_t count : m_shown) total += count;
  return total;
}

void CLostMessagesPane::Refresh() {
  const Counts now = m_tally.Read();
  Counts shown{};
  // A counter below its base belongs to a MIDI system started since.
  for (int i = 0; i < kKinds; ++i) shown[i] = now[i] >= m_base[i] ? now[i] - m_base[i] : now[i];
  // The texts are made again only when a count moved.
  if (shown == m_shown && !m_firstRefresh) return;
  m_firstRefresh = false;
  m_shown = shown;
  const uint64_t total = Total();
  setText(total == 0 ? QString() : QStringLiteral("LOST %1").arg(total));
  QStringList lines;
  for (int i = 0; i < kKinds; ++i) {
    if (m_shown[i] != 0)
      lines << QStringLiteral("%1 %2").arg(m_shown[i]).arg(QString::fromLatin1(CLossTally::KindText(i)));
  }
  const QString head = total == 0 ? QStringLiteral("No message lost") : QStringLiteral("Messages lost:");
  setToolTip(head + (lines.isEmpty() ? QString() : QStringLiteral("\n") + lines.join(QLatin1Char('\n'))) +
             QStringLiteral("\nClick to count from zero again."));
}

void CLostMessagesPane::Reset() {
  m_base = m_tally.Read();
  Refresh();
}

void CLostMessagesPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Reset();
  QLabel::mouseReleaseEvent(event);
}
