// The patch name dialog (template 106): edits one patch name, at most 30
// characters of Latin-1, the single bytes the patch record holds.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CPatchNameDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxName = 30;

  // pName: the caller's string, shown on opening and replaced only on OK.
  explicit CPatchNameDlg(QString* pName, QWidget* parent = nullptr);

 public slots:
  void accept() override;  // "OK": validate, then copy into the caller's string

 private:
  QLineEdit* m_edit = nullptr;  // 254
  QString m_name;
  QString* m_pName;
};
