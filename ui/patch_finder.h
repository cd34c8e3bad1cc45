// SPDX-License-Identifier: GPL-3.0-or-later
// The find field above a list of the 128 patches (row = patch index): typing
// a part of a name, or a patch number, shows only the patches whose name
// holds the text (capitals or not) or whose number it is; an empty field
// shows them all. A patch hidden by the field loses its selection, so no
// button acts on a patch the list does not show. UI thread.
#pragma once

#include <QLineEdit>

class QListWidget;

// Whether patch index 0-127 is found by 'wanted' (trimmed): its number, or
// a part of its name (capitals or not); an empty text finds every patch.
bool PatchFound(int index, const QString& wanted);

class CPatchFinder final : public QLineEdit {
  Q_OBJECT
 public:
  CPatchFinder(QListWidget* list, QWidget* parent);

  // Applies the field to the list again, after its items were replaced.
  void Apply();

 private:
  QListWidget* m_list;
};
