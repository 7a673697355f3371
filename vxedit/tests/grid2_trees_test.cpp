// The structure trees of a version-2 grid: the division rows and their part size switch, the
// column rows with visibility and width switch, each one undo step that a replay twin follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "coui/co_colored_box.h"
#include "coui/cu_dialog.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/replay_check.h"
#include "vxdoc/tests/op_test_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/settings/grid2_trees.h"
#include "vxedit/tests/grid_fixture.h"

namespace {

struct Grid2Trees : GridView {
  QWidget body;
  QVBoxLayout *list = new QVBoxLayout(&body);
  int rebuilds = 0;
  std::function<void()> rebuild = [this] { ++rebuilds; };

  void SetUp() override {
    GridView::SetUp();
    ReplayCheck::autoStart = false;
  }
  void TearDown() override {
    GridView::TearDown();
    ReplayCheck::autoStart = true;
  }
  void openTwin(Json block) {
    open(std::move(block));
    f.doc->testInit();
  }
  QStringList texts() {
    QStringList out;
    for (QWidget *w : body.findChildren<QWidget *>())
      if (auto *b = qobject_cast<QAbstractButton *>(w))
        out << b->text();
      else if (auto *l = qobject_cast<QLabel *>(w))
        out << l->text();
    return out;
  }
  /// `step` is one undo step that the twin follows; one undo restores `uids`' attribute maps.
  /// The pointer enters (`on`) or leaves `w`, as Qt tells a widget.
  void hover(QWidget *w, bool on) {
    if (on) {
      QEnterEvent e(QPointF(2, 2), w->mapTo(w->window(), QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
      QApplication::sendEvent(w, &e);
    } else {
      QEvent e(QEvent::Leave);
      QApplication::sendEvent(w, &e);
    }
    pump();
  }
  /// A highlight is drawn over the middle of the box of `uid`.
  bool highlighted(qint64 uid) {
    const QPointF mid = boxOf(uid).center();
    for (CoColoredBox *b : findAll<CoColoredBox>(grid2()))
      if (QRectF(b->localToHost({}), b->size()).contains(mid)) return true;
    return false;
  }
  /// Answers the question on top of `body`.
  void answer(bool yes) {
    ASSERT_TRUE(waitFor([&] { return cuTopDialog(&body) != nullptr; }));
    QTest::mouseClick(cuTopDialog(&body)->findChild<QPushButton *>(yes ? "btnYes" : "btnNo"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return cuTopDialog(&body) == nullptr; }));
  }
  void oneStep(std::vector<qint64> uids, const std::function<void()> &step) {
    std::vector<Json> before;
    for (qint64 u : uids) before.push_back(line(u)->attr());
    const size_t undos = f.doc->undoList.size();
    step();
    EXPECT_GT(f.doc->undoList.size(), undos);
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
    f.doc->actUndoCont(std::nullopt);
    EXPECT_EQ(f.doc->undoList.size(), undos);
    for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(line(uids[i])->attr(), before[i]) << uids[i];
    EXPECT_EQ(f.doc->testCheck(), std::nullopt);
    pump();
  }
};

TEST_F(Grid2Trees, TheDivisionRowShowsItsKindAndBothPartsSizes) {
  open(divided(false));
  grid2DivTree(list, line(10), 0, line(21), rebuild);
  EXPECT_EQ(texts(), QStringList({"", "v", " flex:100 ", " flex:100 "}));
  EXPECT_EQ(body.findChild<QWidget *>("grid2Tree/row")->palette().color(QPalette::Window).rgba(),
            kGrid2TreeHere);  // the caret's own division
  f.close();
  open(table2(2, {100, 100}, Json::object()));
  QWidget other;
  auto *none = new QVBoxLayout(&other);
  grid2DivTree(none, line(10), 0, nullptr, rebuild);
  EXPECT_EQ(none->count(), 0);  // a table block has no division rows
}

TEST_F(Grid2Trees, ThePartSwitchKeepsAtMostOneFixedPartAndThePresentSizes) {
  openTwin(divided(false));
  ASSERT_NEAR(boxOf(20).width(), 200, 1);
  const int left = int(boxOf(20).width()), right = int(boxOf(30).width());
  oneStep({20, 30}, [&] {
    ASSERT_TRUE(grid2DivCellSetFlex(line(10), 0, false));  // flexible: becomes fixed
    EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), left);
    EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), -100);
  });
  ASSERT_TRUE(grid2DivCellSetFlex(line(10), 0, false));
  pump();
  oneStep({20, 30}, [&] {
    ASSERT_TRUE(grid2DivCellSetFlex(line(10), 1, false));  // the sibling is fixed: it frees
    EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), right);
    EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), -left);
  });
  oneStep({20, 30}, [&] {
    ASSERT_TRUE(grid2DivCellSetFlex(line(10), 0, true));  // fixed, the sibling flexible
    EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), -left);
    EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), -right);
  });
}

