// Editing version-1 grids: each case is one undo step that a peer replays.
#include <gtest/gtest.h>

#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/ops/cell_clear.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxdoc/tests/step_check.h"

namespace {

using Texts = std::vector<std::vector<std::string>>;

VxeLine *cell1(VxeLine *b, int r, int c) {
  return b->children()[r]->children()[c];
}
qint64 w(const VxeLine *l) {
  return l->attrGetInt(LineAttr::cellW);
}
std::string pos(const VxeLine *cell) {
  return std::to_string(cell->parent()->parentIndex()) + "," + std::to_string(cell->parentIndex());
}

TEST(Grid1Edit, WrapAPlainLine) {
  GridMaker m;
  auto doc = docOf(m.root({m.line("x")}));
  VxeLine *x = doc->root()->children()[1];
  ASSERT_FALSE(x->isPara());
  VxeLine *b = nullptr;
  expectOneStep(*doc, [&] { b = gridSet(x, 1, true); });
  EXPECT_EQ(block(*doc), b);
  EXPECT_EQ(b->attrGetStr(LineAttr::blk), "grid");
  EXPECT_EQ(w(b), 300);
  ASSERT_EQ(b->childrenCount(), 1);
  VxeLine *row = b->first();
  EXPECT_EQ(row->text(), "r");
  ASSERT_EQ(row->childrenCount(), 1);
  VxeLine *cell = row->first();
  EXPECT_EQ(cell->text(), "c");
  EXPECT_EQ(w(cell), 300);
  EXPECT_EQ(cell->attrGetStr(LineAttr::doc), "num");
  EXPECT_EQ(cell->first(), x);
  EXPECT_TRUE(x->isPara());
  EXPECT_FALSE(row->textCounted());
  EXPECT_FALSE(cell->textCounted());
  EXPECT_TRUE(x->textCounted());
}

TEST(Grid1Edit, UnwrapGivesTheLinesInOrder) {
  GridMaker m;
  Json g = grid1Block(m, 2, 2, {}, true);
  auto doc = docOf(m.root({g}));
  VxeLine *b = block(*doc);
  VxeLine *first = nullptr;
  expectOneStep(*doc, [&] { first = gridSet(b, 1, false); });
  std::vector<std::string> top;
  for (VxeLine *l : doc->root()->children()) top.push_back(l->text().toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"before", "0.0", "0.1", "1.0", "1.1", "after"}));
  EXPECT_EQ(first, doc->root()->children()[1]);
  EXPECT_FALSE(b->inTree());
  for (VxeLine *l : doc->root()->children()) EXPECT_TRUE(l->textCounted());
}

TEST(Grid1Edit, NewTableIsTwoByTwoWithAHeader) {
  GridMaker m;
  auto doc = docOf(m.root({m.line("x")}));
  VxeLine *x = doc->root()->children()[1];
  VxeLine *b = nullptr;
  expectOneStep(*doc, [&] { b = gridNewTable(x, 1); });
  EXPECT_EQ(b->attrGetInt(LineAttr::gridHeader), 1);
  for (const LineAttr *a : {&LineAttr::gridSepH, &LineAttr::gridSepV, &LineAttr::gridEvenRow})
    EXPECT_TRUE(b->attrGetBool(*a)) << a->key;
  EXPECT_EQ(gridTexts(b), (Texts{{"x", ""}, {"", ""}}));
  EXPECT_EQ(w(cell1(b, 0, 0)), 300);
  EXPECT_EQ(w(cell1(b, 0, 1)), 100);
  EXPECT_EQ(w(cell1(b, 1, 0)), 300);
}

