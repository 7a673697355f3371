// Version-2 grid structure: lookups, merged cells, the selection rules and the counted flags.
#include <gtest/gtest.h>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/tests/grid2_test_util.h"

namespace {

Json merge(int h, int v) {
  Json a = Json::object();
  if (h) a["mergeH"] = h;
  if (v) a["mergeV"] = v;
  return a;
}

// A cell's position as "r,c", for readable expectations.
std::string at(VxeLine *cell) {
  std::optional<GridPos> p = grid2CellPos(cell);
  return p ? std::to_string(p->row) + "," + std::to_string(p->col) : "none";
}

std::vector<std::string> at(const std::vector<VxeLine *> &cells) {
  std::vector<std::string> out;
  for (VxeLine *c : cells) out.push_back(at(c));
  return out;
}

TEST(Grid2Type, KnownAndUnknownKeys) {
  EXPECT_EQ(GridCellType::fromStr("c"), GridCellType::cell);
  EXPECT_EQ(GridCellType::fromStr(""), GridCellType::none);
  GridCellType x = GridCellType::fromStr("x");
  EXPECT_EQ(x.key, "x");
  EXPECT_FALSE(x.known);
  EXPECT_FALSE(x == GridCellType::fromStr("x"));
}

TEST(Grid2Lookup, ClimbingLookups) {
  GridMaker m;
  Json inner = m.line("inner", {{"blk", "paper"}}, Json::array({m.line("deep")}));
  Json t = m.blockTable(2, 2);
  t["l"][1]["l"][1]["l"].push_back(inner);
  auto doc = docOf(m.root({t}));
  VxeLine *table = block(*doc);
  VxeLine *c11 = cellAt(table, 1, 1);
  VxeLine *text = c11->first();
  VxeLine *deep = c11->children()[1]->first();

  EXPECT_EQ(blockGetRoot(text), table);
  EXPECT_EQ(blockGetRoot(table), table);
  EXPECT_EQ(blockGetRoot(table, false), nullptr);
  EXPECT_EQ(blockGetRoot(doc->root()->first()), nullptr);
  EXPECT_EQ(grid2CellGet(text), c11);
  EXPECT_EQ(grid2RowGet(text), table->children()[1]);
  EXPECT_EQ(grid2TableCellGet(text), c11);
  EXPECT_EQ(grid2TableRoot(text), table);
  // A block of another kind stops the climb, even with a table further up.
  EXPECT_EQ(grid2TableRoot(deep), nullptr);
  EXPECT_TRUE(grid2IsCellLine(text));
  EXPECT_FALSE(grid2IsCellLine(c11));
  EXPECT_EQ(grid12CellGet(text), c11);
  EXPECT_EQ(grid2DivCellGet(text), nullptr);
  EXPECT_EQ(grid2LineLast(table), cellAt(table, 1, 0)->first());
  EXPECT_THROW(grid2LineLast(table->first()), std::runtime_error);
}

TEST(Grid2Lookup, IndexesPastTheEndAnswerNone) {
  GridMaker m;
  auto doc = docOf(m.root({m.blockTable(2, 2)}));
  VxeLine *table = block(*doc);
  EXPECT_EQ(grid2TableCellAt(table, 2, 0), nullptr);
  EXPECT_EQ(grid2TableCellAt(table, 0, 2), nullptr);
  EXPECT_EQ(grid2TableCellAt(table, -1, 0), nullptr);
  EXPECT_EQ(grid2HeaderCell(table, 5), nullptr);
  EXPECT_FALSE(grid2CellPos(table));
  EXPECT_FALSE(grid2SelCellsCorrect(table, cellAt(table, 0, 0), doc->root()->first()));
}

TEST(Grid2Merged, LookupsOverMerges) {
  GridMaker m;
  // (0,0) spans two columns, (0,2) spans two rows.
  auto doc = docOf(m.root({m.blockTable(3, 3, [](int r, int c) {
    return r == 0 && c == 0 ? merge(2, 0) : r == 0 && c == 2 ? merge(0, 2) : Json::object();
  })}));
  VxeLine *t = block(*doc);
  struct Case {
    int r, c;
    std::string merged, mergedH, mergedV, merged12;
  } cases[] = {
      {0, 1, "0,0", "0,0", "0,1", "0,0"},
      {1, 2, "0,2", "1,2", "0,2", "0,2"},
      {2, 2, "2,2", "2,2", "2,2", "2,2"},
      {1, 1, "1,1", "1,1", "1,1", "1,1"},
  };
  for (const Case &k : cases) {
    VxeLine *x = cellAt(t, k.r, k.c);
    SCOPED_TRACE(at(x));
    EXPECT_EQ(at(grid2MergedGet(x)), k.merged);
    EXPECT_EQ(at(grid2MergedHGet(x)), k.mergedH);
    EXPECT_EQ(at(grid2MergedVGet(x)), k.mergedV);
    EXPECT_EQ(at(grid12MergedGet(x)), k.merged12);
  }
  // After a horizontal merge the caret goes on in the cell after it.
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 0, 0)), cellAt(t, 0, 2)->first());
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 1, 1)), cellAt(t, 1, 1)->first());
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 1, 2)), cellAt(t, 1, 2)->first());
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 2, 2)), cellAt(t, 2, 2)->first());
}

