// The engine's port list on a Qt list widget, so the MIDI Ports dialog's
// lists are filled and applied by the engine itself.
#pragma once

#include "port_list.h"

class QListWidget;

class CListWidgetPortList final : public CPortList {
 public:
  explicit CListWidgetPortList(QListWidget* list) : m_list(list) {}

  // CPortList; UI thread, never blocks.
  void Clear() override;
  int Count() const override;
  void Append(const std::string& text) override;
  void Insert(int position, const std::string& text) override;
  void Delete(int position) override;
  std::string Text(int position) const override;
  bool IsSelected(int position) const override;
  void SetSelected(int position, bool selected) override;

 private:
  QListWidget* m_list;
};
