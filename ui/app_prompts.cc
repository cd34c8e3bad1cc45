// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "koru_doc.h"
#include "setlist_doc.h"

namespace {

// Shows the application's message boxes and file dialogs through a replaceable table of functions.
// The table starts with the real Qt dialogs; callers reach it through AppPrompts, and
// SetAppPrompts exchanges its entries. Boxes that need an answer block in exec and turn the
// pressed button into an enum value, while notices and offers are shown and return at once.
void ShowMessageBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppCaption), text, QMessageBox::Ok, parent);
  box.exec();
}

// Deleted when closed; a child of 'parent', so it goes with the window.
// A warning box that does not wait: it stays open beside the windows until
// its OK, and everything else goes on meanwhile.
QMessageBox* NewNoticeBox(QWidget* parent, const QString& text) {
  // Allocated on the heap because show() returns while the box is still open; a local box would
  // vanish with the function.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kAppCaption), text, QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("notice"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  return box;
}

void ShowNoticeBox(QWidget* parent, const QString& text) { NewNoticeBox(parent, text)->show(); }

SaveAnswer AskSaveBox(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppCaption), question,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape and the window's close button count as Cancel, so dismissing the question never passes
  // for a No.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return SaveAnswer::kYes;
    case QMessageBox::No:
      return SaveAnswer::kNo;
    default:
      return SaveAnswer::kCancel;
  }
}

NumberingAnswer AskNumberingBox(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppCaption), question, QMessageBox::NoButton,
                  parent);
  QPushButton* moveUp = box.addButton(QString::fromLatin1(kMoveUpText), QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(QString::fromLatin1(kKeepNumbersText), QMessageBox::RejectRole);
  box.setDefaultButton(moveUp);
  box.setEscapeButton(keep);
  // The value exec returns does not identify custom buttons, so the answer comes from comparing
  // clickedButton with the two pointers.
  box.exec();
  if (box.clickedButton() == moveUp) return NumberingAnswer::kMoveUp;
  if (box.clickedButton() == keep) return NumberingAnswer::kKeepNumbers;
  // Reached when the box ended without either button, for example when code closed it.
  return NumberingAnswer::kNone;
}

// Shown from the event loop once the start has finished, so the window
// stands behind it; the action runs after the box is gone.
void OfferActionBox(QWidget* parent, const QString& text, const QString& actionText,
                    std::function<void()> action) {
  QMessageBox* box = NewNoticeBox(parent, text);
  QPushButton* act = box->addButton(actionText, QMessageBox::AcceptRole);
  box->setDefaultButton(act);
  // The box also has the OK button from NewNoticeBox, so only a click on the added button may
  // start the action. The lambda holds its own copy of the action, since this function has long
  // returned by then.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [box, act, action](QAbstractButton* clicked) {
    if (clicked != act || !action) return;
    // The timer's context is the parent or the application, not the box: the box deletes itself on
    // closing, and a pending call bound to it would be dropped. If the parent is destroyed first,
    // the action does not run.
    QTimer::singleShot(0, box->parent() ? box->parent() : QCoreApplication::instance(), action);
  });
  box->show();
}

// The open dialog of one kind of file ('filter'), all files besides.
QString AskOpenPath(QWidget* parent, const char* title, const char* filter) {
  // Two semicolons separate the filters in Qt's filter string.
  return QFileDialog::getOpenFileName(parent, QString::fromLatin1(title), QString(),
                                      QString::fromLatin1(filter) + QStringLiteral(";;All Files (*)"));
}

// The save dialog of one kind of file; a name typed without an extension
// gets the kind's.
QString AskSavePath(QWidget* parent, const char* title, const QString& proposed, const char* filter,
                    const char* extension) {
  QString path =
      QFileDialog::getSaveFileName(parent, QString::fromLatin1(title), proposed, QString::fromLatin1(filter));
  // An empty path means the user cancelled and must stay empty. A typed "live" gets the extension,
  // but "live.2" already has the suffix "2" and is left as it is.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QString::fromLatin1(extension);
  return path;
}

QString AskOpenDialog(QWidget* parent) { return AskOpenPath(parent, "Open", kFileFilterName); }

QString AskSaveDialog(QWidget* parent, const QString& proposed) {
  return AskSavePath(parent, "Save As", proposed, kFileFilterName, kPatchbankExtension);
}

QString AskSetlistOpenDialog(QWidget* parent) {
  return AskOpenPath(parent, "Open Setlist", kSetlistFilterName);
}

QString AskSetlistSaveDialog(QWidget* parent, const QString& proposed) {
  return AskSavePath(parent, "Save Setlist As", proposed, kSetlistFilterName, kSetlistExtension);
}

CAppPrompts g_prompts = DefaultAppPrompts();

}  // namespace

// The order must match the members of CAppPrompts. Some entries share a signature, such as
// ShowMessageBox and ShowNoticeBox, so swapping them would still compile.
CAppPrompts DefaultAppPrompts() {
  return {ShowMessageBox,  AskSaveBox,     AskOpenDialog,        AskSaveDialog,       ShowNoticeBox,
          AskNumberingBox, OfferActionBox, AskSetlistOpenDialog, AskSetlistSaveDialog};
}

// Refers to the live table, so a reference kept by a caller also sees later changes by
// SetAppPrompts.
const CAppPrompts& AppPrompts() { return g_prompts; }

// True means the caller may go on: the user declined to save, or save() succeeded. Cancel and a
// failed save both return false, so unsaved work is kept.
bool AskToSave(QWidget* parent, const QString& question, const std::function<bool()>& save) {
  switch (g_prompts.askSave(parent, question)) {
    case SaveAnswer::kYes:
      return save();
    case SaveAnswer::kNo:
      return true;
    case SaveAnswer::kCancel:
      return false;
  }
  return false;
}

// An entry left empty goes back to the real dialog rather than keeping the one set before, so
// passing a table with only empty entries restores all the defaults.
void SetAppPrompts(const CAppPrompts& prompts) {
  const CAppPrompts real = DefaultAppPrompts();
  g_prompts.showMessage = prompts.showMessage ? prompts.showMessage : real.showMessage;
  g_prompts.askSave = prompts.askSave ? prompts.askSave : real.askSave;
  g_prompts.askOpenPath = prompts.askOpenPath ? prompts.askOpenPath : real.askOpenPath;
  g_prompts.askSavePath = prompts.askSavePath ? prompts.askSavePath : real.askSavePath;
  g_prompts.showNotice = prompts.showNotice ? prompts.showNotice : real.showNotice;
  g_prompts.askNumbering = prompts.askNumbering ? prompts.askNumbering : real.askNumbering;
  g_prompts.offerAction = prompts.offerAction ? prompts.offerAction : real.offerAction;
  g_prompts.askSetlistOpenPath =
      prompts.askSetlistOpenPath ? prompts.askSetlistOpenPath : real.askSetlistOpenPath;
  g_prompts.askSetlistSavePath =
      prompts.askSetlistSavePath ? prompts.askSetlistSavePath : real.askSetlistSavePath;
}