TEST(Grid2Merged, CellNextAtTheRowsEnd) {
  GridMaker m;
  auto doc =
      docOf(m.root({m.blockTable(2, 2, [](int, int c) { return c == 1 ? merge(1, 0) : Json::object(); })}));
  VxeLine *t = block(*doc);
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 0, 1)), cellAt(t, 1, 0)->first());
  EXPECT_EQ(grid2MergedCellNext(cellAt(t, 1, 1)), doc->root()->children()[2]);
}

TEST(Grid2Merged, RangeH) {
  GridMaker m;
  auto doc = docOf(m.root({m.blockTable(2, 5, [](int r, int c) {
    return r == 0 && c == 1 ? merge(3, 0) : r == 1 && c == 2 ? merge(2, 0) : Json::object();
  })}));
  VxeLine *t = block(*doc);
  EXPECT_FALSE(grid2TableRangeH(cellAt(t, 0, 0)));
  EXPECT_EQ(grid2TableRangeH(cellAt(t, 1, 3)), (CellRange{1, 3}));
  EXPECT_TRUE(grid2TableCheckColInMergedH(t, 3));
  EXPECT_FALSE(grid2TableCheckColInMergedH(t, 4));
  EXPECT_FALSE(grid2TableCheckColInMergedH(t, 0));
}

TEST(Grid2Selection, SelectedCellsLeaveHiddenOnesOut) {
  GridMaker m;
  auto doc = docOf(m.root(
      {m.blockTable(2, 3, [](int r, int c) { return r == 0 && c == 1 ? merge(2, 0) : Json::object(); })}));
  VxeLine *t = block(*doc);
  EXPECT_EQ(at(grid2SelectedCells(cellAt(t, 0, 0), cellAt(t, 1, 2))),
            (std::vector<std::string>{"0,0", "0,1", "1,0", "1,1", "1,2"}));
  EXPECT_EQ(at(grid12SelectedCells(cellAt(t, 1, 2), cellAt(t, 0, 0))),
            (std::vector<std::string>{"0,0", "0,1", "1,0", "1,1", "1,2"}));
}

