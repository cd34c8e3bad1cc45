// The About box: program icon, name and version, the support lines, OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// Help > About KORU (57664): runs the box modally.
void RunAboutDialog(QWidget* parent);
