// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_dlg.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "licence.h"
#include "toolbar_icons.h"

// Builds the About box as a column of icon and version, licence text, support group and OK button,
// and runs it modally. The constructor makes the widgets first, then arranges them in layouts, and
// fixes the size last. OK is wired to accept, which ends the exec call in RunAboutDialog.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("id%1").arg(AboutCtl::kBox));
  setWindowTitle(QStringLiteral("About - KORU"));
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* version =
      new QLabel(QStringLiteral("KORU - MIDI Master Keyboard Controller Version 2.01 / 32 Bit"), this);
  version->setObjectName(QStringLiteral("version"));
  auto* licence = new QLabel(QStringLiteral("Free software under the %1 (%2).\nThere is NO WARRANTY.")
                                 .arg(QLatin1String(kLicenceName), QLatin1String(kLicenceId)),
                             this);
  licence->setObjectName(QStringLiteral("licence"));

  auto* support = new QGroupBox(QStringLiteral("Support"), this);
  auto* supportLines = new QVBoxLayout(support);
  supportLines->addWidget(new QLabel(QStringLiteral("Questions, problems and ideas are welcome."), support));
  supportLines->addWidget(new QLabel(QStringLiteral("Press F1 in KORU for the help, which also tells\n"
                                                    "how to connect KORU with ALSA and with JACK."),
                                     support));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id%1").arg(AboutCtl::kOk));
  // Enter then presses OK, wherever the focus is in the box.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(8);
  top->addWidget(version, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  // Given the dialog as parent, this becomes its main layout; the rows made without a parent are
  // taken over by addLayout.
  auto* page = new QVBoxLayout(this);
  page->addLayout(top);
  page->addWidget(licence);
  page->addWidget(support);
  page->addLayout(buttons);
  // Must come after the layouts are filled, as the size hint is worked out from them.
  setFixedSize(sizeHint());
}

void RunAboutDialog(QWidget* parent) {
  CAboutDlg dialog(parent);
  dialog.exec();
}