TEST_F(Grid2Trees, ColumnsHideAndSwitchWidthAsOneStepAndTheLastShownStays) {
  openTwin(table2(2, {100, 100}, Json::object()));
  grid2TableTree(list, line(1011), nullptr, rebuild);
  EXPECT_EQ(texts(), QStringList({"Col:1", "(fixed:100)", "Col:2", "(fixed:100)"}));
  oneStep({1000}, [&] {
    body.findChild<QCheckBox *>("grid2Tree/col0")->click();
    EXPECT_FALSE(line(1000)->attrGetBool(LineAttr::colShow));
    EXPECT_EQ(rebuilds, 1);
  });
  ASSERT_TRUE(grid2TableColumnShowToggle(line(10), 0, nullptr));
  const Json before = line(1001)->attr();
  EXPECT_FALSE(grid2TableColumnShowToggle(line(10), 1, nullptr));  // the last one shown
  EXPECT_EQ(line(1001)->attr(), before);
  f.doc->actUndoCont(std::nullopt);
  pump();
  oneStep({1000, 1001}, [&] {
    EXPECT_TRUE(runTask(grid2TableColumnFlexToggle(line(10), 1, nullptr)));
    EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), -100);
  });
}

TEST_F(Grid2Trees, HoveringAPartOrAColumnHighlightsItInTheBlock) {
  open(divided(false));
  grid2DivTree(list, line(10), 0, nullptr, rebuild);
  auto *second = body.findChild<QPushButton *>("grid2Tree/part1");
  ASSERT_TRUE(second);
  EXPECT_FALSE(highlighted(30));
  hover(second, true);
  EXPECT_TRUE(highlighted(30));
  EXPECT_FALSE(highlighted(20));
  hover(second, false);
  EXPECT_FALSE(highlighted(30));
  f.close();

  // A column's row highlights that column's cell in the focus cell's row, or the merged cell over
  // it.
  open(table2(2, {100, 100, 100}, Json::object(), [](int r, int c) {
    return r == 1 && c == 0 ? Json{{"mergeH", 2}} : Json::object();
  }));
  QWidget columns;
  auto *rows = new QVBoxLayout(&columns);
  grid2TableTree(rows, line(1012), nullptr, rebuild);
  const QList<QWidget *> tree = columns.findChildren<QWidget *>("grid2Tree/row");
  ASSERT_EQ(tree.size(), 3);
  hover(tree[1], true);
  EXPECT_TRUE(highlighted(1010)) << "the merged cell over column 2";
  hover(tree[1], false);
  EXPECT_FALSE(highlighted(1010));
  hover(tree[2], true);
  EXPECT_TRUE(highlighted(1012));
  EXPECT_FALSE(highlighted(1010));
}

TEST_F(Grid2Trees, ADeveloperRemovesADivisionAfterTheQuestionAsOneStep) {
  struct Dev : VxeTunnel {
    bool isDev() override { return true; }
  };
  open(divided(false));
  grid2DivTree(list, line(10), 0, nullptr, rebuild);
  EXPECT_EQ(body.findChild<QPushButton *>("grid2Tree/remove"), nullptr) << "only in developer mode";
  VxeTunnel::install(std::make_unique<Dev>());
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    qDeleteAll(body.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    grid2DivTree(list, line(10), 0, nullptr, rebuild);
    auto *remove = body.findChild<QPushButton *>("grid2Tree/remove");
    ASSERT_TRUE(remove);
    const Json before = stored(*f.doc);
    remove->click();
    answer(yes);
    if (!yes) {
      EXPECT_EQ(stored(*f.doc), before);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return line(10)->attrGetStr(LineAttr::gridTy) == "c"; }));
    EXPECT_EQ(line(20), nullptr);
    EXPECT_EQ(line(30), nullptr);
    ASSERT_EQ(line(10)->children().size(), 2u);
    EXPECT_EQ(line(10)->children()[0]->text(), "left");
    EXPECT_EQ(line(10)->children()[1]->text(), "right");
    pump();
    EXPECT_TRUE(line(21)->lineKey.current()) << "the block shows its lines";
    f.doc->actUndoCont(std::nullopt);  // one step
    EXPECT_EQ(stored(*f.doc), before);
  }
  VxeTunnel::install(nullptr);
}

TEST_F(Grid2Trees, AColumnUnderAMergeSwitchesWithTheMergedColumnsWhenTheUserAgrees) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    open(table2(2, {100, 100, 100}, Json::object(), [](int r, int c) {
      return r == 1 && c == 0 ? Json{{"mergeH", 2}} : Json::object();
    }));
    body.show();
    std::optional<bool> switched;
    auto task = [&]() -> QCoro::Task<> {
      switched = co_await grid2TableColumnFlexToggle(line(10), 1, &body);
    };
    auto running = task();
    answer(yes);
    ASSERT_TRUE(waitFor([&] { return switched.has_value(); }));
    EXPECT_EQ(*switched, yes);
    EXPECT_EQ(line(1000)->attrGetInt(LineAttr::cellW), yes ? -100 : 100);
    EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), yes ? -100 : 100);
    EXPECT_EQ(line(1002)->attrGetInt(LineAttr::cellW), 100) << "outside the merge";
    f.close();
  }
}

}  // namespace
