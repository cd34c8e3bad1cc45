// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include "command_table.h"

namespace {

// The mnemonics of the menu titles.
QString MenuMnemonics() {
  QString keys;
  for (const MenuDef& menu : MenuBarDefinition()) {
    const QChar key = CFormMnemonics::MnemonicOf(QString::fromLatin1(menu.title));
    if (!key.isNull()) keys += key;
  }
  return keys;
}

}  // namespace

// Takes the character after the first '&', in lower case so that it compares with menu keys and
// typed letters: "S&witch" has '&' at 1 and gives 'w'. An '&' at the very end gives a null char.
QChar CFormMnemonics::MnemonicOf(const QString& text) {
  const qsizetype amp = text.indexOf(QLatin1Char('&'));
  return amp >= 0 && amp + 1 < text.size() ? text[amp + 1].toLower() : QChar();
}

// The entries are gathered once, so a control added or a text changed later is not seen, and the
// raw pointers need the controls to outlive this object's use of them.
CFormMnemonics::CFormMnemonics(QWidget* form) : QObject(form), m_form(form) {
  const QString menuKeys = MenuMnemonics();
  const auto add = [&](const QString& text, QWidget* control) {
    const QChar key = MnemonicOf(text);
    // A label without a buddy has nothing to lead to; a letter no menu uses is left to Qt.
    if (!key.isNull() && control && menuKeys.contains(key)) m_entries.push_back({key, control});
  };
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) add(button->text(), button);
  for (QLabel* label : form->findChildren<QLabel*>()) add(label->text(), label->buddy());
  for (QGroupBox* group : form->findChildren<QGroupBox*>()) add(group->title(), group);
  QApplication::instance()->installEventFilter(this);
}

// The cast is unchecked, so call this only for key events.
QWidget* CFormMnemonics::TargetFor(const QEvent* event) const {
  const auto* key = static_cast<const QKeyEvent*>(event);
  const int code = key->key();
  // Alt must be the sole modifier. Qt's codes in this range equal ASCII, so Key_W (0x57) becomes
  // 'w' below.
  if (key->modifiers() != Qt::AltModifier || code < 0x20 || code > 0x7E) return nullptr;
  if (!m_form->isVisible() || !m_form->isActiveWindow()) return nullptr;
  const QChar letter = QChar(code).toLower();
  // The first usable match wins: buttons, then labels, then groups.
  for (const Entry& entry : m_entries) {
    if (entry.key == letter && entry.control->isVisible() && entry.control->isEnabled()) return entry.control;
  }
  return nullptr;
}

bool CFormMnemonics::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && TargetFor(event)) {
    event->accept();  // the key goes on as a key press, not to the menu bar
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    if (QWidget* control = TargetFor(event)) {
      // click() does not move the focus by itself.
      control->setFocus(Qt::ShortcutFocusReason);
      if (auto* button = qobject_cast<QAbstractButton*>(control)) button->click();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