TEST(Grid2Selection, CorrectGrowsOverMergesOnce) {
  GridMaker m;
  // (1,1) spans 2x2; (0,3) spans two rows.
  auto doc = docOf(m.root({m.blockTable(4, 4, [](int r, int c) {
    return r == 1 && c == 1 ? merge(2, 2) : r == 0 && c == 3 ? merge(0, 2) : Json::object();
  })}));
  VxeLine *t = block(*doc);
  struct Case {
    int ar, ac, br, bc;
    std::string first, last;
  } cases[] = {
      {0, 0, 1, 1, "0,0", "2,2"},                              // reaches into the merge: grows to its corner
      {2, 2, 0, 0, "0,0", "2,2"},                              // either order
      {0, 0, 0, 0, "0,0", "0,0"}, {0, 2, 0, 3, "0,2", "1,3"},  // a vertical merge grows the rows
      {3, 0, 0, 1, "3,0", "0,1"},  // the lower column lies lower: the rows are empty
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.ar) + "," + std::to_string(k.ac) + " " + std::to_string(k.br) + "," +
                 std::to_string(k.bc));
    std::optional<SelCells> s = grid2SelCellsCorrect(t, cellAt(t, k.ar, k.ac), cellAt(t, k.br, k.bc));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, t);
    EXPECT_EQ(at(s->firstCell), k.first);
    EXPECT_EQ(at(s->lastCell), k.last);
  }
}

TEST(Grid2Selection, MergePastTheEdgeStopsAtTheLastCell) {
  GridMaker m;
  auto doc = docOf(m.root(
      {m.blockTable(2, 2, [](int r, int c) { return r == 0 && c == 0 ? merge(9, 9) : Json::object(); })}));
  VxeLine *t = block(*doc);
  std::optional<SelCells> s = grid2SelCellsCorrect(t, cellAt(t, 0, 0), cellAt(t, 0, 1));
  ASSERT_TRUE(s);
  EXPECT_EQ(at(s->lastCell), "1,1");
}

TEST(Grid2Structure, DivisionsAndSeparators) {
  GridMaker m;
  auto part = [&](const char *text) { return m.cell(text, {{"cellH", -100}}); };
  Json v = m.line("v", {{"gridTy", "v"}}, Json::array({part("a"), part("b")}));
  Json h = m.line("", {{"blk", "grid2"}, {"gridTy", "h"}, {"gridSepH", true}}, Json::array({v, part("c")}));
  auto doc = docOf(m.root({h}));
  VxeLine *blk = block(*doc);
  VxeLine *vdiv = blk->first();
  EXPECT_FALSE(grid2DivSepShownAll(blk));  // its first part is a division without separator
  vdiv->attrSetBool(LineAttr::gridSepV, true);
  EXPECT_TRUE(grid2DivSepShownAll(blk));
  EXPECT_EQ(grid2DivCellGet(vdiv->first()->first()), vdiv);
  EXPECT_EQ(grid2LineLast(blk), blk->last()->first());
  EXPECT_EQ(grid2LineLast(vdiv), vdiv->first()->first());
  // Divisions and their parts take no positions; the block line and the content do.
  EXPECT_TRUE(blk->textCounted());
  EXPECT_FALSE(vdiv->textCounted());
  EXPECT_FALSE(vdiv->first()->textCounted());
  EXPECT_TRUE(vdiv->first()->first()->textCounted());
}

TEST(Grid2Structure, CellLineTop) {
  GridMaker m;
  Json t = m.blockTable(2, 1, {}, {{"gridSepH", true}});
  auto doc = docOf(m.root({t}));
  VxeLine *tb = block(*doc);
  EXPECT_TRUE(grid2cellLineTop(cellAt(tb, 1, 0)));
  EXPECT_FALSE(grid2cellLineTop(tb));
  EXPECT_FALSE(grid2cellLineTop(cellAt(tb, 1, 0)->first()));
}

