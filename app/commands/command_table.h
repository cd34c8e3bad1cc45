// SPDX-License-Identifier: GPL-3.0-or-later
// The menus, their items, accelerators and status-bar prompts, and the
// toolbar: data only. CMainFrame builds the menu bar and the toolbar from it.
#pragma once

#include <array>
#include <span>

#include <QKeyCombination>

struct CommandDef {
  int id;                               // Cmd::kSeparator for a separator
  const char* text;                     // menu text; "\t" separates the shortcut shown
  std::array<QKeyCombination, 2> keys;  // accelerators; empty entries unused
  const char* prompt;                   // status-bar prompt while the item is highlighted
};

struct MenuDef {
  const char* title;
  std::span<const CommandDef> items;
};

// The menus of the menu bar, in order.
std::span<const MenuDef> MenuBarDefinition();
// The 12 toolbar entries, in order; Cmd::kSeparator for a separator.
std::span<const int> ToolbarDefinition();
