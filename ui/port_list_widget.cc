// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_list_widget.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <memory>

namespace {

// The device name behind a line; its shown text may carry a mark.
constexpr int kNameRole = Qt::UserRole;
// Not set on a new line; the invalid value reads as false, so a line counts as present until
// SetAbsent marks it.
constexpr int kAbsentRole = Qt::UserRole + 1;

// Device names come from the MIDI system as UTF-8.
QString ToText(const std::string& text) { return QString::fromStdString(text); }

// An empty line stands for a port index that no device fills: it cannot
// be selected.
QListWidgetItem* MakeItem(const std::string& name) {
  // The item gets no shown text here, as its number depends on its position; ShowLineStates writes
  // that once the line is in the list.
  auto* item = new QListWidgetItem;
  item->setData(kNameRole, ToText(name));
  if (name.empty()) {
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    item->setForeground(Qt::gray);
  }
  return item;
}

}  // namespace

void CListWidgetPortList::Clear() {
  // Keeps the list's own signals quiet while its lines change. The blocker in ShowLineStates nests
  // inside this one and puts back the blocked state it found.
  const QSignalBlocker block(m_list);
  m_list->clear();
  ShowLineStates(m_list);
}

int CListWidgetPortList::Count() const { return m_list->count(); }

void CListWidgetPortList::Append(const std::string& text) {
  const QSignalBlocker block(m_list);
  m_list->addItem(MakeItem(text));
  ShowLineStates(m_list);
}

void CListWidgetPortList::Insert(int position, const std::string& text) {
  const QSignalBlocker block(m_list);
  // A position out of range appends: with 3 lines, both -1 and 7 become 3.
  if (position < 0 || position > m_list->count()) position = m_list->count();
  m_list->insertItem(position, MakeItem(text));
  ShowLineStates(m_list);
}

void CListWidgetPortList::Delete(int position) {
  if (position < 0 || position >= m_list->count()) return;
  const QSignalBlocker block(m_list);
  // takeItem hands the item over to the caller, so the pointer deletes it on return. The lines
  // after it move up by one and need new numbers.
  std::unique_ptr<QListWidgetItem> removed(m_list->takeItem(position));
  ShowLineStates(m_list);
}

std::string CListWidgetPortList::Text(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  if (!item) return std::string();
  const QVariant name = item->data(kNameRole);
  // An empty stored name is still valid and gives an empty string, not "(free)"; the shown text
  // serves only for a line that has no stored name.
  return (name.isValid() ? name.toString() : item->text()).toStdString();
}

bool CListWidgetPortList::IsSelected(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  return item && item->isSelected();
}

void CListWidgetPortList::SetSelected(int position, bool selected) {
  QListWidgetItem* item = m_list->item(position);
  if (!item) return;
  const QSignalBlocker block(m_list);
  item->setSelected(selected);
  ShowLineStates(m_list);
}

void CListWidgetPortList::SetAbsent(int position, bool absent) {
  QListWidgetItem* item = m_list->item(position);
  // Text gives the stored name, so a free port is never marked absent; an unchanged state returns
  // early too.
  if (!item || Text(position).empty() || IsAbsent(position) == absent) return;
  const QSignalBlocker block(m_list);
  item->setData(kAbsentRole, absent);
  ShowLineStates(m_list);
  QFont font = item->font();
  font.setItalic(absent);
  item->setFont(font);
  item->setToolTip(absent ? QStringLiteral("Saved, but the device is not there now") : QString());
}

bool CListWidgetPortList::IsAbsent(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  return item && item->data(kAbsentRole).toBool();
}

void CListWidgetPortList::ShowLineStates(QListWidget* list) {
  const QSignalBlocker block(list);
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    const QString name = item->data(kNameRole).toString();
    // Absent is tested first, so a saved port that is both selected and absent shows the absent
    // mark.
    const char* mark = item->data(kAbsentRole).toBool() ? kAbsentMark
                       : item->isSelected()             ? kSelectedMark
                                                        : kFreeMark;
    const QString shown =
        name.isEmpty() ? QString::fromLatin1(kFreePortText) : name + QString::fromLatin1(mark);
    // The name goes in last, so a "%1" inside a device name stays as it is. A selected "Synth" on
    // row 0 reads "1  Synth  (selected)".
    const QString text = QStringLiteral("%1  %2").arg(i + 1).arg(shown);
    if (item->text() != text) item->setText(text);
  }
}