// Which cells' content lines take positions: the flags after a load.
TEST(Grid2Prepare, VerticalMergesHideTheCellsBelow) {
  struct Case {
    int rows;
    std::vector<std::string> hidden;
  } cases[] = {
      {3, {}},              // row 1 + 3 exceeds three rows: nothing hidden
      {4, {"2,1", "3,1"}},  // the cells below in rows 2 and 3
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.rows);
    GridMaker m;
    auto doc = docOf(m.root({m.blockTable(k.rows, 2, [](int r, int c) {
      return r == 1 && c == 1 ? merge(0, 3) : r == 0 && c == 0 ? merge(2, 0) : Json::object();
    })}));
    VxeLine *t = block(*doc);
    std::vector<std::string> hidden;
    for (VxeLine *row : t->children()) {
      EXPECT_FALSE(row->textCounted());
      for (VxeLine *c : row->children()) {
        EXPECT_FALSE(c->textCounted());
        if (!c->first()->textCounted()) hidden.push_back(at(c));
      }
    }
    EXPECT_EQ(hidden, k.hidden);
    EXPECT_TRUE(t->textCounted());
    EXPECT_EQ(doc->derivedCheck(), QString());
    // Positions run through the counted lines only: "before", the table line, the content.
    EXPECT_EQ(doc->lineByPos(doc->root()->first()->length() + 1)->line, t);
  }
}

TEST(Grid2Prepare, UnmergeCountsTheLinesAgainAtOnce) {
  GridMaker m;
  auto doc =
      docOf(m.root({m.blockTable(3, 1, [](int r, int) { return r == 0 ? merge(0, 2) : Json::object(); })}));
  VxeLine *t = block(*doc);
  VxeLine *c10 = cellAt(t, 1, 0);
  ASSERT_FALSE(c10->first()->textCounted());
  expectOneStep(*doc, [&] {
    CharOp op = CharOp::attrSet(0, cellAt(t, 0, 0)->uid, -1, LineAttr::mergeV, 0);
    doc->charOpDo(OpFrom::local(), op, {}, {});
  });
  EXPECT_TRUE(c10->first()->textCounted());
  EXPECT_FALSE(c10->textCounted());
}

TEST(Grid2Prepare, LinesAddedInAHiddenCellTakeNoPositions) {
  GridMaker m;
  auto doc =
      docOf(m.root({m.blockTable(2, 1, [](int r, int) { return r == 0 ? merge(0, 2) : Json::object(); })}));
  VxeLine *hiddenCell = cellAt(block(*doc), 1, 0);
  expectOneStep(*doc, [&] {
    CharOp op = CharOp::addLine(0, {}, -1, hiddenCell->uid, -1, true, std::nullopt);
    doc->charOpDo(OpFrom::local(), op, {}, {});
  });
  EXPECT_FALSE(hiddenCell->last()->textCounted());
}

// Tables inside covered cells: their lines take no positions on load, nor when their own merge
// is undone while the cell around them stays covered; undoing the outer merge counts them
// again but for what their own merges cover.
TEST(Grid2Prepare, LinesInsideCoveredCellsTakeNoPositions) {
  for (int depth : {1, 2, 3, 6}) {
    SCOPED_TRACE(depth);
    GridMaker m;
    auto doc = docOf(m.root({coveredChain(m, depth)}));
    EXPECT_EQ(countedAgainstRule(*doc), std::vector<qint64>{});
    VxeLine *t = block(*doc);
    auto unmerge = [&](VxeLine *table) {
      CharOp op = CharOp::attrSet(0, cellAt(table, 0, 0)->uid, -1, LineAttr::mergeV, 0);
      doc->charOpDo(OpFrom::local(), op, {}, {});
      EXPECT_EQ(countedAgainstRule(*doc), std::vector<qint64>{});
    };
    if (depth > 1) {
      VxeLine *inCovered = cellAt(t, 1, 0)->first();
      expectOneStep(*doc, [&] { unmerge(inCovered); });
      EXPECT_FALSE(cellAt(inCovered, 0, 0)->first()->textCounted());
    }
    expectOneStep(*doc, [&] { unmerge(t); });
    EXPECT_EQ(countedAgainstRule(*doc), std::vector<qint64>{});
  }
}

}  // namespace
