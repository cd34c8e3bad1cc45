// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app_prompts.h"
#include "screen_fit.h"

#ifndef KORU_BIN_TO_DOC
// Relative to the program's folder; a build with another layout defines its own value.
#define KORU_BIN_TO_DOC "../share/doc/koru"
#endif

// Finds the help page near the program and shows it in a window of its own with history, search
// and a way out to the desktop's browser. OpenHelp looks for a help window among the parent's
// direct children and makes one only when there is none, so a parent keeps a single window with
// its page and history. Without a parent there is nowhere to look, and each call makes a new one.
// The window remembers the path it was made with, and OpenInBrowser derives from it a file that a
// browser recognises.
QString HelpFilePathIn(const QString& programFolder) {
  const QDir folder(programFolder);
  // The first file found wins: the two names beside the program come before the documentation
  // folder. For a program in /usr/bin the last try, with the default above, is
  // /usr/bin/../share/doc/koru/koru.html.
  for (const char* name : {"koru.html", "KORU.HLP", KORU_BIN_TO_DOC "/koru.html"}) {
    const QFileInfo file(folder.filePath(QString::fromLatin1(name)));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

QString HelpFilePath() { return HelpFilePathIn(QCoreApplication::applicationDirPath()); }

namespace {

// The installed help is called KORU.HLP; a desktop viewer knows a page by its
// extension, so such a file is shown from a copy named .html.
QString ViewableHelpPath(const QString& path) {
  // The comparison heeds case, so a name ending in .HTML is copied too.
  if (path.isEmpty() || path.endsWith(QLatin1String(".html"))) return path;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // An empty result tells OpenInBrowser that there is nothing to show.
  if (!QDir().mkpath(folder)) return {};
  const QString copy = QDir(folder).filePath(QStringLiteral("koru-help.html"));
  // QFile::copy does not overwrite, so an earlier copy has to go first; this also keeps the copy
  // in step with the installed help.
  QFile::remove(copy);
  return QFile::copy(path, copy) ? copy : QString();
}

// The page's colours, from the window's palette: the page names none, so it
// follows a light or a dark desktop.
QString PageStyle(const QPalette& palette) {
  // One arg call fills in all four colours, and %2 is replaced in both places where it stands.
  return QStringLiteral(
             "th, code, kbd, .tip { background: %1; }"
             "th, td, kbd { border-color: %2; }"
             "h1, h2 { border-color: %2; }"
             ".tip { border-left-color: %3; }"
             "a { color: %4; }")
      .arg(palette.color(QPalette::AlternateBase).name(), palette.color(QPalette::Mid).name(),
           palette.color(QPalette::Highlight).name(), palette.color(QPalette::Link).name());
}

QAction* AddAction(QToolBar* bar, const QString& text, const QString& name, const QList<QKeySequence>& keys) {
  QAction* action = bar->addAction(text);
  action->setObjectName(name);
  action->setShortcuts(keys);
  // Works wherever the focus is within the help window, the find field included.
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

}  // namespace

CHelpWindow::CHelpWindow(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window), m_path(path) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("KORU Help"));
  // Closing only hides the window, so OpenHelp can find it again with its history.
  setAttribute(Qt::WA_DeleteOnClose, false);

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName(QStringLiteral("helpPage"));
  m_browser->setOpenExternalLinks(true);  // web and mail links: the desktop's
  // Has to come before setSource: a default style sheet affects only what is loaded after it.
  m_browser->document()->setDefaultStyleSheet(PageStyle(palette()));
  // The type is given because the extension of KORU.HLP would not tell the browser that it holds
  // HTML.
  m_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("helpTools"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* back = AddAction(bar, QStringLiteral("< &Back"), QStringLiteral("helpBack"), {QKeySequence::Back});
  QAction* forward =
      AddAction(bar, QStringLiteral("&Forward >"), QStringLiteral("helpForward"), {QKeySequence::Forward});
  QAction* contents = AddAction(bar, QStringLiteral("&Contents"), QStringLiteral("helpContents"),
                                {QKeySequence(Qt::ALT | Qt::Key_Home)});
  // There is no history yet; the browser's signals, connected below, enable the two later.
  back->setEnabled(false);
  forward->setEnabled(false);
  bar->addSeparator();
  auto* findLabel = new QLabel(QStringLiteral("F&ind:"), bar);
  m_findField = new QLineEdit(bar);
  m_findField->setObjectName(QStringLiteral("helpFind"));
  m_findField->setClearButtonEnabled(true);
  // Room for about 24 letters in the current font, so the field grows with the font size.
  m_findField->setMaximumWidth(m_findField->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
  findLabel->setBuddy(m_findField);
  bar->addWidget(findLabel);
  bar->addWidget(m_findField);
  QAction* previous = AddAction(bar, QStringLiteral("&Previous"), QStringLiteral("helpFindPrevious"),
                                {QKeySequence::FindPrevious});
  QAction* next =
      AddAction(bar, QStringLiteral("&Next"), QStringLiteral("helpFindNext"), {QKeySequence::FindNext});
  m_findResult = new QLabel(bar);
  m_findResult->setObjectName(QStringLiteral("helpFindResult"));
  bar->addWidget(m_findResult);
  bar->addSeparator();
  QAction* browser =
      AddAction(bar, QStringLiteral("Open in b&rowser"), QStringLiteral("helpOpenInBrowser"), {});
  // Has no button; added to the window itself so that its shortcut works.
  auto* find = new QAction(this);
  find->setShortcuts(QKeySequence::Find);
  addAction(find);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(m_browser, 1);

  connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
  connect(contents, &QAction::triggered, m_browser, &QTextBrowser::home);
  connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  connect(m_findField, &QLineEdit::returnPressed, this, [this] { Find(); });
  connect(m_findField, &QLineEdit::textEdited, m_findResult, &QLabel::clear);
  // A lambda, because triggered passes its checked state, which a direct connection would hand to
  // Find as 'backward'.
  connect(next, &QAction::triggered, this, [this] { Find(); });
  connect(previous, &QAction::triggered, this, [this] { Find(true); });
  connect(find, &QAction::triggered, this, [this] {
    m_findField->setFocus();
    m_findField->selectAll();
  });
  connect(browser, &QAction::triggered, this, &CHelpWindow::OpenInBrowser);

  FitWindowToScreen(*this, QSize(720, 600));
}

// A new desktop theme recolours the page as well as the window.
void CHelpWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The null test covers a palette change that arrives before the constructor has made the
  // browser.
  if (event->type() != QEvent::PaletteChange || !m_browser) return;
  m_browser->document()->setDefaultStyleSheet(PageStyle(palette()));
  // The page already shown keeps its old colours until it is loaded again.
  m_browser->reload();
}

bool CHelpWindow::Find(bool backward) {
  const QString text = m_findField->text();
  // Nothing to look for: the cursor and the result text stay as they are.
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  // Starts at the text cursor and selects the match, so the next call goes on from there.
  bool found = m_browser->find(text, flags);
  if (!found) {
    // Round the end of the page, as a browser's find does.
    QTextCursor cursor = m_browser->textCursor();
    // With the cursor below the only match, a forward search fails, jumps to the start and finds
    // it on the second try. A text that is nowhere on the page leaves the cursor at that end.
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(cursor);
    found = m_browser->find(text, flags);
  }
  m_findResult->setText(found ? QString() : QStringLiteral("  Not found"));
  return found;
}

void CHelpWindow::OpenInBrowser() {
  const QString path = ViewableHelpPath(m_path);
  QUrl url = QUrl::fromLocalFile(path);
  // Carries over the section of the page's address, so that the browser opens at the same heading.
  url.setFragment(m_browser->source().fragment());
  // The path is tested first, so no empty address is handed to the desktop.
  if (path.isEmpty() || !QDesktopServices::openUrl(url)) {
    AppPrompts().showMessage(this, QStringLiteral("There is no web browser to open the KORU help in."));
  }
}

CHelpWindow* OpenHelp(QWidget* parent) {
  CHelpWindow* window =
      parent ? parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!window) {
    // Looked up only when a window has to be made; callers must expect null when there is no help
    // file.
    const QString path = HelpFilePath();
    if (path.isEmpty()) {
      AppPrompts().showMessage(parent, QStringLiteral("Unable to open the KORU help."));
      return nullptr;
    }
    window = new CHelpWindow(path, parent);
  }
  // Needed for an existing window too, as closing it has hidden it.
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
