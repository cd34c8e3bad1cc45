// SPDX-License-Identifier: GPL-3.0-or-later
#include "uninstall_prompt.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "koru_icon.h"

namespace {

// Shows the uninstaller's two boxes: one asks before the removal, the other reports its
// UninstallResult. Both go through Decorate for the same title and icon, and both need a
// QApplication to exist. The report's wording is built apart from the box that shows it.
constexpr const char* kTitle = "Uninstall KORU";

void Decorate(QMessageBox& box) {
  box.setWindowTitle(QString::fromLatin1(kTitle));
  box.setWindowIcon(KoruIcon());
  box.setIconPixmap(KoruIconPixmap(48));
}

// Each path brings its own line break in front, so the list can follow a heading's colon directly.
std::string Names(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += "\n  " + path;
  return text;
}

}  // namespace

bool AskToUninstall(const std::string& programDir, bool& removeUserFiles) {
  QMessageBox box;
  Decorate(box);
  box.setText(
      QString::fromStdString("Remove KORU from " + programDir +
                             " and its entries from the menu?\n\n"
                             "Your patchbank KORU.PBK, koru.cfg and KORU.INI are kept unless you tick "
                             "the box; other files of the folder are always kept."));
  auto* everything = new QCheckBox(QStringLiteral("Also remove KORU.PBK, koru.cfg and KORU.INI"));
  box.setCheckBox(everything);
  QPushButton* remove = box.addButton(QStringLiteral("&Uninstall"), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  // With Cancel as the default, a stray Enter removes nothing.
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  // Written after a cancel as well, so the value means something only when the function returns
  // true.
  removeUserFiles = everything->isChecked();
  // The uninstall button is a custom one without a standard button code, so the clicked button is
  // compared by pointer.
  return box.clickedButton() == remove;
}

std::string UninstallReport(const std::string& programDir, const UninstallResult& result) {
  std::string text = "KORU is removed from " + programDir + ".";
  if (!result.kept.empty()) text += "\nKept, as they are yours:" + Names(result.kept);
  if (result.otherMenuKept) text += "\nThe menu entries start KORU in another folder and were kept.";
  // Assigned, not appended: one failure replaces the whole text, so the report never claims that
  // KORU is removed while files remain.
  if (!result.failed.empty()) text = "Not everything could be removed:" + Names(result.failed);
  return text;
}

void ShowUninstallReport(const std::string& programDir, const UninstallResult& result) {
  QMessageBox box;
  Decorate(box);
  box.setText(QString::fromStdString(UninstallReport(programDir, result)));
  box.exec();
}
