// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_ports_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "app_prompts.h"
#include "device_watcher.h"
#include "dialog_layout.h"
#include "port_list_widget.h"
#include "port_manager.h"
#include "private_profile.h"

// Lets the port manager fill both lists and keeps the user's work in the widgets alone until
// accept() hands them back. Selected lines are the chosen ports, and the position of an output
// line gives its number, which is why moving lines matters. The signals are connected before
// filling, so the line states and m_lastSelected already follow the selections made by it.
CMidiPortsDlg::CMidiPortsDlg(CPortManager& ports, QWidget* parent, CDeviceWatcher* devices)
    : QDialog(parent), m_ports(ports) {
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
  setTabOrder(moveToTop, m_outList);
  setTabOrder(m_outList, cancel);
  setTabOrder(cancel, ok);

  connect(moveToTop, &QPushButton::clicked, this, &CMidiPortsDlg::OnMoveToTop);
  connect(ok, &QPushButton::clicked, this, &CMidiPortsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMidiPortsDlg::reject);
  if (devices) connect(devices, &CDeviceWatcher::DevicesChanged, this, &CMidiPortsDlg::OnDevicesChanged);
  for (QListWidget* list : {m_inList, m_outList})
    connect(list, &QListWidget::itemSelectionChanged, list,
            [list] { CListWidgetPortList::ShowLineStates(list); });
  connect(m_outList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            // A change that merely deselects lines has an empty selected part and leaves the last
            // choice recorded.
            if (!selected.indexes().isEmpty()) m_lastSelected = selected.indexes().last();
          });

  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  {
    // The keys of the unsaved ports, in one rewrite of the profile.
    const CPrivateProfile::CBatch batch(m_ports.Profile());
    m_ports.FillInPortList(inPorts);
    m_ports.FillOutPortList(outPorts);
  }
  // Takes the current line away without touching the selection, which NoUpdate leaves as it was
  // filled.
  for (QListWidget* list : {m_inList, m_outList}) list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  // Forgets lines selected by the filling. With no current line either, LineToMove gives -1 until
  // the user picks something.
  m_lastSelected = QPersistentModelIndex();
  SizeFromTemplate(this, 232, 167);
}

// The current line wins if it is selected, then the line selected last if it still is. Otherwise
// the current line counts although it is not selected; -1 means that there is none.
int CMidiPortsDlg::LineToMove() const {
  const int current = m_outList->currentRow();
  if (current >= 0 && m_outList->item(current)->isSelected()) return current;
  if (m_lastSelected.isValid() && m_outList->item(m_lastSelected.row())->isSelected())
    return m_lastSelected.row();
  return current;
}

void CMidiPortsDlg::OnMoveToTop() {
  const int line = LineToMove();
  if (line < 0) return;
  // The item itself moves, with its device name and its absent mark.
  const bool selected = m_outList->item(line)->isSelected();
  // takeItem hands ownership to this function, and insertItem gives it back to the list.
  QListWidgetItem* item = m_outList->takeItem(line);
  m_outList->insertItem(0, item);
  item->setSelected(selected);
  // The focus goes with the moved port, so pressing again changes nothing.
  m_outList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  CListWidgetPortList::ShowLineStates(m_outList);
}

QString CMidiPortsDlg::MoveUpQuestion() const {
  const CListWidgetPortList lines(m_outList);
  int gap = -1;
  for (int i = 0; i < lines.Count(); ++i) {
    if (!lines.IsSelected(i)) {
      // Just the first gap is kept, as the lowest free number.
      if (gap < 0) gap = i;
    } else if (gap >= 0) {
      return QString::fromUtf8(kMoveUpQuestion)
          .arg(gap + 1)
          .arg(QString::fromStdString(lines.Text(i)))
          .arg(i + 1);
    }
  }
  return QString();
}

// The selected lines in their order, then the other devices in theirs; the
// empty lines that only kept numbers free go.
void CMidiPortsDlg::MoveSelectedUp() {
  // Empties the list from the top and builds it again. A (selected), an empty line, B and C
  // (selected) become A, C, B.
  CListWidgetPortList lines(m_outList);
  std::vector<QListWidgetItem*> selected, others;
  while (m_outList->count() > 0) {
    // Both states are read by line number, so they must be taken before takeItem brings the next
    // line to 0.
    const bool chosen = lines.IsSelected(0);
    const bool empty = lines.Text(0).empty();
    // The unique_ptr deletes the item of an empty line; release() lets the others live on in the
    // vectors until addItem gives them to the list.
    std::unique_ptr<QListWidgetItem> item(m_outList->takeItem(0));
    if (!empty) (chosen ? selected : others).push_back(item.release());
  }
  for (auto* group : {&selected, &others})
    for (QListWidgetItem* item : *group) m_outList->addItem(item);
  // Possible only now, since an item outside a list cannot hold a selection.
  for (QListWidgetItem* item : selected) item->setSelected(true);
  CListWidgetPortList::ShowLineStates(m_outList);
}

void CMidiPortsDlg::OnDevicesChanged() {
  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  m_ports.UpdateInPortList(inPorts);
  m_ports.UpdateOutPortList(outPorts);
}

// Settles the numbering first, while the dialog can still stay open, then closes it and applies
// the lists. Any answer but kNone goes on; one other than kMoveUp keeps the lines where they are.
void CMidiPortsDlg::accept() {
  if (const QString question = MoveUpQuestion(); !question.isEmpty()) {
    const NumberingAnswer answer = AppPrompts().askNumbering(this, question);
    // Closed without an answer (or the dialog went meanwhile): nothing.
    if (answer == NumberingAnswer::kNone || !isVisible()) return;
    if (answer == NumberingAnswer::kMoveUp) MoveSelectedUp();
  }
  // Closing hides the dialog and sets its result, but the list widgets still exist, so they can be
  // read below.
  QDialog::accept();
  // Every port's key, in one rewrite of the profile.
  const CPrivateProfile::CBatch batch(m_ports.Profile());
  CListWidgetPortList inPorts(m_inList);
  CListWidgetPortList outPorts(m_outList);
  m_ports.ApplyInPortList(inPorts);
  m_ports.ApplyOutPortList(outPorts);
}
