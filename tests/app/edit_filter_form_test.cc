// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor form as it is built from its table: the order Tab walks,
// where each label's mnemonic leads, which group holds which control, and
// where the controls sit relative to each other.
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "app_fixture.h"

class EditFilterFormTest : public QObject {
  Q_OBJECT

 private slots:
  void TabWalksTheFormInReadingOrder();
  void LabelsLeadToTheControlBesideThem();
  void GroupsHoldTheirControls();
  void ControlsSitWhereTheFormIsRead();
};

namespace {

QWidget* Named(CAppFixture& f, const QString& name) { return f.View().findChild<QWidget*>(name); }
QString Id(int id) { return QStringLiteral("id%1").arg(id); }

// A control's rectangle in the form's coordinates.
QRect RectOf(CAppFixture& f, const QString& name) {
  QWidget* widget = Named(f, name);
  if (!widget) return {};
  return QRect(widget->mapTo(&f.View(), QPoint(0, 0)), widget->size());
}

}  // namespace

void EditFilterFormTest::TabWalksTheFormInReadingOrder() {
  CAppFixture f;
  f.SwitchOn(0);  // the filter area takes part only when it is enabled
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  // Each note field is followed by its learn button.
  std::vector<int> expected{249, 253, 228, 267, 202, 221, 236, 218, 219, 220, 255, 320,
                            256, 321, 225, 222, 223, 224, 226, 227, 239, 240, 241, 245,
                            231, 246, 237, 247, 238, 229, 230, 232, 233, 234, 235};
  expected.push_back(249);  // and round again; filter buttons 2 to 16 take the arrow keys

  f.View().Control(249)->setFocus();
  QCOMPARE(QApplication::focusWidget(), f.View().Control(249));
  std::vector<int> visited;
  for (size_t step = 1; step < expected.size(); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    visited.push_back(name.startsWith(QLatin1String("id")) ? name.mid(2).toInt() : -1);
  }
  QCOMPARE(visited, std::vector<int>(expected.begin() + 1, expected.end()));
}

void EditFilterFormTest::LabelsLeadToTheControlBesideThem() {
  CAppFixture f;
  struct Case {
    QString label;
    int control;  // 0: the label takes no key
  };
  const std::vector<Case> cases{
      {"transposeLabel", 228}, {Id(294), 218}, {Id(295), 219}, {Id(296), 220}, {Id(297), 0},   {Id(298), 0},
      {Id(299), 225},          {Id(300), 222}, {Id(301), 223}, {Id(302), 224}, {Id(303), 226}, {Id(304), 227},
      {Id(309), 229},          {Id(310), 232}, {Id(311), 234}, {Id(312), 230}, {Id(313), 233}, {Id(314), 235},
      {Id(315), 236},
  };
  for (const Case& c : cases) {
    auto* label = qobject_cast<QLabel*>(Named(f, c.label));
    QVERIFY2(label, qPrintable(c.label));
    QWidget* expected = c.control ? f.View().Control(c.control) : nullptr;
    QVERIFY2(label->buddy() == expected, qPrintable(c.label));
  }
  // "&-" and "&+" show their underline without taking the playlist keys.
  QCOMPARE(qobject_cast<QLabel*>(Named(f, Id(297)))->text(), QString("<u>-</u> Low note"));
  QCOMPARE(qobject_cast<QLabel*>(Named(f, Id(298)))->text(), QString("<u>+</u> High note"));
}

void EditFilterFormTest::GroupsHoldTheirControls() {
  CAppFixture f;
  struct Case {
    QString group;
    std::vector<QString> members;
  };
  std::vector<QString> filterButtons;
  for (int id = 202; id <= 217; ++id) filterButtons.push_back(Id(id));
  const std::vector<Case> cases{
      {"patchGroup", {Id(249), Id(253), "transposeLabel", Id(228), Id(267)}},
      {"filterGroup", filterButtons},
      {Id(305), {Id(245), Id(231)}},
      {Id(306), {Id(246), Id(237)}},
      {Id(307), {Id(247), Id(238)}},
      {Id(308),
       {Id(309), Id(229), Id(312), Id(230), Id(310), Id(232), Id(313), Id(233), Id(311), Id(234), Id(314),
        Id(235)}},
  };
  for (const Case& c : cases) {
    QWidget* group = Named(f, c.group);
    QVERIFY2(group, qPrintable(c.group));
    for (const QString& member : c.members) {
      QVERIFY2(Named(f, member) && Named(f, member)->parentWidget() == group,
               qPrintable(member + QStringLiteral(" in ") + c.group));
    }
  }
  // The filter area's other controls sit on the form itself.
  for (int id : {221, 236, 218, 219, 220, 255, 256, 225, 222, 223, 224, 226, 227, 239, 240, 241})
    QVERIFY2(f.View().Control(id)->parentWidget() == &f.View(), qPrintable(Id(id)));
}

