// SPDX-License-Identifier: GPL-3.0-or-later
#include "cc_router_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "config.h"
#include "control_learner.h"
#include "controller_names.h"
#include "dialog_layout.h"
#include "live_table_writer.h"

namespace {

// Control ids of router 1 and router 2.
struct RouterIds {
  // Builds two identical groups of controls, one for each entry of g_routes, and keeps record and
  // live table in step with them. The constructor fills the combos, shows the stored route and
  // only then connects the signals. From there a choice by hand and a learned controller take the
  // same path: the control changes, OnChange stores that one field in g_routes, and the whole
  // route goes to m_writer. Item indexes double as stored values, so the order of the items in a
  // combo is part of the data format.
  int inChannel, outChannel, port, controller, on, learn;
};
// Filled by position, and the members are all int: ids given in another order would still compile
// but land on the wrong controls.
constexpr std::array<RouterIds, 2> kRouterIds = {{
    {CcRouterCtl::kRouter1InChannel, CcRouterCtl::kRouter1OutChannel, CcRouterCtl::kRouter1Port,
     CcRouterCtl::kRouter1Controller, CcRouterCtl::kRouter1On, CcRouterCtl::kRouter1Learn},
    {CcRouterCtl::kRouter2InChannel, CcRouterCtl::kRouter2OutChannel, CcRouterCtl::kRouter2Port,
     CcRouterCtl::kRouter2Controller, CcRouterCtl::kRouter2On, CcRouterCtl::kRouter2Learn},
}};

// Item index = stored value; a value without an item (255 = not set) shows
// as no selection, and no selection is stored as 255.
int IndexOf(uint32_t value, const QComboBox* combo) {
  // The unsigned comparison catches everything past the last item: with the 128 controllers, 127
  // gives row 127 and 255 gives -1.
  return value < uint32_t(combo->count()) ? int(value) : -1;
}
uint8_t StoredByte(int index) { return index < 0 ? kNone : uint8_t(index); }

}  // namespace

CCcRouterDlg::CCcRouterDlg(CLiveTableWriter& writer, QWidget* parent) : QDialog(parent), m_writer(writer) {
  setWindowTitle(QStringLiteral("Global Controller Router"));

  QStringList controllers;
  for (int c = 0; c < 128; ++c) controllers.append(ControllerName(c));

  // Created before the loop, which asks it for a Learn button per router.
  m_learner = new CControlLearner(m_writer, this);
  auto* groups = new QHBoxLayout;
  for (int r = 0; r < 2; ++r) {
    const RouterIds& ids = kRouterIds[r];
    // Refers to the member array, not to a local, so the Learn callback below can keep this
    // reference after the constructor returns.
    RouterControls& controls = m_routers[r];
    auto* group = new QGroupBox(QStringLiteral("Controller Router %1").arg(r + 1), this);
    controls.inChannel = WithId(new QComboBox(group), ids.inChannel);
    controls.outChannel = WithId(new QComboBox(group), ids.outChannel);
    controls.port = WithId(new QComboBox(group), ids.port);
    controls.controller = WithId(new QComboBox(group), ids.controller);
    controls.on = WithId(new QCheckBox(QStringLiteral("On/Off"), group), ids.on);
    for (QComboBox* combo : {controls.inChannel, controls.outChannel, controls.port}) FillOneToSixteen(combo);
    controls.controller->addItems(controllers);
    controls.controller->setMaxVisibleItems(16);

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("In Ch."), group), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Out Ch."), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 2);
    grid->addWidget(controls.inChannel, 1, 0);
    grid->addWidget(controls.outChannel, 1, 1);
    grid->addWidget(controls.port, 1, 2);
    // Each combo commits its field as it changes, as a choice by hand does.
    auto* learn = m_learner->AddButton(ids.learn, CControlLearner::Kind::kController,
                                       [&controls](const CControlLearner::Heard& heard) {
                                         // Each call that changes an index emits
                                         // currentIndexChanged and so runs OnChange. When both
                                         // differ, the route is sent twice, first with the new
                                         // channel and the old controller; an index that stays the
                                         // same sends nothing.
                                         controls.inChannel->setCurrentIndex(heard.channel);
                                         controls.controller->setCurrentIndex(heard.number);
                                       });
    grid->addWidget(controls.controller, 2, 0, 1, 2);
    grid->addWidget(learn, 2, 2);
    grid->addWidget(controls.on, 3, 0, 1, 3, Qt::AlignLeft);
    groups->addWidget(group);

    // Show the record: each control its field, 255 as no selection.
    const ControllerRoute& route = g_routes[r];
    // The combos must have their items by now, because IndexOf checks against the item count. The
    // signals are connected further down, so showing a record writes nothing back, and a stored
    // value without an item stays in g_routes until the user picks another.
    controls.inChannel->setCurrentIndex(IndexOf(route.inChannel, controls.inChannel));
    controls.outChannel->setCurrentIndex(IndexOf(route.outChannel, controls.outChannel));
    controls.port->setCurrentIndex(IndexOf(route.outPort & 0xFF, controls.port));
    controls.controller->setCurrentIndex(IndexOf(route.controller, controls.controller));
    controls.on->setChecked(route.on != 0);

    const std::array<std::pair<QComboBox*, Field>, 4> combos = {{
        {controls.inChannel, Field::InChannel},
        {controls.outChannel, Field::OutChannel},
        {controls.port, Field::Port},
        {controls.controller, Field::Controller},
    }};
    // Router and field are captured by value, since the loop variables are gone when the signal
    // fires.
    for (const auto& [combo, field] : combos)
      connect(combo, &QComboBox::currentIndexChanged, this, [this, r, field = field] { OnChange(r, field); });
    // Unlike toggled, clicked is not emitted by setChecked, so only the user's action stores the
    // switch.
    connect(controls.on, &QCheckBox::clicked, this, [this, r] { OnChange(r, Field::On); });
  }

  auto* exit = WithId(new QPushButton(QStringLiteral("&Exit"), this), CcRouterCtl::kExit);
  exit->setDefault(true);
  // There is nothing to confirm or take back here, as each change was stored when it was made.
  connect(exit, &QPushButton::clicked, this, &CCcRouterDlg::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(exit, 0, Qt::AlignHCenter);
  SizeFromTemplate(this, 210, 110);
}

void CCcRouterDlg::OnChange(int r, Field field) {
  const RouterControls& controls = m_routers[r];
  ControllerRoute& route = g_routes[r];
  // Only the field that changed is read from its control; reading all of them would replace values
  // that have no item with kNone.
  switch (field) {
    case Field::InChannel:
      route.inChannel = StoredByte(controls.inChannel->currentIndex());
      break;
    case Field::OutChannel:
      route.outChannel = StoredByte(controls.outChannel->currentIndex());
      break;
    case Field::Port:
      route.outPort = StoredByte(controls.port->currentIndex());
      break;
    case Field::Controller:
      route.controller = StoredByte(controls.controller->currentIndex());
      break;
    case Field::On:
      route.on = controls.on->isChecked() ? 1 : 0;
      break;
  }
  // The writer is given routers counted from 1, while g_routes and m_routers count from 0.
  m_writer.SetControllerRouter(r + 1, route.on, route.controller, route.inChannel, route.outChannel,
                               route.outPort);
}
