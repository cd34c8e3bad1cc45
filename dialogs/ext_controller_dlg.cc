// SPDX-License-Identifier: GPL-3.0-or-later
#include "ext_controller_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "control_learner.h"
#include "controller_names.h"
#include "dialog_layout.h"
#include "engine_settings.h"
#include "private_profile.h"

// Reads the three controllers from the settings once and shows them as list indexes. From then on
// both the user and "Learn" change just the combos; accept() turns their indexes back into
// controllers and stores them.
CExtControllerDlg::CExtControllerDlg(CEngineSettings& settings, CLiveTableWriter& learning, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setWindowTitle(QStringLiteral("External Controller "));

  m_panic = WithId(new QComboBox(this), ExtControllerCtl::kPanic);
  m_decrement = WithId(new QComboBox(this), ExtControllerCtl::kDecrement);
  m_increment = WithId(new QComboBox(this), ExtControllerCtl::kIncrement);
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), ExtControllerCtl::kOk);
  ok->setDefault(true);

  struct Row {
    const char* label;
    QComboBox* combo;
    uint8_t controller;
    int learnId;
  };
  const Row rows[] = {
      {"Panic ", m_panic, m_settings.PanicController(), ExtControllerCtl::kPanicLearn},
      {"Decrement", m_decrement, m_settings.DecrementController(), ExtControllerCtl::kDecrementLearn},
      {"Increment ", m_increment, m_settings.IncrementController(), ExtControllerCtl::kIncrementLearn},
  };
  m_learner = new CControlLearner(learning, this);
  auto* grid = new QGridLayout(this);
  const QStringList items = ControllerListItems();
  // Counts grid rows, two for each entry: the label at 0, 2 and 4, its combo and "Learn" button at
  // 1, 3 and 5.
  int row = 0;
  for (const Row& r : rows) {
    auto* label = new QLabel(QString::fromLatin1(r.label), this);
    label->setBuddy(r.combo);
    r.combo->addItems(items);
    r.combo->setMaxVisibleItems(16);
    r.combo->setCurrentIndex(IndexFromController(r.controller));
    grid->addWidget(label, row++, 0);
    // The lambda needs its own copy of the pointer: r refers into rows, which is gone when the
    // constructor returns, while the button lives on.
    QComboBox* combo = r.combo;
    auto* learn = m_learner->AddButton(r.learnId, CControlLearner::Kind::kController,
                                       [combo](const CControlLearner::Heard& heard) {
                                         combo->setCurrentIndex(IndexFromController(uint8_t(heard.number)));
                                       });
    grid->addWidget(r.combo, row, 0);
    grid->addWidget(learn, row++, 1);
  }
  grid->addWidget(ok, 0, 2, 2, 1, Qt::AlignTop);
  grid->setColumnStretch(0, 1);
  // row is 6 by now, the line below the last combo, which takes up spare height.
  grid->setRowStretch(row, 1);

  connect(ok, &QPushButton::clicked, this, &CExtControllerDlg::accept);
  SizeFromTemplate(this, 148, 99);
}

void CExtControllerDlg::accept() {
  // Lives to the end of the function, so the keys of all three setters go into one rewrite of the
  // profile.
  const CPrivateProfile::CBatch batch(m_settings.Profile());
  m_settings.SetPanicController(ControllerFromIndex(m_panic->currentIndex()));
  m_settings.SetDecrementController(ControllerFromIndex(m_decrement->currentIndex()));
  m_settings.SetIncrementController(ControllerFromIndex(m_increment->currentIndex()));
  QDialog::accept();
}
