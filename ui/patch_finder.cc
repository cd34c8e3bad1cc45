// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_finder.h"

#include <QListWidget>

#include "patch_text.h"

CPatchFinder::CPatchFinder(QListWidget* list, QWidget* parent) : QLineEdit(parent), m_list(list) {
  setPlaceholderText(QStringLiteral("Find a name or number"));
  setClearButtonEnabled(true);
  connect(this, &QLineEdit::textChanged, this, &CPatchFinder::Apply);
}

void CPatchFinder::Apply() {
  const QString wanted = text().trimmed();
  bool isNumber = false;
  const int number = wanted.toInt(&isNumber);
  for (int row = 0; row < m_list->count(); ++row) {
    const bool shown = wanted.isEmpty() || (isNumber && number == row + 1) ||
                       PatchNameText(row).contains(wanted, Qt::CaseInsensitive);
    QListWidgetItem* item = m_list->item(row);
    item->setHidden(!shown);
    if (!shown) item->setSelected(false);
  }
}
