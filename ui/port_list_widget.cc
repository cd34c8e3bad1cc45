/*
 * Fills and reads a list widget while keeping each line's true device name in an item data role,
 * so that lookups do not depend on what is painted. Changes made here run with the list widget's
 * own signals blocked, so slots connected to them do not take a fill from code for a user's
 * action. A position outside the list is harmless: reads give an empty or false result, edits do
 * nothing, and an insert goes to the end.
 */
#include "port_list_widget.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <memory>

namespace {

// The device name behind a line; its shown text may carry a mark.
constexpr int kNameRole = Qt::UserRole;
constexpr int kAbsentRole = Qt::UserRole + 1;

// Device names come from the MIDI system as UTF-8.
QString ToText(const std::string& text) { return QString::fromStdString(text); }

// An empty line stands for a port index that no device fills: it cannot
// be selected.
QListWidgetItem* MakeItem(const std::string& name) {
  auto* item = new QListWidgetItem(name.empty() ? QString::fromLatin1(kFreePortText) : ToText(name));
  // Stored for a free line too: an empty string is still a valid QVariant, so Text() returns ""
  // there and not "(free)".
  item->setData(kNameRole, ToText(name));
  if (name.empty()) {
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    item->setForeground(Qt::gray);
  }
  return item;
}

}  // namespace

void CListWidgetPortList::Clear() {
  const QSignalBlocker block(m_list);
  m_list->clear();
}

int CListWidgetPortList::Count() const { return m_list->count(); }

void CListWidgetPortList::Append(const std::string& text) {
  const QSignalBlocker block(m_list);
  m_list->addItem(MakeItem(text));
}

void CListWidgetPortList::Insert(int position, const std::string& text) {
  const QSignalBlocker block(m_list);
  if (position < 0 || position > m_list->count()) position = m_list->count();
  m_list->insertItem(position, MakeItem(text));
}

void CListWidgetPortList::Delete(int position) {
  if (position < 0 || position >= m_list->count()) return;
  const QSignalBlocker block(m_list);
  // takeItem() hands ownership to the caller, so the item is deleted here.
  std::unique_ptr<QListWidgetItem> removed(m_list->takeItem(position));
}

std::string CListWidgetPortList::Text(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  if (!item) return std::string();
  const QVariant name = item->data(kNameRole);
  // The shown text serves only for an item that carries no stored name.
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
}

void CListWidgetPortList::SetAbsent(int position, bool absent) {
  QListWidgetItem* item = m_list->item(position);
  if (!item || Text(position).empty() || IsAbsent(position) == absent) return;
  const QSignalBlocker block(m_list);
  const QString name = ToText(Text(position));
  item->setData(kAbsentRole, absent);
  // Built from the stored name, so marks never pile up: "Synth" becomes "Synth  (absent)" and then
  // "Synth" again, while Text() stays "Synth".
  item->setText(absent ? name + QString::fromLatin1(kAbsentMark) : name);
  QFont font = item->font();
  font.setItalic(absent);
  item->setFont(font);
  item->setToolTip(absent ? QStringLiteral("Saved, but the device is not there now") : QString());
}

bool CListWidgetPortList::IsAbsent(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  // A line never marked has no such data, which reads as false.
  return item && item->data(kAbsentRole).toBool();
}
