// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: program icon, name and version, the licence, the support
// lines, OK.
#pragma once

#include <QDialog>

// Resource ids of the box and its button; their object names are "id" and
// the number.
namespace AboutCtl {
inline constexpr int kBox = 100;
inline constexpr int kOk = 1;
}  // namespace AboutCtl

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// Help > About KORU (57664): runs the box modally.
void RunAboutDialog(QWidget* parent);
