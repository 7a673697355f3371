// Building and taking apart version-2 grids: each case is one undo step that a peer replays.
#include <gtest/gtest.h>

#include "cobase/errormsg.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/tests/grid2_test_util.h"

namespace {

qint64 w(const VxeLine *l) {
  return l->attrGetInt(LineAttr::cellW);
}

// A block line that is a cell of the given width holding one line "x".
std::unique_ptr<VxeDoc> blockCellOf(int width) {
  GridMaker m;
  Json b = m.line("", {{"blk", "grid2"}, {"gridTy", "c"}, {"doc", "num"}, {"cellW", width}, {"cellH", 200}},
                  Json::array({m.line("x")}));
  return docOf(m.root({b}));
}

TEST(Grid2Edit, NewTableWrapsTheLine) {
  GridMaker m;
  auto doc = docOf(m.root({m.line("x")}));
  VxeLine *x = doc->root()->children()[1];
  VxeLine *b = nullptr;
  expectOneStep(*doc, [&] { b = grid2NewTable(x, 3); });
  ASSERT_EQ(doc->root()->children()[1], b);
  for (const char *k : {"gridSepH", "gridSepLastH", "gridSepV", "gridEvenRow"})
    EXPECT_EQ(b->attr()[k], true) << k;
  EXPECT_EQ(b->attr()["blk"], "grid2");
  EXPECT_EQ(b->attr()["gridTy"], "t");
  EXPECT_EQ(w(b), 300);
  EXPECT_EQ(b->attrGetInt(LineAttr::cellH), 10);
  EXPECT_EQ(b->attrGetInt(LineAttr::gridHeader), 1);
  ASSERT_EQ(b->childrenCount(), 1);
  VxeLine *row = b->first();
  EXPECT_EQ(row->text(), "r");
  EXPECT_FALSE(row->textCounted());
  ASSERT_EQ(row->childrenCount(), 1);
  VxeLine *cell = row->first();
  EXPECT_EQ(cell->text(), "c");
  EXPECT_EQ(w(cell), 300);
  EXPECT_EQ(cell->first(), x);
  EXPECT_TRUE(x->textCounted());
}

TEST(Grid2Edit, TableSetDividesTheWidth) {
  auto doc = blockCellOf(301);
  VxeLine *b = block(*doc);
  VxeLine *x = b->first();
  expectOneStep(*doc, [&] { grid2TableSet(b, {}, 2, 3); });
  EXPECT_EQ(w(b), 301);
  ASSERT_EQ(b->childrenCount(), 2);
  for (VxeLine *h : b->first()->children()) EXPECT_EQ(w(h), 100);
  for (VxeLine *c : b->last()->children()) EXPECT_EQ(w(c), 0);
  EXPECT_EQ(cellAt(b, 0, 0)->first(), x);
  EXPECT_EQ(cellAt(b, 1, 2)->childrenCount(), 1);
}

TEST(Grid2Edit, TableOfNoRowsOrColumnsIsRefused) {
  struct Case {
    int rows, cols;
    const char *size;
  } cases[] = {{0, 3, "0 x 3"}, {2, 0, "2 x 0"}, {-1, 1, "-1 x 1"}};
  for (const Case &k : cases) {
    auto doc = blockCellOf(300);
    nlohmann::json before = canon(*doc);
    try {
      grid2TableSet(block(*doc), {}, k.rows, k.cols);
      ADD_FAILURE() << "no refusal";
    } catch (const ErrorMsg &e) {
      EXPECT_EQ(e.message(), QString("A table needs at least one row and one column: ") + k.size);
    }
    EXPECT_EQ(canon(*doc), before);
    EXPECT_TRUE(doc->undoList.empty());
  }
}

TEST(Grid2Edit, DivideSideBySide) {
  struct Case {
    int width;
    std::optional<int> size;
    int left, right;
  } cases[] = {
      {600, 100, 100, -500},
      {600, std::nullopt, -300, -300},
      {80, 100, 60, -20},
      {0, 50, 50, 50},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.width);
    auto doc = blockCellOf(k.width);
    VxeLine *b = block(*doc);
    VxeLine *x = b->first();
    VxeLine *first = nullptr;
    expectOneStep(*doc, [&] { first = grid2CellDivV(b, {}, k.size); });
    EXPECT_EQ(first, x);
    EXPECT_EQ(b->attr()["gridTy"], "v");
    EXPECT_EQ(b->text(), "");  // the block line takes no placeholder
    ASSERT_EQ(b->childrenCount(), 2);
    EXPECT_EQ(w(b->first()), k.left);
    EXPECT_EQ(w(b->last()), k.right);
    EXPECT_EQ(b->first()->attrGetInt(LineAttr::cellH), 200);
    EXPECT_EQ(b->last()->childrenCount(), 1);
  }
}

