/*
 * Shows the input and output ports in two multi-selection lists and lets the user reorder the
 * outputs. The constructor, OnDevicesChanged and accept wrap the widgets in short-lived
 * CListWidgetPortList objects, through which the engine fills, updates and applies them. The
 * widgets themselves hold the pending choice until OK.
 */
#include "midi_ports_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "device_watcher.h"
#include "dialog_layout.h"
#include "midi_engine.h"
#include "port_list_widget.h"

CMidiPortsDlg::CMidiPortsDlg(CMidiEngine& engine, QWidget* parent, CDeviceWatcher* devices)
    : QDialog(parent), m_engine(engine) {
  setWindowTitle(QStringLiteral("Midi Ports"));

  m_inList = WithId(new QListWidget(this), MidiPortsCtl::kInList);
  m_outList = WithId(new QListWidget(this), MidiPortsCtl::kOutList);
  for (QListWidget* list : {m_inList, m_outList}) list->setSelectionMode(QAbstractItemView::MultiSelection);
  auto* inLabel = new QLabel(QStringLiteral("&Input Ports:"), this);
  auto* outLabel = new QLabel(QStringLiteral("&Output Ports :"), this);
  inLabel->setBuddy(m_inList);
  outLabel->setBuddy(m_outList);
  auto* moveToTop =
      WithId(new QPushButton(QStringLiteral("&Move selected port to top"), this), MidiPortsCtl::kMoveToTop);
  auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), MidiPortsCtl::kCancel);
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), MidiPortsCtl::kOk);
  ok->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(inLabel, 0, 0);
  grid->addWidget(m_inList, 1, 0);
  grid->addWidget(moveToTop, 2, 0, Qt::AlignRight);
  grid->addWidget(outLabel, 3, 0);
  grid->addWidget(m_outList, 4, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1, 4, 1);
  grid->setColumnStretch(0, 1);

  // Tab order as the dialog reads: inputs, the button, outputs, then OK/Cancel.
  setTabOrder(m_inList, moveToTop);
  // Left alone, focus would follow the order of creation, in which the output list comes before
  // this button.
  setTabOrder(moveToTop, m_outList);
  setTabOrder(m_outList, cancel);
  setTabOrder(cancel, ok);

  connect(moveToTop, &QPushButton::clicked, this, &CMidiPortsDlg::OnMoveToTop);
  connect(ok, &QPushButton::clicked, this, &CMidiPortsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMidiPortsDlg::reject);
  if (devices) connect(devices, &CDeviceWatcher::DevicesChanged, this, &CMidiPortsDlg::OnDevicesChanged);

  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  m_engine.FillInPortList(inPorts);
  m_engine.FillOutPortList(outPorts);
  // No row starts as current, so OnMoveToTop does nothing until an output row becomes current;
  // NoUpdate leaves the selection as it was filled in.
  for (QListWidget* list : {m_inList, m_outList}) list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  SizeFromTemplate(this, 232, 167);
}

void CMidiPortsDlg::OnMoveToTop() {
  // The current row counts here, not the selection, since several ports can be selected at once.
  // With A, B, C and C current the result is C, A, B.
  const int focused = m_outList->currentRow();
  if (focused < 0) return;
  // The item itself moves, with its device name and its absent mark.
  const bool selected = m_outList->item(focused)->isSelected();
  // takeItem hands the item to this code and drops its selection, which is why that state was read
  // first; insertItem gives the item back to the list.
  QListWidgetItem* item = m_outList->takeItem(focused);
  m_outList->insertItem(0, item);
  item->setSelected(selected);
  // The focus goes with the moved port, so pressing again changes nothing.
  m_outList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void CMidiPortsDlg::OnDevicesChanged() {
  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  m_engine.UpdateInPortList(inPorts);
  m_engine.UpdateOutPortList(outPorts);
}

void CMidiPortsDlg::accept() {
  // Closing comes first, but when the dialog runs through exec, that call returns only after this
  // function has ended, so both lists are applied before its caller goes on.
  QDialog::accept();
  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  m_engine.ApplyInPortList(inPorts);
  m_engine.ApplyOutPortList(outPorts);
}
