// Building the filter editor's controls and laying them out: the patch group
// along the top, the filter buttons along the left, the lists of the filter
// in two columns, the controller groups stacked at the right.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "edit_filter.h"

namespace {

// Gives control 218 the name "id218". Control and ConnectControls find widgets by this name, so
// each id may be given to one widget only.
QString IdName(int id) { return QStringLiteral("id%1").arg(id); }

// How wide a list is kept, in characters, so the layout does not jump when
// the voice names change.
int ListWidthChars(ListKind kind) {
  switch (kind) {
    case ListKind::Controller:
      return 19;
    case ListKind::Voice:
      return 22;
    case ListKind::VelocityAdd:
      return 4;
    default:
      return 3;
  }
}

QComboBox* MakeList(QWidget* parent, int id, ListKind kind) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(IdName(id));
  combo->setEditable(false);
  // With this policy the width follows the minimum contents length set next and not the longest
  // item, so new items do not move the layout.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(ListWidthChars(kind));
  combo->setMaxVisibleItems(24);
  combo->addItems(ListItems(kind));
  // Adding items to an empty list selects the first one. Clearing that leaves the list blank until
  // a value is shown.
  combo->setCurrentIndex(-1);
  return combo;
}

// A mnemonic whose character is also an accelerator of the menus ("-" and
// "+" go to the playlist steps) is drawn underlined but takes no key, since
// the accelerators have the first say.
QString InertMnemonic(const QString& text) {
  const qsizetype amp = text.indexOf(QLatin1Char('&'));
  // Without a mnemonic, or with the ampersand as last character, there is nothing to underline.
  if (amp < 0 || amp + 1 >= text.size()) return text.toHtmlEscaped();
  // The result is shown as rich text, so each piece is escaped on its own and only the underline
  // acts as formatting. "&- Low" becomes an underlined minus followed by " Low".
  return text.left(amp).toHtmlEscaped() + QStringLiteral("<u>") + text.mid(amp + 1, 1).toHtmlEscaped() +
         QStringLiteral("</u>") + text.mid(amp + 2).toHtmlEscaped();
}

bool TakesNoKey(const QString& text) {
  return text.startsWith(QLatin1String("&-")) || text.startsWith(QLatin1String("&+"));
}

}  // namespace

// The search goes through all levels of children, so it also finds controls that BuildForm has
// moved into group boxes. It returns null for an id that no widget carries.
QWidget* CEditFilter::Control(int id) const { return findChild<QWidget*>(IdName(id)); }

