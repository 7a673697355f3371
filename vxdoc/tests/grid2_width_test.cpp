// Version-2 grid widths: the cell width rule, minimum widths, block resizing, propagation and
// flexible columns.
#include <gtest/gtest.h>

#include "cobase/errormsg.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/tests/grid2_test_util.h"

namespace {

// A one-row block table whose header cells have these widths (0: no "cellW").
std::unique_ptr<VxeDoc> tableOf(std::vector<int> widths, Json attr = Json::object(), Json mergeOfFirst = 0) {
  GridMaker m;
  Json t = m.blockTable(
      2, int(widths.size()),
      [&](int r, int c) {
        Json a = Json::object();
        if (r == 0 && widths[c]) a["cellW"] = widths[c];
        if (r == 1 && c == 0 && mergeOfFirst != 0) a["mergeH"] = mergeOfFirst;
        return a;
      },
      std::move(attr));
  return docOf(m.root({t}));
}

std::vector<int> headerWidths(VxeLine *table) {
  std::vector<int> out;
  for (VxeLine *h : table->first()->children()) out.push_back(int(h->attrGetInt(LineAttr::cellW)));
  return out;
}

TEST(Grid2Width, CellWidthFromTheHeaderColumns) {
  struct Case {
    std::vector<int> widths;
    int span;
    int width;
  } cases[] = {
      {{10, 300}, 2, 320},                       // 10 counts as 20
      {{-5, -40}, 2, -60},                       // -5 counts as -20
      {{120, 80}, 1, 120}, {{120, 80}, 9, 200},  // a span past the last column counts the columns there are
      {{0, 0}, 2, -40},                          // no width is flexible
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.width);
    auto doc = tableOf(k.widths, Json::object(), k.span);
    EXPECT_EQ(grid2TableCellWidth(cellAt(block(*doc), 1, 0)), k.width);
    EXPECT_EQ(grid2CellWidth(cellAt(block(*doc), 1, 0)), k.width);
  }
}

TEST(Grid2Width, MixedSpanIsRefused) {
  auto doc = tableOf({120, 0}, Json::object(), 2);
  try {
    grid2TableCellWidth(cellAt(block(*doc), 1, 0));
    FAIL() << "no refusal";
  } catch (const ErrorMsg &e) {
    EXPECT_EQ(e.message(), "Can't be join fixed and flex width");
  }
}

