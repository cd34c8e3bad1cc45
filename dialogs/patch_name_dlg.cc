// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_name_dlg.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "dialog_feedback.h"
#include "dialog_layout.h"

namespace {

// The record stores one byte per character: refuse what Latin-1 cannot hold.
class CLatin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  // Returning Invalid makes QLineEdit refuse the typed or pasted change as a whole and keep the
  // text it had. Code 0 is refused too, though it would fit in a byte; U+00E9 passes, U+2013 does
  // not. An empty text is acceptable.
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (c.unicode() > 0xFF || c.unicode() == 0) return Invalid;
    return Acceptable;
  }
};

}  // namespace

// A null pName is allowed: the field then starts empty and accept() has nowhere to copy to.
CPatchNameDlg::CPatchNameDlg(QString* pName, QWidget* parent)
    : QDialog(parent), m_name(pName ? *pName : QString()), m_pName(pName) {
  setWindowTitle(QStringLiteral("Edit  Patchname"));

  m_edit = WithId(new QLineEdit(this), PatchNameCtl::kNameEdit);
  m_edit->setValidator(new CLatin1Validator(m_edit));
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), PatchNameCtl::kOk);
  auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), PatchNameCtl::kCancel);
  ok->setDefault(true);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_edit, 1, Qt::AlignTop);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &CPatchNameDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CPatchNameDlg::reject);

  m_edit->setText(m_name);
  m_edit->selectAll();
  SizeFromTemplate(this, 186, 47);
}

// The field itself has no length limit, so the length is checked here: 30 characters pass, 31
// bring the message and keep the dialog open with the caller's string untouched.
void CPatchNameDlg::accept() {
  m_name = m_edit->text();
  if (m_name.size() > kMaxName) {
    ShowDialogMessage(this, MessageTooManyCharacters(kMaxName));
    m_edit->setFocus();
    m_edit->selectAll();
    return;
  }
  // Copied before closing, so the new name is in place when the dialog reports acceptance.
  if (m_pName) *m_pName = m_name;
  QDialog::accept();
}
