// The engine's port list on a Qt list widget, so the MIDI Ports dialog's
// lists are filled and applied by the engine itself. A line's device name
// is kept apart from its shown text: an absent port is shown with a mark,
// and an empty line (a port index that no device fills) as a free port that
// cannot be selected.
#pragma once

#include "port_list.h"

class QListWidget;

// What an absent port's line adds to its name, and the text of a free line.
inline constexpr const char* kAbsentMark = "  (absent)";
inline constexpr const char* kFreePortText = "(free)";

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
  void SetAbsent(int position, bool absent) override;
  bool IsAbsent(int position) const override;

 private:
  QListWidget* m_list;
};
