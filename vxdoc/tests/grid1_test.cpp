// Version-1 grid and legacy table structure: lookups, counted flags and the legacy repair.
#include <gtest/gtest.h>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/tests/grid1_test_util.h"

namespace {

TEST(Grid1Lookup, ClimbingLookupsAnswerTheInnermost) {
  GridMaker m;
  Json outer = grid1Block(m, 2, 2);
  Json inner = grid1Block(m, 1, 1);
  outer["l"][1]["l"][1]["l"].push_back(inner);
  auto doc = docOf(m.root({outer}));
  VxeLine *b = block(*doc);
  VxeLine *row1 = b->children()[1];
  VxeLine *c11 = row1->children()[1];
  VxeLine *text = c11->first();
  VxeLine *ib = c11->children()[1];
  VxeLine *innerCell = ib->first()->first();
  VxeLine *deep = innerCell->first();

  EXPECT_EQ(gridGetRoot(text), b);
  EXPECT_EQ(gridGetRoot(deep), ib);
  EXPECT_EQ(gridGetRoot(doc->root()->first()), nullptr);
  EXPECT_EQ(tableGetRoot(text), nullptr);
  EXPECT_EQ(gridRowGet(text), row1);
  EXPECT_EQ(gridRowGet(row1), row1);
  EXPECT_EQ(gridRowGet(b), nullptr);
  EXPECT_EQ(gridCellGet(text), c11);
  EXPECT_EQ(gridCellGet(deep), innerCell);
  EXPECT_EQ(gridCellGet(row1), nullptr);
  EXPECT_TRUE(gridIsRow(row1));
  EXPECT_FALSE(gridIsRow(c11));
  EXPECT_TRUE(gridIsCell(c11));
  EXPECT_TRUE(gridIsCellLine(text));
  EXPECT_TRUE(cellIsCellLine(text));
  EXPECT_FALSE(tableIsCellLine(text));
  EXPECT_FALSE(gridIsCellLine(c11));
}

TEST(Grid1Lookup, LegacyTableRowsAreNoGridRows) {
  GridMaker m;
  Json cell = grid1Cell(m, {"x"});
  Json t = m.line("table", Json::object(), Json::array({m.line("header", {}, Json::array({cell}))}));
  auto doc = docOf(m.root({t}));
  VxeLine *table = block(*doc);
  legacyKindSet(table, "tbl");
  VxeLine *row = table->first();
  VxeLine *x = row->first()->first();
  EXPECT_FALSE(gridIsRow(row));
  EXPECT_TRUE(gridIsCell(row->first()));
  EXPECT_TRUE(tableIsCellLine(x));
  EXPECT_EQ(tableGetRoot(x), table);
  EXPECT_EQ(gridCellGet(x), row->first());
  EXPECT_EQ(gridRowGet(x), row);
}

TEST(Grid1Prepare, RowsAndCellsTakeNoPositionsTheCaptionDoes) {
  GridMaker m;
  auto doc = docOf(m.root({grid1Block(m, 2, 2, {}, true)}));
  VxeLine *b = block(*doc);
  EXPECT_TRUE(b->textCounted());
  for (VxeLine *row : b->children()) {
    if (row->childrenCount() == 0) {
      EXPECT_TRUE(row->textCounted()) << "caption";
      continue;
    }
    EXPECT_FALSE(row->textCounted());
    for (VxeLine *c : row->children()) {
      EXPECT_FALSE(c->textCounted());
      EXPECT_TRUE(c->first()->textCounted());
    }
  }
  // "before", the block line, four cell lines, the caption, "after".
  EXPECT_EQ(doc->toPlainText().count('\n') + 1, 8) << doc->toPlainText().toStdString();
}

// A legacy table (its kind given after the load): "table" over a "header" row and rows "r"; each cell a list
// of line texts, or a text of its own ("=x") when it has no lines.
Json legacyTable(GridMaker &m, const std::vector<std::vector<std::string>> &rows, bool caption) {
  Json rs = Json::array();
  for (size_t r = 0; r < rows.size(); ++r) {
    Json cs = Json::array();
    for (const std::string &c : rows[r]) {
      if (c.rfind("=", 0) == 0)
        cs.push_back(m.line(c.substr(1), {{"doc", "num"}}));
      else
        cs.push_back(grid1Cell(m, {c}));
    }
    rs.push_back(m.line(r == 0 ? "header" : "r", Json::object(), cs));
  }
  if (caption) rs.push_back(m.line("cap"));
  return m.line("table", {{"ha", "c"}}, rs);
}

TEST(Grid1TableCorrection, RaggedRowsKeepEveryText) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    const char *name;
    Rows rows;
    bool caption;
    Rows expected;
    const char *tableText;
  } cases[] = {
      {"a longer row gives its extra cells to the last kept cell; a caption is appended",
       {{"a", "b"}, {"c", "d", "e"}, {"f", "g", "h"}},
       false,
       {{"a", "b"}, {"c", "d|e"}, {"f", "g|h"}},
       ""},
      {"a short row is padded", {{"a", "b"}, {"c"}}, true, {{"a", "b"}, {"c", ""}}, "table"},
      {"a well-formed table stays", {{"a", "b"}, {"c", "d"}}, true, {{"a", "b"}, {"c", "d"}}, "table"},
      {"a cell's own text moves into its line", {{"=x", "b"}}, true, {{"x", "b"}}, "table"},
      {"a first row without cells takes the widest", {{}, {"a", "b"}}, true, {{"", ""}, {"a", "b"}}, "table"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    GridMaker m;
    auto doc = docOf(m.root({legacyTable(m, k.rows, k.caption)}));
    VxeLine *t = block(*doc);
    legacyKindSet(t, "tbl");
    tableCorrection(t);
    EXPECT_EQ(gridTexts(t), k.expected);
    EXPECT_EQ(t->text().toStdString(), k.tableText);
    ASSERT_GT(t->childrenCount(), 0);
    EXPECT_EQ(t->last()->childrenCount(), 0) << "the last child is a caption";
    for (VxeLine *row : t->children())
      for (VxeLine *c : row->children()) {
        EXPECT_GE(c->childrenCount(), 1);
        EXPECT_EQ(c->attrGetStr(LineAttr::doc), "num");
      }
    EXPECT_EQ(doc->derivedCheck(), QString());
  }
}