TEST(Grid1Edit, RowAddGrowsVerticalMerges) {
  struct Case {
    const char *name;
    int rows, mergeRow, mergeV, mergeH, addAfter;
    qint64 expected;
  } cases[] = {
      {"the merge starts in the row", 3, 0, 2, 0, 0, 3},
      {"below the last row of a merge begun two rows up", 3, 0, 3, 0, 2, 4},
      {"a merge over two columns grows once", 3, 0, 2, 2, 1, 3},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    GridMaker m;
    auto doc = docOf(m.root({grid1Block(m, k.rows, 3, [&](int r, int c) {
      Json a = {{"cellW", 50 + c}};
      if (r == k.mergeRow && c == 0) {
        a["mergeV"] = k.mergeV;
        if (k.mergeH) a["mergeH"] = k.mergeH;
      }
      return a;
    })}));
    VxeLine *b = block(*doc);
    VxeLine *added = nullptr;
    expectOneStep(*doc, [&] { added = opRowAddNext(cell1(b, k.addAfter, 0)->first(), 1); });
    EXPECT_EQ(added->parentIndex(), k.addAfter + 1);
    EXPECT_EQ(added->text(), "r");
    EXPECT_EQ(cell1(b, k.mergeRow, 0)->attrGetInt(LineAttr::mergeV), k.expected);
    ASSERT_EQ(added->childrenCount(), 3);
    for (int c = 0; c < 3; ++c) {
      VxeLine *x = added->children()[c];
      EXPECT_FALSE(x->attr().contains("mergeV"));
      EXPECT_EQ(w(x), 50 + c) << "the new cell takes its column's width";
      EXPECT_EQ(x->childrenCount(), 1);
      EXPECT_EQ(x->first()->text(), "");
    }
  }
}

TEST(Grid1Edit, ColumnAddAndDelete) {
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 2, 2, {}, true)}));
  VxeLine *b = block(*doc);
  VxeLine *added = nullptr;
  expectOneStep(*doc, [&] { added = opColumnAddNext(cell1(b, 1, 0)->first(), 1); });
  EXPECT_EQ(added, cell1(b, 1, 1));
  EXPECT_EQ(w(added), 100);
  EXPECT_EQ(gridTexts(b), (Texts{{"0.0", "", "0.1"}, {"1.0", "", "1.1"}}));
  EXPECT_EQ(b->last()->childrenCount(), 0) << "the caption gets no cell";

  struct Case {
    int col;
    const char *answer;
    Texts after;
  } cases[] = {
      {1, "0.1", {{"0.0", "0.1"}, {"1.0", "1.1"}}},
      {2, "", {{"0.0", ""}, {"1.0", ""}}},
  };
  for (const Case &k : cases) {
    auto d = docOf(doc->jsonGetRoot(true));
    VxeLine *bb = block(*d);
    VxeLine *answer = nullptr;
    expectOneStep(*d, [&] { answer = opColumnDelete(cell1(bb, 0, k.col)->first(), 1); });
    EXPECT_EQ(answer->text().toStdString(), k.answer);
    EXPECT_EQ(answer->parent()->parent(), bb->first());
    EXPECT_EQ(gridTexts(bb), k.after);
  }
}

TEST(Grid1Edit, TheOnlyColumnAndTheOnlyRowStay) {
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 1, 1, {}, true)}));
  VxeLine *x = cell1(block(*doc), 0, 0)->first();
  StepCheck check(*doc);
  EXPECT_EQ(opColumnDelete(x, 1), x);
  EXPECT_EQ(opRowDelete(x, 1), nullptr);
  check.unchanged();
  EXPECT_THROW(opRowAddNext(doc->root()->first(), 1), std::runtime_error);
  check.unchanged();
}

TEST(Grid1Edit, RowDeleteContinuesBelowOrAbove) {
  struct Case {
    const char *name;
    bool caption;
    int row, col;
    const char *answer;
  } cases[] = {
      {"the next row's cell of the same column", true, 0, 1, "1.1"},
      {"the caption below the last row", true, 1, 0, "cap"},
      {"the row above without a caption", false, 1, 1, "0.1"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    GridMaker m;
    auto doc = docOf(m.root({grid1Block(m, 2, 2, {}, k.caption)}));
    VxeLine *b = block(*doc);
    VxeLine *answer = nullptr;
    expectOneStep(*doc, [&] { answer = opRowDelete(cell1(b, k.row, k.col)->first(), 1); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text().toStdString(), k.answer);
    EXPECT_EQ(gridTexts(b).size(), 1u);
  }
}

TEST(Grid1Edit, RowDeleteShortensMergesFromAbove) {
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 3, 2, [](int r, int c) {
    return r == 0 && c == 0 ? Json{{"mergeV", 3}} : Json::object();
  })}));
  VxeLine *b = block(*doc);
  expectOneStep(*doc, [&] { opRowDelete(cell1(b, 1, 1)->first(), 1); });
  EXPECT_EQ(cell1(b, 0, 0)->attrGetInt(LineAttr::mergeV), 2);
}

