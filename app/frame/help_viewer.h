// SPDX-License-Identifier: GPL-3.0-or-later
// Help > KORU Help (F1): the program's HTML help in KORU's own help window,
// so it works on a stage machine without a desktop: links, back and
// forward, find. "Open in browser" hands the page to the desktop's viewer
// where there is one.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

// The help file beside the program (koru.html, or KORU.HLP as the installer
// puts it), else in the documentation folder of an installed package
// (../share/doc/koru/koru.html); empty when there is none.
QString HelpFilePath();
// The same for a program in 'programFolder'.
QString HelpFilePathIn(const QString& programFolder);

class CHelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the page at 'path' (HTML whatever its name ends in).
  explicit CHelpWindow(const QString& path, QWidget* parent = nullptr);

  QTextBrowser* Browser() const { return m_browser; }
  QLineEdit* FindField() const { return m_findField; }
  // Selects the next (or previous) place of the find field's text, from the
  // selection on and round the page's end; false when there is none.
  bool Find(bool backward = false);
  // The page in the desktop's viewer; tells the user when it cannot.
  void OpenInBrowser();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QString m_path;
  QTextBrowser* m_browser = nullptr;
  QLineEdit* m_findField = nullptr;
  QLabel* m_findResult = nullptr;
};

// Shows the help window of 'parent' (one per main window), raised; tells
// the user when there is no help file. Returns the window, or null.
CHelpWindow* OpenHelp(QWidget* parent);