TEST(Grid1TableCorrection, ARaggedTableLoadsWithEveryText) {
  GridMaker m;
  Json t = legacyTable(m, {{"a", "b"}, {"c", "d", "e"}, {"f"}}, true);
  t["a"]["blk"] = "tbl";
  auto doc = docOf(m.root({t}));
  VxeLine *table = block(*doc);
  EXPECT_EQ(table->attrGetStr(LineAttr::blk), "grid2");
  EXPECT_EQ(gridTexts(table), (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d|e"}, {"f", ""}}));
  EXPECT_EQ(doc->derivedCheck(), QString());
}

TEST(Grid1TableCorrection, CellTextWidthsAndEmptyTables) {
  GridMaker m;
  Json t = legacyTable(m, {{"=x", "b"}}, true);
  t["l"][0]["l"][1]["a"]["tblW"] = 120;
  auto doc = docOf(m.root({t, m.line("lone")}));
  VxeLine *table = block(*doc);
  legacyKindSet(table, "tbl");
  legacyKindSet(doc->root()->children()[2], "tbl");
  tableCorrection(table);
  VxeLine *x = table->first()->first();
  EXPECT_EQ(x->text(), "");
  EXPECT_EQ(x->first()->text(), "x");
  EXPECT_EQ(x->first()->ids().size(), 1u) << "the text keeps its character id";
  VxeLine *b = table->first()->children()[1];
  EXPECT_EQ(b->attrGetInt(LineAttr::cellW), 120);
  EXPECT_FALSE(b->attr().contains("tblW"));

  VxeLine *lone = doc->root()->children()[2];
  tableCorrection(lone);
  EXPECT_FALSE(lone->attrGetBlock());
  EXPECT_EQ(lone->text(), "lone");
}

}  // namespace