TEST(Grid1Edit, CellClearLeavesOneEmptyLine) {
  GridMaker m;
  Json g = grid1Block(m, 1, 2);
  Json &cell = g["l"][0]["l"][0];
  cell["l"][0]["l"] = Json::array({m.line("child")});
  for (const char *t : {"b", "c", "d"}) cell["l"].push_back(m.line(t));
  cell["l"][0]["a"]["ha"] = "c";
  auto doc = docOf(m.root({g}));
  VxeLine *b = block(*doc);
  VxeLine *k = cell1(b, 0, 0);
  VxeLine *f = k->first();
  expectOneStep(*doc, [&] { opCellClear(k, 1, doc->genUndoUid()); });
  ASSERT_EQ(k->childrenCount(), 1);
  EXPECT_EQ(k->first(), f);
  EXPECT_EQ(f->text(), "");
  EXPECT_EQ(f->childrenCount(), 0);
  EXPECT_EQ(f->attrGetStr(LineAttr::ha), "c");

  // The whole selection is one step.
  expectOneStep(*doc, [&] { opCellsClear(doc.get(), cell1(b, 0, 0), cell1(b, 0, 1), 1); });
  EXPECT_EQ(gridTexts(b), (Texts{{"", ""}}));
}

TEST(Grid1Edit, CellClearOfANestedBlockLeavesAPlainLine) {
  GridMaker m;
  Json g = grid1Block(m, 1, 1);
  g["l"][0]["l"][0]["l"] = Json::array({grid1Block(m, 1, 1)});
  auto doc = docOf(m.root({g}));
  VxeLine *k = cell1(block(*doc), 0, 0);
  expectOneStep(*doc, [&] { opCellClear(k, 1, doc->genUndoUid()); });
  ASSERT_EQ(k->childrenCount(), 1);
  EXPECT_FALSE(k->first()->attrGetBlock());
  EXPECT_EQ(k->first()->childrenCount(), 0);
}

TEST(Grid1Select, CornersGrowOverMergedCells) {
  struct Case {
    int r1, c1, r2, c2;
    const char *first, *last;
  } cases[] = {
      {0, 0, 1, 1, "0,0", "1,2"},
      {1, 0, 0, 1, "1,0", "0,1"},
      {2, 2, 0, 0, "0,0", "2,2"},
  };
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 3, 3, [](int r, int c) {
    return r == 1 && c == 0 ? Json{{"mergeH", 3}} : Json::object();
  })}));
  VxeLine *b = block(*doc);
  for (const Case &k : cases) {
    std::optional<SelCells> s = gridSelCellsCorrect(b, cell1(b, k.r1, k.c1), cell1(b, k.r2, k.c2));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, b);
    EXPECT_EQ(pos(s->firstCell), k.first);
    EXPECT_EQ(pos(s->lastCell), k.last);
  }
  EXPECT_FALSE(gridSelCellsCorrect(b, cell1(b, 0, 0), doc->root()->first()));
}

TEST(Grid1Select, HeadersRowsAndTheRectangle) {
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 3, 3, {}, true)}));
  VxeLine *b = block(*doc);
  VxeLine *a = cell1(b, 2, 2), *z = cell1(b, 1, 1);
  std::vector<VxeLine *> headers = gridSelectedHeaders(a, z);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], cell1(b, 0, 1));
  EXPECT_EQ(headers[1], cell1(b, 0, 2));
  std::vector<VxeLine *> rows = gridSelectedRows(a, z);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], b->children()[1]);
  EXPECT_EQ(rows[1], b->children()[2]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      bool inside = r >= 1 && c >= 1;
      EXPECT_EQ(tabelSelModeCheck(cell1(b, r, c), a, z), inside) << r << "," << c;
      EXPECT_EQ(tabelSelModeCheck(cell1(b, r, c), z, a), inside) << r << "," << c;
    }
}

}  // namespace