TEST(Grid2Width, MinimumWidthsAndBlockResize) {
  struct Case {
    std::vector<int> widths;
    int min;
    std::vector<int> after400;
  } cases[] = {
      {{100, 100, 100}, 220, {100, 100, 200}},  // all fixed: the last column takes the difference
      {{100, -1}, 120, {100, -1}},              // a flexible column: the columns stay
      {{0, 0}, 40, {0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.min);
    auto doc = tableOf(k.widths);
    VxeLine *t = block(*doc);
    EXPECT_EQ(grid2BlockMinWidth(t), k.min);
    expectOneStep(*doc, [&] { grid2BlockSetWidthR(t, 400, doc->genUndoUid()); });
    EXPECT_EQ(headerWidths(t), k.after400);
    EXPECT_EQ(t->attrGetInt(LineAttr::cellW), 400);
  }
}

TEST(Grid2Width, FixedSumsAndCounts) {
  auto doc = tableOf({100, -50, 30, 0});
  VxeLine *t = block(*doc);
  EXPECT_EQ(grid2TableWidthFixedSum(t), -1);
  EXPECT_EQ(grid2TableWidthFixedSumOnly(t), 130);
  EXPECT_EQ(grid2TableFlexCount(t), 1);
  EXPECT_EQ(grid2TableMinWidth(t), 170);
}

TEST(Grid2Width, DirectWritesWithoutUndoId) {
  auto doc = tableOf({100, 100});
  VxeLine *t = block(*doc);
  ReplayDiffCatcher raw;  // a live drag writes without records
  grid2BlockSetWidthR(t, 250, {});
  EXPECT_EQ(headerWidths(t), (std::vector<int>{100, 150}));
  EXPECT_TRUE(doc->undoList.empty());
}

TEST(Grid2Width, TableWidthTravelsUpAVerticalDivision) {
  for (int own : {400, -1}) {
    SCOPED_TRACE(own);
    GridMaker m;
    Json left = m.table(1, 1, [](int, int) { return Json{{"cellW", -100}}; }, {{"cellW", -100}});
    Json right = m.cell("r", {{"cellW", 200}});
    Json v = m.line("", {{"blk", "grid2"}, {"gridTy", "v"}, {"cellW", own}}, Json::array({left, right}));
    auto doc = docOf(m.root({v}));
    VxeLine *vdiv = block(*doc);
    expectOneStep(*doc, [&] { tableSetWidthR(vdiv->first(), -300, doc->genUndoUid()); });
    EXPECT_EQ(vdiv->first()->attrGetInt(LineAttr::cellW), -300);
    EXPECT_EQ(vdiv->attrGetInt(LineAttr::cellW), own < 1 ? -500 : 500);
  }
}

TEST(Grid2Width, ColumnWidthChangeGrowsTheTable) {
  GridMaker m;
  // A table in a cell of a table: its width change carries to the outer table's width.
  Json inner = m.table(1, 1, [](int, int) { return Json{{"cellW", 100}}; }, {{"cellW", 100}});
  Json outer = m.blockTable(1, 1, [](int, int) { return Json{{"cellW", 100}}; }, {{"cellW", 300}});
  outer["l"][0]["l"][0] = inner;
  auto doc = docOf(m.root({outer}));
  VxeLine *t = block(*doc);
  VxeLine *in = cellAt(t, 0, 0);
  expectOneStep(*doc, [&] { tableSetWidthR(in, 150, doc->genUndoUid()); });
  EXPECT_EQ(t->attrGetInt(LineAttr::cellW), 350);
}

TEST(Grid2Width, FlexToggle) {
  auto doc = tableOf({100, -50, 0});
  VxeLine *t = block(*doc);
  EXPECT_EQ(grid2ColumnFlexToggle(cellAt(t, 0, 2), doc->genUndoUid()), 0);
  expectOneStep(*doc, [&] { grid2ColumnFlexToggleRange(cellAt(t, 0, 0), 0, 3); });
  EXPECT_EQ(headerWidths(t), (std::vector<int>{-100, -100, -100}));
}

TEST(Grid2Width, ToggleableOnlyWhileAFlexibleColumnRemains) {
  struct Case {
    bool fillH;
    int column;
    bool toggleable;
  } cases[] = {
      {true, 1, false},  // the only flexible column of a filling table
      {false, 1, true},  // a block-line table without "fillH" may lose it
      {true, 0, true},   // a fixed column may always become flexible
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.column);
    auto doc = tableOf({100, -50}, k.fillH ? Json{{"fillH", true}} : Json::object());
    EXPECT_EQ(grid2ColumnCheckToggleable(cellAt(block(*doc), 0, k.column)), k.toggleable);
  }
}

TEST(Grid2Width, FlexValuesRewrittenAsPresentWidths) {
  auto doc = tableOf({100, -50, -7});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { grid2UpdateFlexValueR(cellAt(t, 1, 1), doc->genUndoUid()); });
  // The model's own lines are 20 wide on screen.
  EXPECT_EQ(headerWidths(t), (std::vector<int>{100, -20, -20}));
}

TEST(Grid2Width, WidthTransferBetweenRows) {
  auto doc = tableOf({100, -50});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { cellWidthTransfer(t->first(), t->last(), doc->genUndoUid()); });
  EXPECT_EQ(cellAt(t, 1, 0)->attrGetInt(LineAttr::cellW), 100);
  EXPECT_EQ(cellAt(t, 1, 1)->attrGetInt(LineAttr::cellW), -50);
  EXPECT_FALSE(cellAt(t, 0, 0)->attr().contains("cellW"));
}

}  // namespace
