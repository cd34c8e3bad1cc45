// SPDX-License-Identifier: GPL-3.0-or-later
// The patch name dialog (template 106): edits one patch name, at most 30
// characters of Latin-1, the single bytes the patch record holds.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Control ids; each control's object name is "id" and its number.
namespace PatchNameCtl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kNameEdit = 254;
}  // namespace PatchNameCtl

class CPatchNameDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxName = 30;

  // pName: the caller's string, shown on opening and replaced only on OK.
  explicit CPatchNameDlg(QString* pName, QWidget* parent = nullptr);

 public slots:
  void accept() override;  // "OK": validate, then copy into the caller's string

 private:
  QLineEdit* m_edit = nullptr;
  QString m_name;
  QString* m_pName;
};