TEST(Grid2Edit, DivideOneAboveTheOther) {
  auto doc = blockCellOf(300);
  VxeLine *b = block(*doc);
  VxeLine *x = b->first();
  VxeLine *upper = nullptr;
  expectOneStep(*doc, [&] { upper = grid2CellDivH(b, {}); });
  EXPECT_EQ(upper, x);
  ASSERT_EQ(b->childrenCount(), 2);
  EXPECT_EQ(b->first()->attrGetInt(LineAttr::cellH), -100);
  EXPECT_EQ(b->last()->attrGetInt(LineAttr::cellH), -100);
  // A division inside the block takes a placeholder; dividing a part again nests it.
  VxeLine *part = b->last();
  expectOneStep(*doc, [&] { grid2CellDivH(part, {}); });
  EXPECT_EQ(part->text(), "h");
  EXPECT_FALSE(part->textCounted());
  EXPECT_EQ(part->childrenCount(), 2);
}

TEST(Grid2Edit, UnwrapMovesTheCellsLinesOut) {
  auto doc = blockCellOf(600);
  VxeLine *b = block(*doc);
  VxeLine *x = b->first();
  grid2CellDivV(b, {});
  VxeLine *right = b->last()->first();
  VxeLine *result = nullptr;
  expectOneStep(*doc, [&] { result = grid2Set(b, {}, false); });
  EXPECT_EQ(result, x);
  ASSERT_EQ(doc->root()->childrenCount(), 4);
  EXPECT_EQ(doc->root()->children()[1], x);
  EXPECT_EQ(doc->root()->children()[2], right);
  EXPECT_TRUE(b->isRemoved);
}

TEST(Grid2Edit, UnwrapCountsTheLinesOfHiddenCellsAgain) {
  GridMaker m;
  auto doc = docOf(m.root({m.blockTable(2, 1, [](int r, int) {
    return r == 0 ? Json{{"mergeV", 2}} : Json::object();
  })}));
  VxeLine *hiddenLine = cellAt(block(*doc), 1, 0)->first();
  ASSERT_FALSE(hiddenLine->textCounted());
  expectOneStep(*doc, [&] { grid2Set(block(*doc), {}, false); });
  EXPECT_TRUE(hiddenLine->textCounted());
}

TEST(Grid2Edit, WrapAndSeparators) {
  GridMaker m;
  auto doc = docOf(m.root({m.line("x")}));
  VxeLine *x = doc->root()->children()[1];
  VxeLine *b = nullptr;
  expectOneStep(*doc, [&] { b = grid2Set(x, {}, true); });
  b = doc->root()->children()[1];
  EXPECT_EQ(b->first(), x);
  EXPECT_TRUE(x->isPara());
  EXPECT_EQ(w(b), 300);
  EXPECT_EQ(b->attrGetStr(LineAttr::doc), "num");

  grid2CellDivH(b, {});
  grid2CellDivV(b->first(), {});
  grid2CellDivV(b->last(), {});
  expectOneStep(*doc, [&] { grid2DivSepSetAll(b, true, doc->genUndoUid()); });
  EXPECT_TRUE(b->attrGetBool(LineAttr::gridSepH));
  EXPECT_TRUE(b->first()->attrGetBool(LineAttr::gridSepV));
  EXPECT_TRUE(b->last()->attrGetBool(LineAttr::gridSepV));
  EXPECT_TRUE(grid2DivSepShownAll(b));
}

TEST(Grid2Edit, Caption) {
  GridMaker m;
  auto doc = docOf(m.root({m.blockTable(1, 1)}));
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { grid2TableDescSet(cellAt(t, 0, 0)->first(), true, {}); });
  ASSERT_TRUE(t->desc());
  EXPECT_EQ(t->desc()->text(), "desc");
  EXPECT_EQ(t->desc()->attrGetStr(LineAttr::ha), "c");
  EXPECT_TRUE(t->desc()->textCounted());
  expectOneStep(*doc, [&] { grid2TableDescSet(t, false, {}); });
  EXPECT_FALSE(t->desc());
}

}  // namespace
