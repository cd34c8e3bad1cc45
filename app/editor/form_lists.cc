// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_lists.h"

#include <array>

#include "controller_names.h"

namespace {

// A list either counts up from 'first' (stored = index + first), or starts
// with an "OFF" item that stands for 0xFF (stored = index - 1).
struct ListShape {
  ListKind kind;
  int first;  // value of item 0 when the list has no OFF item
  int count;
  bool offItem;
};

constexpr std::array<ListShape, 9> kShapes{{
    {ListKind::Transpose, -12, 25, false},
    {ListKind::Channel, 0, 16, false},
    {ListKind::NoteShift, -63, 127, false},
    {ListKind::VelocityAdd, -126, 253, false},
    {ListKind::Velocity, 1, 127, false},
    {ListKind::Volume, 0, 129, true},
    {ListKind::Pan, 0, 127, false},
    {ListKind::Controller, 0, 129, true},
    {ListKind::Voice, 0, 129, true},
}};

constexpr const ListShape& Shape(ListKind kind) {
  for (const ListShape& shape : kShapes) {
    if (shape.kind == kind) return shape;
  }
  return kShapes[0];
}

constexpr int kOffValue = 0xFF;

// Pan is shown as the value minus 63, with L, C and R at the ends and middle.
QString PanText(int value) {
  if (value == 0) return QStringLiteral("L");
  if (value == 63) return QStringLiteral("C");
  if (value == 126) return QStringLiteral("R");
  return QString::number(value - 63);
}

QString NumberedText(ListKind kind, int index) {
  const ListShape& shape = Shape(kind);
  if (kind == ListKind::Channel) return QString::number(index + 1);  // shown 1-16
  return QString::number(index + shape.first);
}

}  // namespace

QStringList ListItems(ListKind kind) {
  QStringList items;
  switch (kind) {
    case ListKind::Controller:
      return ControllerListItems();
    case ListKind::Voice:
    case ListKind::None:
      return items;
    case ListKind::Volume:
      items << QStringLiteral("OFF");
      for (int value = 0; value < 128; ++value) items << QString::number(value);
      return items;
    case ListKind::Pan:
      for (int value = 0; value < 127; ++value) items << PanText(value);
      return items;
    default:
      for (int index = 0; index < Shape(kind).count; ++index) items << NumberedText(kind, index);
      return items;
  }
}

int StoredFromIndex(ListKind kind, int index) {
  const ListShape& shape = Shape(kind);
  if (shape.offItem) return index == 0 ? kOffValue : index - 1;
  return index + shape.first;
}

int IndexFromStored(ListKind kind, int value) {
  const ListShape& shape = Shape(kind);
  int index = 0;
  if (shape.offItem) {
    index = value == kOffValue ? 0 : value + 1;
  } else {
    index = value - shape.first;
  }
  return index >= 0 && index < shape.count ? index : -1;
}
