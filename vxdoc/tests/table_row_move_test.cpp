// Row moves of version-2 tables: each move is one undo step that a peer replays, and the column
// widths stay on the first row.
#include <gtest/gtest.h>

#include "vxdoc/blocks/table_row_move.h"
#include "vxdoc/tests/grid2_test_util.h"
#include "vxdoc/tests/step_check.h"

namespace {

// Per row, the text of its first cell's line.
std::vector<std::string> rowNames(VxeLine *table) {
  std::vector<std::string> out;
  for (VxeLine *row : table->children()) out.push_back(row->first()->first()->text().toStdString());
  return out;
}

std::vector<qint64> firstRowWidths(VxeLine *table) {
  std::vector<qint64> out;
  for (VxeLine *c : table->first()->children()) out.push_back(c->attrGetInt(LineAttr::cellW));
  return out;
}

// A 4 x 2 table whose first-row cells are 70 and 80 wide; `merge` puts a vertical merge on a
// cell (row, column, span).
struct Merge {
  int row = -1, col = -1, span = 0;
};
std::unique_ptr<VxeDoc> tableDoc(int header, Merge merge = {}) {
  GridMaker m;
  Json t = m.blockTable(
      4, 2,
      [&](int r, int c) {
        Json a = Json::object();
        if (r == 0) a["cellW"] = 70 + 10 * c;
        if (r == merge.row && c == merge.col) a["mergeV"] = merge.span;
        return a;
      },
      header ? Json{{"gridHeader", header}} : Json::object());
  return docOf(m.root({t}));
}

TEST(TableRowMove, RefusedMovesChangeNothing) {
  struct Case {
    const char *name;
    int header, row;
    bool up;
  } cases[] = {
      {"down from the last header row", 1, 0, false},
      {"down from the last row", 0, 3, false},
      {"up from the first row", 0, 0, true},
      {"up into the header", 1, 1, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    auto doc = tableDoc(k.header);
    VxeLine *row = block(*doc)->children()[k.row];
    StepCheck check(*doc);
    EXPECT_FALSE(k.up ? opRowMoveUp(row) : opRowMoveDown(row));
    check.unchanged();
  }
}

TEST(TableRowMove, MovesPassTheRowsMergesTie) {
  using Names = std::vector<std::string>;
  struct Case {
    const char *name;
    Merge merge;
    int row;
    bool up;
    Names after;
  } cases[] = {
      {"down one row", {}, 1, false, {"0.0", "2.0", "1.0", "3.0"}},
      {"down the first row: the next row takes the widths", {}, 0, false, {"1.0", "0.0", "2.0", "3.0"}},
      {"down past the rows a merge ties", {2, 1, 2}, 1, false, {"0.0", "2.0", "3.0", "1.0"}},
      {"up one row", {}, 2, true, {"0.0", "2.0", "1.0", "3.0"}},
      {"up past a merge from the first row: the row takes the widths",
       {0, 1, 2},
       2,
       true,
       {"2.0", "0.0", "1.0", "3.0"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    auto doc = tableDoc(0, k.merge);
    VxeLine *t = block(*doc);
    VxeLine *row = t->children()[k.row];
    expectOneStep(*doc, [&] { EXPECT_TRUE(k.up ? opRowMoveUp(row) : opRowMoveDown(row)); });
    EXPECT_EQ(rowNames(t), k.after);
    EXPECT_EQ(firstRowWidths(t), (std::vector<qint64>{70, 80}));
    for (int r = 1; r < t->childrenCount(); ++r)
      for (VxeLine *c : t->children()[r]->children()) EXPECT_EQ(c->attrGetInt(LineAttr::cellW), 0);
  }
}

TEST(TableRowMove, RowsHeldByOneMergeExchangeTheirOtherCells) {
  // (1, 1) covers (2, 1): moving row 2 up exchanges the first column's cells only.
  auto doc = tableDoc(0, {1, 1, 2});
  VxeLine *t = block(*doc);
  VxeLine *row = t->children()[2];
  VxeLine *merged = t->children()[1]->children()[1];
  expectOneStep(*doc, [&] { EXPECT_TRUE(opRowMoveUp(row)); });
  EXPECT_EQ(rowNames(t), (std::vector<std::string>{"0.0", "2.0", "1.0", "3.0"}));
  EXPECT_EQ(t->children()[1]->children()[1], merged);
  EXPECT_EQ(t->children()[2]->children()[1]->first()->text(), "2.1");
}

TEST(TableRowMove, ExchangedWithTheFirstRowTheWidthsStayOnTop) {
  // (0, 1) covers (1, 1): row 1 and the first row exchange their first cells.
  auto doc = tableDoc(0, {0, 1, 2});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { EXPECT_TRUE(opRowMoveUp(t->children()[1])); });
  EXPECT_EQ(rowNames(t), (std::vector<std::string>{"1.0", "0.0", "2.0", "3.0"}));
  EXPECT_EQ(firstRowWidths(t), (std::vector<qint64>{70, 80}));
  EXPECT_EQ(t->children()[1]->first()->attrGetInt(LineAttr::cellW), 0);
}

}  // namespace
