// The structure trees of a version-2 grid: the division rows and their part size switch, the
// column rows with visibility and width switch, each one undo step that a replay twin follows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/replay_check.h"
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
    EXPECT_TRUE(grid2TableColumnFlexToggle(line(10), 1, nullptr));
    EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), -100);
  });
}

}  // namespace
