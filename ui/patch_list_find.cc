// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_list_find.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "patch_finder.h"

namespace {

// The list's rows that the text typed finds.
class CFoundPatches final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetWanted(const QString& wanted) {
    m_wanted = wanted;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex&) const override { return PatchFound(row, m_wanted); }

 private:
  QString m_wanted;
};

}  // namespace

CPatchListFind::CPatchListFind(QComboBox* list) : QObject(list), m_list(list) {
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  auto* found = new CFoundPatches(this);
  found->setSourceModel(list->model());
  m_found = found;
  // The found patches are the list under the field, all of them shown.
  m_completer = new QCompleter(m_found, this);
  m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  m_completer->setCaseSensitivity(Qt::CaseInsensitive);
  m_completer->setMaxVisibleItems(list->maxVisibleItems());
  // The list makes the chosen one current (its own handling of a
  // completer over its model).
  list->setCompleter(m_completer);
  QLineEdit* field = list->lineEdit();
  field->setPlaceholderText(QStringLiteral("Find a name or number"));
  field->setObjectName(list->objectName() + QStringLiteral("Find"));
  connect(field, &QLineEdit::textEdited, this, &CPatchListFind::OnTextEdited);
  connect(field, &QLineEdit::returnPressed, this, &CPatchListFind::OnReturnPressed);
  connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          &CPatchListFind::ShowCurrent);
  field->installEventFilter(this);
  list->installEventFilter(this);
  // Before the completer's own filter: Enter in the list of matches.
  m_completer->popup()->installEventFilter(this);
}

QList<int> CPatchListFind::Found() const {
  QList<int> rows;
  for (int row = 0; row < m_found->rowCount(); ++row)
    rows << m_found->mapToSource(m_found->index(row, 0)).row();
  return rows;
}

void CPatchListFind::OnTextEdited(const QString& text) {
  static_cast<CFoundPatches*>(m_found)->SetWanted(text);
  if (text.trimmed().isEmpty()) {
    m_completer->popup()->hide();
    return;
  }
  m_completer->complete();
}

// Enter without a choice from the list: the patch of that number, else the
// first one found.
void CPatchListFind::OnReturnPressed() {
  const QString text = m_list->lineEdit()->text().trimmed();
  if (text != CurrentText()) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const QList<int> found = Found();
    const int row = isNumber && number >= 1 && number <= m_list->count() ? number - 1
                    : found.isEmpty()                                    ? -1
                                                                         : found.front();
    if (row >= 0) m_list->setCurrentIndex(row);
  }
  ShowCurrent();
}

// Enter while the list of matches has the keyboard, as it has on a desktop:
// the row chosen with the arrows, else as Enter alone. The row that is
// current without being chosen is only where the list's focus put it.
void CPatchListFind::OnReturnInMatches() {
  QAbstractItemView* popup = m_completer->popup();
  const QModelIndexList chosen = popup->selectionModel()->selectedIndexes();
  // The completer's matches are a proxy over the found patches, as the
  // list's own handling of its completer takes them.
  const auto* matches = qobject_cast<const QAbstractProxyModel*>(m_completer->completionModel());
  if (chosen.isEmpty() || !matches) return OnReturnPressed();
  m_list->setCurrentIndex(m_found->mapToSource(matches->mapToSource(chosen.front())).row());
  ShowCurrent();
}

// An editable list's currentText is the field's.
QString CPatchListFind::CurrentText() const { return m_list->itemText(m_list->currentIndex()); }

// The field shows the current patch again, and the next typing finds from
// all of them.
void CPatchListFind::ShowCurrent() {
  static_cast<CFoundPatches*>(m_found)->SetWanted(QString());
  m_completer->popup()->hide();
  m_list->lineEdit()->setText(CurrentText());
  m_list->lineEdit()->selectAll();
}

// The list holds the focus and hands its keys to the field; both are
// watched, whichever a key reaches first.
bool CPatchListFind::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_completer->popup()) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    OnReturnInMatches();
    return true;
  }
  const auto escapeWanted = [&] {
    return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
           m_list->lineEdit()->text() != CurrentText();
  };
  switch (event->type()) {
    // The menus' accelerators (Ctrl+Z is Undo) come before the field's own;
    // Escape ends a find before it leaves the stage view.
    case QEvent::ShortcutOverride:
      if (escapeWanted()) event->accept();
      return true;
    case QEvent::KeyPress:
      if (escapeWanted()) {
        ShowCurrent();
        return true;
      }
      break;
    // Typing replaces the patch shown, however the list was reached; after
    // the click that gave the focus, which places the cursor.
    case QEvent::FocusIn:
      if (watched == m_list) QTimer::singleShot(0, m_list->lineEdit(), &QLineEdit::selectAll);
      break;
    // A click into the field that already has the focus gives no FocusIn;
    // while it still shows the current patch, typing replaces that too.
    case QEvent::MouseButtonRelease:
      if (watched == m_list->lineEdit() && !m_list->lineEdit()->hasSelectedText() &&
          m_list->lineEdit()->text() == CurrentText())
        m_list->lineEdit()->selectAll();
      break;
    case QEvent::FocusOut:
      if (watched == m_list && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        ShowCurrent();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
