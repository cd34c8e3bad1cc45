// SPDX-License-Identifier: GPL-3.0-or-later
// The controller-name list of the editor's controller lists: item 0 is
// "OFF", item n + 1 stands for controller n. Some items carry names; their
// texts are kept exactly, blanks included.
#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

// Item text of controller 0-127, without the "OFF" item.
QString ControllerName(int controller);
// The 129 items: "OFF", then controllers 0-127.
QStringList ControllerListItems();

// Item index <-> stored controller number: index 0 is OFF (255).
constexpr uint8_t ControllerFromIndex(int index) { return index <= 0 ? uint8_t{0xFF} : uint8_t(index - 1); }
constexpr int IndexFromController(uint8_t controller) { return controller == 0xFF ? 0 : controller + 1; }
