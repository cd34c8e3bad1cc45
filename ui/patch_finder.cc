// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_finder.h"

#include <QListWidget>

#include "patch_text.h"

// Filters the list on each change of the text: Apply asks PatchFound about every row and hides
// those that do not match.
CPatchFinder::CPatchFinder(QListWidget* list, QWidget* parent) : QLineEdit(parent), m_list(list) {
  setPlaceholderText(QStringLiteral("Find a name or number"));
  setClearButtonEnabled(true);
  connect(this, &QLineEdit::textChanged, this, &CPatchFinder::Apply);
}

bool PatchFound(int index, const QString& wanted) {
  const QString text = wanted.trimmed();
  bool isNumber = false;
  const int number = text.toInt(&isNumber);
  // Users count patches from 1, so "12" finds index 11, and also any patch with "12" in its name.
  return text.isEmpty() || (isNumber && number == index + 1) ||
         PatchNameText(index).contains(text, Qt::CaseInsensitive);
}

void CPatchFinder::Apply() {
  const QString wanted = text();
  for (int row = 0; row < m_list->count(); ++row) {
    const bool shown = PatchFound(row, wanted);
    QListWidgetItem* item = m_list->item(row);
    item->setHidden(!shown);
    // Hiding an item does not deselect it, and showing it again later does not bring the selection
    // back.
    if (!shown) item->setSelected(false);
  }
}