// Creates the controls first, then the labels that refer to them, then the layouts, and last the
// tab order. Widgets get the editor or one of its groups as parent, and Qt deletes them with it.
// It has to run once, before ConnectControls and EnableFilterControls, which use the pointers
// stored here.
void CEditFilter::BuildForm() {
  // Field controls, from the table.
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    const FieldControl& control = rows[row];
    if (control.kind == ControlKind::Check) {
      auto* check = new QCheckBox(QString::fromLatin1(control.label), this);
      check->setObjectName(IdName(control.id));
      m_fieldControls[row] = check;
    } else {
      m_fieldControls[row] = MakeList(this, control.id, control.list);
    }
  }
  m_voiceList = MakeList(this, Ctl::kVoice, ListKind::Voice);
  m_patchList = MakeList(this, Ctl::kPatchList, ListKind::Voice);
  // Widens the patch list from the 22 characters that MakeList gives to lists of the Voice kind.
  m_patchList->setMinimumContentsLength(30);
  // The note fields cannot be typed in: a focused field takes its note from a played key, see
  // OnLearnNote. They still need focus by click and Tab, because the event filter learns from the
  // focus events which of them is meant.
  for (QLineEdit** note : {&m_lowNote, &m_highNote}) {
    *note = new QLineEdit(this);
    (*note)->setReadOnly(true);
    (*note)->setMaxLength(5);
    (*note)->setFocusPolicy(Qt::StrongFocus);
    (*note)->installEventFilter(this);
  }
  m_lowNote->setObjectName(IdName(Ctl::kLowNote));
  m_highNote->setObjectName(IdName(Ctl::kHighNote));

  // Labels and groups of the filter area.
  const auto labels = FilterAreaLabels();
  for (int i = 0; i < kFilterAreaLabelCount; ++i) {
    const AreaLabel& area = labels[i];
    const QString text = QString::fromLatin1(area.text);
    QWidget* widget = nullptr;
    if (area.group) {
      widget = new QGroupBox(text, this);
    } else {
      auto* label = new QLabel(this);
      // A label with a buddy would claim its mnemonic as a shortcut. Without a buddy QLabel shows
      // the ampersand itself, so these labels get rich text with an underline instead.
      if (TakesNoKey(text)) {
        label->setTextFormat(Qt::RichText);
        label->setText(InertMnemonic(text));
      } else {
        label->setText(text);
        // The buddy is looked up by object name, so the field controls, the lists and the note
        // fields must exist and be named before this loop.
        label->setBuddy(Control(area.buddy));
      }
      widget = label;
    }
    widget->setObjectName(IdName(area.id));
    m_filterAreaLabels[i] = widget;
  }

  // There is no check for -1 here, so only ids from the FieldControls table may be passed.
  auto field = [this](int id) { return m_fieldControls[FieldRow(id)]; };
  // Subtracts the first id instead of searching, so the label table has to run in id order without
  // gaps, starting at kFirstAreaLabel.
  auto areaLabel = [this](int id) { return m_filterAreaLabels[id - Ctl::kFirstAreaLabel]; };
  // The cast is not checked: use it only for ids that were created as group boxes above.
  auto areaGroup = [&](int id) { return static_cast<QGroupBox*>(areaLabel(id)); };

  // Patch group along the top.
  auto* patchGroup = new QGroupBox(QStringLiteral("&Patch"), this);
  patchGroup->setObjectName(QStringLiteral("patchGroup"));
  auto* patchName = new QPushButton(QStringLiteral("Patch Name"), this);
  patchName->setObjectName(IdName(Ctl::kPatchName));
  auto* effectPG = new QPushButton(QStringLiteral("Effect P&G"), this);
  effectPG->setObjectName(IdName(Ctl::kEffectPG));
  auto* transposeLabel = new QLabel(QStringLiteral("&Transpose"), this);
  transposeLabel->setObjectName(QStringLiteral("transposeLabel"));
  transposeLabel->setBuddy(field(Ctl::kTranspose));
  auto* patchRow = new QHBoxLayout(patchGroup);
  patchRow->addWidget(m_patchList, 1);
  patchRow->addWidget(patchName);
  patchRow->addSpacing(16);
  patchRow->addWidget(transposeLabel);
  patchRow->addWidget(field(Ctl::kTranspose));
  patchRow->addSpacing(16);
  patchRow->addWidget(effectPG);

  // Filter buttons along the left edge.
  auto* filterGroup = new QGroupBox(QStringLiteral("Fi&lter"), this);
  filterGroup->setObjectName(QStringLiteral("filterGroup"));
  auto* filterColumn = new QVBoxLayout(filterGroup);
  filterColumn->setSpacing(2);
  for (int n = 0; n < 16; ++n) {
    auto* button = new QRadioButton(n == 0 ? QStringLiteral("1 ") : QString::number(n + 1), filterGroup);
    button->setObjectName(IdName(Ctl::kFirstFilterButton + n));
    // Radio buttons with the same parent normally uncheck each other. With that turned off, code
    // has to set the checked state of all 16 when the filter changes.
    button->setAutoExclusive(false);
    m_filterButtons[n] = button;
    filterColumn->addWidget(button);
  }
  filterColumn->addStretch(1);

  // First column: the nine lists and note fields from In channel to Velo. max.
  auto* columnA = new QGridLayout;
  columnA->setVerticalSpacing(6);
  // Each pair is a label id and the widget to its right, and the order is the order on screen. The
  // first row puts label 294 beside control 218.
  const std::array<std::pair<int, QWidget*>, 9> columnARows{{
      {294, field(218)},
      {295, field(219)},
      {296, field(220)},
      {297, m_lowNote},
      {298, m_highNote},
      {299, field(225)},
      {300, field(222)},
      {301, field(223)},
      {302, field(224)},
  }};
  for (int row = 0; row < int(columnARows.size()); ++row) {
    columnA->addWidget(areaLabel(columnARows[row].first), row, 0);
    columnA->addWidget(columnARows[row].second, row, 1);
  }
  // The nine pairs use rows 0 to 8. The empty row 9 takes the spare height, so the pairs stay
  // together at the top.
  columnA->setRowStretch(int(columnARows.size()), 1);

  // Second column: volume, panorama and the three pass switches.
  auto* columnB = new QGridLayout;
  columnB->setVerticalSpacing(6);
  columnB->addWidget(areaLabel(303), 0, 0);
  columnB->addWidget(field(226), 0, 1);
  columnB->addWidget(areaLabel(304), 1, 0);
  columnB->addWidget(field(227), 1, 1);
  // Row 2 stays empty and serves as a gap between the lists and the switches.
  columnB->setRowMinimumHeight(2, 8);
  columnB->addWidget(field(239), 3, 0, 1, 2);
  columnB->addWidget(field(240), 4, 0, 1, 2);
  columnB->addWidget(field(241), 5, 0, 1, 2);
  columnB->setRowStretch(6, 1);

  // The three fixed controllers, stacked at the right.
  auto* stacked = new QVBoxLayout;
  // Each entry holds the ids of a group box, its check box and its list.
  const std::array<std::array<int, 3>, 3> fixedGroups{{{305, 245, 231}, {306, 246, 237}, {307, 247, 238}}};
  for (const auto& [groupId, checkId, listId] : fixedGroups) {
    QGroupBox* group = areaGroup(groupId);
    auto* row = new QHBoxLayout(group);
    row->addWidget(field(checkId));
    row->addWidget(field(listId), 1);
    // As children of the group, the check box and the list are also disabled while the group is.
    field(checkId)->setParent(group);
    field(listId)->setParent(group);
    stacked->addWidget(group);
  }
  stacked->addStretch(1);

  // Controller 1 - 3: In lists left, Out lists right.
  QGroupBox* pairs = areaGroup(308);
  auto* pairGrid = new QGridLayout(pairs);
  // Each entry is In label, In list, Out label, Out list. They go to grid columns 0, 1, 3 and 4,
  // with column 2 as the gap.
  const std::array<std::array<int, 4>, 3> pairRows{{{309, 229, 312, 230}, {310, 232, 313, 233}, {311, 234, 314, 235}}};
  for (int row = 0; row < 3; ++row) {
    const auto& [inLabel, inList, outLabel, outList] = pairRows[row];
    for (int id : {inLabel, outLabel}) areaLabel(id)->setParent(pairs);
    for (int id : {inList, outList}) field(id)->setParent(pairs);
    pairGrid->addWidget(areaLabel(inLabel), row, 0);
    pairGrid->addWidget(field(inList), row, 1);
    pairGrid->setColumnMinimumWidth(2, 12);
    pairGrid->addWidget(areaLabel(outLabel), row, 3);
    pairGrid->addWidget(field(outList), row, 4);
  }
  // Equal stretch shares the extra width evenly between the In and Out lists.
  pairGrid->setColumnStretch(1, 1);
  pairGrid->setColumnStretch(4, 1);

  // The filter area: switch and voice above the columns.
  auto* switchRow = new QHBoxLayout;
  switchRow->addWidget(field(Ctl::kFilterSwitch));
  switchRow->addStretch(1);
  auto* voiceRow = new QHBoxLayout;
  voiceRow->addWidget(areaLabel(315));
  voiceRow->addWidget(m_voiceList, 1);
  auto* upperRight = new QHBoxLayout;
  upperRight->addLayout(columnB);
  upperRight->addSpacing(12);
  upperRight->addLayout(stacked, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(voiceRow);
  right->addLayout(upperRight, 1);
  right->addWidget(pairs);
  auto* columns = new QHBoxLayout;
  columns->addLayout(columnA);
  columns->addSpacing(16);
  columns->addLayout(right, 1);
  auto* filterArea = new QVBoxLayout;
  filterArea->addLayout(switchRow);
  filterArea->addLayout(columns, 1);

  auto* body = new QHBoxLayout;
  body->addWidget(filterGroup);
  body->addSpacing(8);
  body->addLayout(filterArea, 1);
  // Set on the editor itself, this layout takes in the others: a layout made without a parent gets
  // its owner when it is added to the next one.
  auto* page = new QVBoxLayout(this);
  page->addWidget(patchGroup);
  page->addLayout(body, 1);

  // Tab order follows the reading order of the form.
  QWidget* previous = m_patchList;
  // Only the first of the 16 filter buttons is placed in the chain.
  for (QWidget* next : std::initializer_list<QWidget*>{
           patchName, field(228), effectPG, m_filterButtons[0], field(221), m_voiceList, field(218),
           field(219), field(220), m_lowNote, m_highNote, field(225), field(222), field(223), field(224),
           field(226), field(227), field(239), field(240), field(241), field(245), field(231), field(246),
           field(237), field(247), field(238), field(229), field(230), field(232), field(233), field(234),
           field(235)}) {
    // Each call puts one widget directly after another, so the pairs have to be linked from front
    // to back.
    setTabOrder(previous, next);
    previous = next;
  }
}

