// SPDX-License-Identifier: GPL-3.0-or-later
// Alt with a letter that is both a mnemonic of the form and of a menu title
// (Alt+W: "Filter S&witch On/Off" and "Vie&w") goes to the form, as in a
// dialog: the check box is clicked, a label's control gets the focus.
// Without this, Qt would take turns between the two.
#pragma once

#include <vector>

#include <QObject>
#include <QString>

class QWidget;

class CFormMnemonics : public QObject {
  Q_OBJECT

 public:
  // Watches the application's keys for 'form'.
  explicit CFormMnemonics(QWidget* form);

  // The mnemonic character of a text ("Vie&w" gives 'w'), or a null char.
  static QChar MnemonicOf(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QChar key;
    QWidget* control;  // a check box, or the control a label leads to
  };
  QWidget* TargetFor(const QEvent* event) const;

  QWidget* m_form;
  std::vector<Entry> m_entries;
};
