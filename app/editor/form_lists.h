// SPDX-License-Identifier: GPL-3.0-or-later
// The static lists of the filter editor and how a list index maps to the
// stored value and back. Every list is a drop-down list that is not sorted,
// so an item's index is its position.
#pragma once

#include <QStringList>

enum class ListKind {
  Transpose,    // "-12" ... "12"
  Channel,      // "1" ... "16"
  NoteShift,    // "-63" ... "63"
  VelocityAdd,  // "-126" ... "126"
  Velocity,     // "1" ... "127"
  Volume,       // "OFF", "0" ... "127"
  Pan,          // "L", "-62" ... "-1", "C", "1" ... "62", "R"
  Controller,   // the controller-name list
  Voice,        // "OFF" and 128 voice names, filled at run time
  None,         // not a list: a check box or a note field
};

// The items of a static list (empty for Voice, which is filled at run time,
// and for None).
QStringList ListItems(ListKind kind);

// Stored field value for a list index (index >= 0).
int StoredFromIndex(ListKind kind, int index);
// Index shown for a stored value; -1 (no selection) when the value has no
// item in the list, as for a channel 0xFF read from a file.
int IndexFromStored(ListKind kind, int value);
