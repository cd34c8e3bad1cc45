#include "port_list_widget.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <memory>

namespace {
// Device names come from the MIDI system as UTF-8.
QString ToText(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void CListWidgetPortList::Clear() {
  const QSignalBlocker block(m_list);
  m_list->clear();
}

int CListWidgetPortList::Count() const { return m_list->count(); }

void CListWidgetPortList::Append(const std::string& text) {
  const QSignalBlocker block(m_list);
  m_list->addItem(ToText(text));
}

void CListWidgetPortList::Insert(int position, const std::string& text) {
  const QSignalBlocker block(m_list);
  if (position < 0 || position > m_list->count()) position = m_list->count();
  m_list->insertItem(position, ToText(text));
}

void CListWidgetPortList::Delete(int position) {
  if (position < 0 || position >= m_list->count()) return;
  const QSignalBlocker block(m_list);
  std::unique_ptr<QListWidgetItem> removed(m_list->takeItem(position));
}

std::string CListWidgetPortList::Text(int position) const {
  const QListWidgetItem* item = m_list->item(position);
  return item ? item->text().toStdString() : std::string();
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
