// Paper blocks and the lookups over any block kind.
#include <gtest/gtest.h>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/block_lookup.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/tests/grid1_test_util.h"

namespace {

// A paper block whose only node is a cell holding the given lines.
Json paperBlock(GridMaker &m, const std::vector<std::string> &texts) {
  Json lines = Json::array();
  for (const std::string &t : texts) lines.push_back(m.line(t));
  Json cell = m.line("c", {{"paperTy", "c"}, {"doc", "num"}, {"p", 1}}, lines);
  return m.line("", {{"blk", "paper"}, {"cellW", 300}, {"cellH", 300}, {"p", 1}}, Json::array({cell}));
}

TEST(Paper, SetOnAndOff) {
  GridMaker m;
  auto doc = docOf(m.root({m.line("x")}));
  VxeLine *x = doc->root()->children()[1];
  expectOneStep(*doc, [&] { EXPECT_EQ(paperSetOld(x, 1, true), x); });
  VxeLine *b = block(*doc);
  EXPECT_EQ(b->attrGetStr(LineAttr::blk), "paper");
  EXPECT_EQ(b->attrGetInt(LineAttr::cellW), 300);
  EXPECT_EQ(b->attrGetInt(LineAttr::cellH), 300);
  ASSERT_EQ(b->childrenCount(), 1);
  VxeLine *cell = b->first();
  EXPECT_TRUE(paperIsCell(cell));
  EXPECT_EQ(cell->text(), "c");
  EXPECT_EQ(cell->first(), x);
  EXPECT_TRUE(b->textCounted());
  EXPECT_FALSE(cell->textCounted());
  EXPECT_TRUE(x->textCounted());
  EXPECT_EQ(paperGetFirstLine(b), x);

  VxeLine *first = nullptr;
  expectOneStep(*doc, [&] { first = paperSetOld(x, 1, false); });
  EXPECT_EQ(first, x);
  EXPECT_EQ(doc->root()->children()[1], x);
  EXPECT_EQ(doc->root()->childrenCount(), 3);
  EXPECT_THROW(paperSetOld(x, 1, false), std::runtime_error);
}

TEST(Paper, DivideACellOfTwoLines) {
  struct Case {
    const char *kind;
    VxeLine *(*divide)(VxeLine *, OptInt, int);
  } cases[] = {{"v", paperDivV}, {"h", paperDivH}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.kind);
    GridMaker m;
    auto doc = docOf(m.root({paperBlock(m, {"a", "b"})}));
    VxeLine *b = block(*doc);
    VxeLine *cell = b->first();
    VxeLine *a = cell->first();
    VxeLine *answer = nullptr;
    expectOneStep(*doc, [&] { answer = k.divide(cell, 1, 100); });
    EXPECT_EQ(answer, a);
    EXPECT_EQ(cell->attrGetStr(LineAttr::paperTy), k.kind);
    EXPECT_EQ(cell->text(), k.kind);
    EXPECT_EQ(cell->attrGetStr(LineAttr::doc), "");
    ASSERT_EQ(cell->childrenCount(), 2);
    VxeLine *p1 = cell->first(), *p2 = cell->last();
    EXPECT_TRUE(paperIsCell(p1));
    EXPECT_EQ(p1->attrGetInt(LineAttr::paperSize), 100);
    EXPECT_EQ(linesText(p1), "a|b");
    EXPECT_TRUE(paperIsCell(p2));
    EXPECT_EQ(p2->attrGetInt(LineAttr::paperSize), 0);
    EXPECT_EQ(linesText(p2), "");
    // The nodes take no positions, the content lines do.
    b->lineVisit([&](VxeLine *l) {
      EXPECT_EQ(l->textCounted(), !paperIsCell(l) && l != cell) << l->text().toStdString();
      return true;
    });
    EXPECT_TRUE(paperCellLine2(p1));
    EXPECT_TRUE(paperCellLine2(a));
    EXPECT_FALSE(paperIsCellLine(p1));
    EXPECT_EQ(paperCellGet(a), p1);
    EXPECT_EQ(paperGetRoot(a), b);
    EXPECT_EQ(paperGetFirstLine(b), a);
  }
}

TEST(Paper, UnwrapKeepsANestedPaperBlockWhole) {
  GridMaker m;
  Json outer = paperBlock(m, {"a"});
  outer["l"][0]["l"].push_back(paperBlock(m, {"deep"}));
  auto doc = docOf(m.root({outer}));
  VxeLine *b = block(*doc);
  VxeLine *inner = b->first()->last();
  expectOneStep(*doc, [&] { paperSetOld(b->first()->first(), 1, false); });
  EXPECT_EQ(doc->root()->children()[2], inner);
  EXPECT_EQ(linesText(inner->first()), "deep");
}

TEST(BlockLookup, CellTargetAndToolbarByKind) {
  GridMaker m;
  Json grid = grid1Block(m, 1, 1);
  Json grid2 = m.blockTable(1, 1);
  Json box = m.line("", {{"doc", "num"}}, Json::array({m.line("in box")}));
  Json code = m.line("", Json::object(), Json::array({m.line("in code")}));
  Json mind = m.line("", {{"blk", "mindmap"}}, Json::array({m.line("in map")}));
  Json ms = m.line("", Json::object(),
                   Json::array({m.line("col", {{"doc", "num"}}, Json::array({m.line("in col")}))}));
  auto doc = docOf(m.root({grid, grid2, paperBlock(m, {"in paper"}), box, code, mind, ms}));
  const auto &top = doc->root()->children();
  VxeLine *g = top[1], *g2 = top[2], *p = top[3], *bx = top[4], *cd = top[5], *mm = top[6], *mst = top[7];
  legacyKindSet(bx, "box");
  legacyKindSet(cd, "code");
  legacyKindSet(mst, "ms");
  VxeLine *gCell = g->first()->first(), *g2Cell = g2->first()->first(), *pCell = p->first();

  struct Case {
    const char *name;
    VxeLine *line;
    VxeLine *cell, *target;
    bool toolbar;
  } cases[] = {
      {"version-1 content line", gCell->first(), gCell, gCell, true},
      {"version-1 row", g->first(), nullptr, nullptr, false},
      {"version-1 block line", g, nullptr, nullptr, false},
      {"version-2 content line", g2Cell->first(), g2Cell, g2Cell, true},
      {"paper content line", pCell->first(), pCell, pCell, true},
      {"paper node", pCell, pCell, nullptr, false},
      {"legacy box line", bx->first(), nullptr, bx, true},
      {"code line", cd->first(), nullptr, cd, true},
      {"mind map line", mm->first(), nullptr, nullptr, false},
      {"multi-stage column", mst->first(), nullptr, nullptr, true},
      {"plain line", top[0], nullptr, nullptr, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    if (k.line != g->first()) {
      EXPECT_EQ(cellGet(k.line), k.cell);
    }
    EXPECT_EQ(blockGetCell(k.line), k.target);
    EXPECT_EQ(blockToolbar(k.line), k.toolbar);
  }
  EXPECT_THROW(cellGet(g->first()), std::runtime_error) << "a row lies in no cell";
}

}  // namespace
