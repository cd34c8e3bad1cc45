// SPDX-License-Identifier: GPL-3.0-or-later
// Find in a drop-down list of the 128 patches (row = patch index, each
// shown as "12 - name"): the list takes typing. While the musician types a
// part of a name or a number, a list under it shows only the patches that
// text finds (PatchFound, the rule of the dialogs' find fields); choosing
// one of them (click, or the arrows and Enter) makes it the list's current
// patch, as choosing it from the whole list would. Enter without a choice
// takes the patch of that number, else the first one found; Escape or
// leaving the field gives the current patch's text back. Nothing changes
// until a patch is chosen. UI thread.
#pragma once

#include <QObject>

class QComboBox;
class QCompleter;
class QSortFilterProxyModel;

class CPatchListFind final : public QObject {
  Q_OBJECT
 public:
  // Makes 'list' editable for finding; it belongs to the list.
  explicit CPatchListFind(QComboBox* list);

  // The patches the text typed so far finds, in patch order.
  QList<int> Found() const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTextEdited(const QString& text);
  void OnReturnPressed();
  void OnReturnInMatches();
  void ShowCurrent();
  QString CurrentText() const;

  QComboBox* m_list;
  QSortFilterProxyModel* m_found;
  QCompleter* m_completer;
};