// The casts rely on BuildForm having chosen the widget type by the same kind. The toggled and
// currentIndexChanged signals also fire when code sets a value, so code that fills the form has to
// block them, as BeforePatchLive does for the patch list.
void CEditFilter::ConnectControls() {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (rows[row].kind == ControlKind::Check) {
      connect(static_cast<QCheckBox*>(m_fieldControls[row]), &QCheckBox::toggled, this,
              [this, row] { OnFieldChanged(row); });
    } else {
      connect(static_cast<QComboBox*>(m_fieldControls[row]), &QComboBox::currentIndexChanged, this,
              [this, row] { OnFieldChanged(row); });
    }
  }
  connect(m_voiceList, &QComboBox::currentIndexChanged, this, &CEditFilter::OnVoiceChanged);
  connect(m_patchList, &QComboBox::currentIndexChanged, this, &CEditFilter::OnPatchSelected);
  for (int n = 0; n < 16; ++n) {
    // The clicked signal is not sent by setChecked, so showing another filter as selected does not
    // come back here.
    connect(m_filterButtons[n], &QRadioButton::clicked, this, [this, n] { OnFilterButton(n); });
  }
  // The two push buttons are not kept as members, so they are found by the names that BuildForm
  // gave them.
  connect(findChild<QPushButton*>(IdName(Ctl::kPatchName)), &QPushButton::clicked, this,
          &CEditFilter::OnPatchName);
  connect(findChild<QPushButton*>(IdName(Ctl::kEffectPG)), &QPushButton::clicked, this,
          &CEditFilter::OnEffectPG);
}

