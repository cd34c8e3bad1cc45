// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's port list on a Qt list widget, so the MIDI Ports dialog's
// lists are filled and applied by the engine itself. A line's device name
// is kept apart from its shown text: an absent port is shown with a mark,
// and an empty line (a port index that no device fills) as a free port that
// cannot be selected.
#pragma once

#include "port_list.h"

class QListWidget;

// What a line shows after its port number and device name: a selected
// port, a saved port whose device is absent, a device not chosen (its
// number is free); and the text of an empty line (no device at that index).
inline constexpr const char* kSelectedMark = "  (selected)";
inline constexpr const char* kAbsentMark = "  (absent)";
inline constexpr const char* kFreeMark = "  (free)";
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

  // UI thread; never blocks. Gives every line of 'list' its shown text:
  // the port number it gets ("1", "2", ... as the filters show them), the
  // device name and its state. Run after every change of order or selection.
  static void ShowLineStates(QListWidget* list);

 private:
  QListWidget* m_list;
};