void EditFilterFormTest::ControlsSitWhereTheFormIsRead() {
  CAppFixture f;
  f.Frame().FitToView();
  enum class Side { Above, LeftOf };
  struct Case {
    QString first;
    Side side;
    QString second;
  };
  std::vector<Case> cases{
      // The patch group along the top, its row from left to right.
      {"patchGroup", Side::Above, "filterGroup"},
      {"patchGroup", Side::Above, Id(221)},
      {Id(249), Side::LeftOf, Id(253)},
      {Id(253), Side::LeftOf, "transposeLabel"},
      {"transposeLabel", Side::LeftOf, Id(228)},
      {Id(228), Side::LeftOf, Id(267)},
      // The filter buttons along the left edge.
      {"filterGroup", Side::LeftOf, Id(221)},
      {"filterGroup", Side::LeftOf, Id(294)},
      // The switch and the voice above the columns.
      {Id(221), Side::Above, Id(294)},
      {Id(315), Side::LeftOf, Id(236)},
      {Id(236), Side::Above, Id(303)},
      {Id(236), Side::Above, Id(305)},
      // Column A left of column B, column B left of the stacked groups.
      {Id(218), Side::LeftOf, Id(303)},
      {Id(226), Side::LeftOf, Id(305)},
      {Id(303), Side::LeftOf, Id(226)},
      {Id(304), Side::LeftOf, Id(227)},
      {Id(303), Side::Above, Id(304)},
      {Id(304), Side::Above, Id(239)},
      {Id(239), Side::Above, Id(240)},
      {Id(240), Side::Above, Id(241)},
      // The fixed controllers stacked, the pairs below them.
      {Id(305), Side::Above, Id(306)},
      {Id(306), Side::Above, Id(307)},
      {Id(307), Side::Above, Id(308)},
      {Id(245), Side::LeftOf, Id(231)},
      {Id(309), Side::LeftOf, Id(229)},
      {Id(229), Side::LeftOf, Id(312)},
      {Id(312), Side::LeftOf, Id(230)},
      {Id(229), Side::Above, Id(232)},
      {Id(232), Side::Above, Id(234)},
      {Id(230), Side::Above, Id(233)},
      {Id(233), Side::Above, Id(235)},
  };
  // Column A from In channel to Velo. max., each label left of its control.
  const std::vector<std::pair<int, int>> columnA{{294, 218}, {295, 219}, {296, 220}, {297, 255}, {298, 256},
                                                 {299, 225}, {300, 222}, {301, 223}, {302, 224}};
  for (size_t row = 0; row < columnA.size(); ++row) {
    cases.push_back({Id(columnA[row].first), Side::LeftOf, Id(columnA[row].second)});
    if (row + 1 < columnA.size()) {
      cases.push_back({Id(columnA[row].second), Side::Above, Id(columnA[row + 1].second)});
    }
  }
  for (int id = 202; id < 217; ++id) cases.push_back({Id(id), Side::Above, Id(id + 1)});

  for (const Case& c : cases) {
    const QRect first = RectOf(f, c.first);
    const QRect second = RectOf(f, c.second);
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(c.first + QStringLiteral(", ") + c.second));
    const bool holds = c.side == Side::Above ? first.bottom() < second.top() : first.right() < second.left();
    const QString relation = c.side == Side::Above ? QStringLiteral(" above ") : QStringLiteral(" left of ");
    QVERIFY2(holds, qPrintable(c.first + relation + c.second));
  }
}

QTEST_MAIN(EditFilterFormTest)
#include "edit_filter_form_test.moc"