void CEditFilter::EnableFilterControls() {
  // Reads the stored form value and not the check box, so m_form has to be up to date before the
  // call.
  const bool on = m_form.field[FieldRow(Ctl::kFilterSwitch)] != 0;
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (rows[row].filterArea) m_fieldControls[row]->setEnabled(on);
  }
  m_voiceList->setEnabled(on);
  m_lowNote->setEnabled(on);
  m_highNote->setEnabled(on);
  // Includes the group boxes. A control enabled above stays disabled inside a disabled group until
  // its group is enabled here.
  for (QWidget* label : m_filterAreaLabels) label->setEnabled(on);
}

bool CEditFilter::eventFilter(QObject* watched, QEvent* event) {
  const bool isNote = watched == m_lowNote || watched == m_highNote;
  // 1 stands for the low note and 2 for the high note, the values OnLearnNote compares the target
  // with; 0 below means neither. On a move from one note field to the other, Qt sends FocusOut
  // first, so the 0 comes before the new target.
  if (isNote && event->type() == QEvent::FocusIn) OnNoteFocus(watched == m_lowNote ? 1 : 2);
  if (isNote && event->type() == QEvent::FocusOut) OnNoteFocus(0);
  // The menus' accelerators (Ctrl+C, Ctrl+Insert) come before the text
  // field's own copy.
  if (isNote && event->type() == QEvent::ShortcutOverride) return true;
  // Focus events are passed on too, so the field still handles them itself.
  return QWidget::eventFilter(watched, event);
}
