// SPDX-License-Identifier: GPL-3.0-or-later
// The list the MIDI Ports dialog shows for one direction: one line per
// device, any number of lines selected. A saved port whose device is absent
// has a line marked absent, and an empty line stands for a port index that
// no device fills. The port manager fills it from the profile and applies it back
// (FillInPortList, ApplyInPortList and the Out forms); the dialog implements
// it on its list widgets, tests on a plain vector.
#pragma once

#include <string>

class CPortList {
 public:
  virtual ~CPortList() = default;

  // UI thread; never blocks. Removes every line.
  virtual void Clear() = 0;
  // UI thread; never blocks. Number of lines.
  virtual int Count() const = 0;
  // UI thread; never blocks. Adds a line at the end; the list is not sorted.
  virtual void Append(const std::string& text) = 0;
  // UI thread; never blocks. Inserts an unselected line before 'position'
  // (Count() appends).
  virtual void Insert(int position, const std::string& text) = 0;
  // UI thread; never blocks. Removes one line; the lines below move up.
  virtual void Delete(int position) = 0;
  // UI thread; never blocks. Text of a line; empty outside 0..Count()-1.
  virtual std::string Text(int position) const = 0;
  // UI thread; never blocks. False outside 0..Count()-1.
  virtual bool IsSelected(int position) const = 0;
  // UI thread; never blocks. Ignored outside 0..Count()-1.
  virtual void SetSelected(int position, bool selected) = 0;
  // UI thread; never blocks. Marks a line as a saved port whose device is
  // absent (shown as such; its text stays the device name). Ignored outside
  // 0..Count()-1.
  virtual void SetAbsent(int position, bool absent) = 0;
  // UI thread; never blocks. False outside 0..Count()-1.
  virtual bool IsAbsent(int position) const = 0;

  // UI thread; never blocks. The list's own search: the first line whose
  // text begins with 'prefix', ignoring case, starting at the second line and
  // examining the first line last; -1 when no line matches. The default
  // works through Count() and Text().
  virtual int FindPrefix(const std::string& prefix) const;
};
