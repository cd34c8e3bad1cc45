// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog 105: asks for the program directory. Install ends it with 1, Abort,
// Escape and the close box with 0.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CDirectoryDialog : public QDialog {
  Q_OBJECT

 public:
  CDirectoryDialog(const QString& defaultDirectory, QWidget* parent);

  // The directory as typed, at most kMaxDirectory characters.
  QString Directory() const;

  static constexpr int kMaxDirectory = 259;

 private:
  void OnInstall();

  QLineEdit* m_edit = nullptr;
  QString m_directory;
};
