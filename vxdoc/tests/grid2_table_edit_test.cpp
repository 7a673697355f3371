// Row and column commands of version-2 tables: each case is one undo step that a peer replays.
#include <gtest/gtest.h>

#include "cobase/errormsg.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/tests/grid2_test_util.h"

namespace {

qint64 attrOf(VxeLine *l, const LineAttr &a) {
  return l->attrGetInt(a);
}

// A block table whose cell (r, c) gets `attr`, and whose header cells have `widths`.
std::unique_ptr<VxeDoc> tableWith(int rows, int cols, int r, int c, Json attr, std::vector<int> widths = {},
                                  Json tableAttr = Json::object()) {
  GridMaker m;
  return docOf(m.root({m.blockTable(
      rows, cols,
      [&](int i, int j) {
        Json a = i == r && j == c ? attr : Json::object();
        if (i == 0 && j < int(widths.size())) a["cellW"] = widths[j];
        return a;
      },
      std::move(tableAttr))}));
}

TEST(Grid2Columns, AddGrowsTheMergesItFallsInto) {
  struct Case {
    int at;
    qint64 mergeH;
  } cases[] = {{1, 4}, {2, 3}, {0, 4}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.at);
    auto doc = tableWith(2, 4, 0, 0, {{"mergeH", 3}});
    VxeLine *t = block(*doc);
    VxeLine *added = nullptr;
    expectOneStep(*doc, [&] { added = opGrid2ColumnAddNext(cellAt(t, 1, k.at)->first(), {}); });
    EXPECT_EQ(attrOf(cellAt(t, 0, 0), LineAttr::mergeH), k.mergeH);
    EXPECT_EQ(added, cellAt(t, 1, k.at + 1));
    for (VxeLine *row : t->children()) EXPECT_EQ(row->childrenCount(), 5);
  }
}

TEST(Grid2Columns, AddWidensTheTable) {
  auto doc = tableWith(2, 2, -1, -1, {}, {100, 200});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { opGrid2ColumnAddNext(cellAt(t, 1, 0)->first(), {}); });
  EXPECT_EQ(attrOf(t, LineAttr::cellW), 400);
  // Every row's new cell carries the width.
  EXPECT_EQ(attrOf(cellAt(t, 0, 1), LineAttr::cellW), 100);
  EXPECT_EQ(attrOf(cellAt(t, 1, 1), LineAttr::cellW), 100);
  EXPECT_FALSE(cellAt(t, 1, 1)->textCounted());
  EXPECT_TRUE(cellAt(t, 1, 1)->first()->textCounted());
}

TEST(Grid2Columns, AddTakesTheWidthInPresentProportions) {
  auto doc = tableWith(2, 2, -1, -1, {}, {-1, -3}, {{"cellW", 300}});
  VxeLine *t = block(*doc);
  // On screen the first column is 100 wide: it is rewritten as -100 and the table grows by 100.
  Grid2RealWidth screen = [&](const VxeLine *l) { return l == cellAt(t, 0, 0) ? 100 : 200; };
  expectOneStep(*doc, [&] { opGrid2ColumnAddNext(cellAt(t, 1, 0)->first(), {}, screen); });
  EXPECT_EQ(attrOf(t, LineAttr::cellW), 400);
  EXPECT_EQ(attrOf(cellAt(t, 0, 1), LineAttr::cellW), -100);
  EXPECT_EQ(attrOf(cellAt(t, 0, 2), LineAttr::cellW), -200);
}

TEST(Grid2Columns, DeleteShrinksTheTable) {
  struct Case {
    std::vector<int> widths;
    int table;
    int column;
    bool fillH;
    qint64 after;
  } cases[] = {
      {{100, 150, 150}, 400, 0, false, 300},
      {{100, 150, 150}, 400, 0, true, 400},     // a filling table keeps its width
      {{200, -100, -300}, 600, 1, false, 500},  // the column's share of the free space: 400 / 400 x 100
      {{200, 100, -100}, 600, 2, false, 300},   // the last flexible column: the fixed rest
      {{0, 100, 200}, 500, 0, false, 500},      // width 0 and nothing flexible: no division by zero
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.after);
    Json ta{{"cellW", k.table}};
    if (k.fillH) ta["fillH"] = true;
    auto doc = tableWith(2, 3, -1, -1, {}, k.widths, ta);
    VxeLine *t = block(*doc);
    expectOneStep(*doc, [&] { opGrid2ColumnDelete(cellAt(t, 1, k.column)->first(), {}); });
    EXPECT_EQ(attrOf(t, LineAttr::cellW), k.after);
    EXPECT_EQ(t->first()->childrenCount(), 2);
  }
}

TEST(Grid2Columns, DeleteAnswersTheCellTakingThePlace) {
  auto doc = tableWith(2, 3, -1, -1, {});
  VxeLine *t = block(*doc);
  VxeLine *next = nullptr;
  expectOneStep(*doc, [&] { next = opGrid2ColumnDelete(cellAt(t, 1, 2)->first(), {}); });
  EXPECT_EQ(next, cellAt(t, 1, 1)->first());
  expectOneStep(*doc, [&] { next = opGrid2ColumnDelete(cellAt(t, 0, 0)->first(), {}); });
  EXPECT_EQ(next, cellAt(t, 0, 0)->first());
  // A single column stays.
  VxeLine *only = cellAt(t, 0, 0)->first();
  EXPECT_EQ(opGrid2ColumnDelete(only, {}), only);
  EXPECT_EQ(t->first()->childrenCount(), 1);
}

TEST(Grid2Columns, MergeReachingPastTheLastColumnIsShortened) {
  auto doc = tableWith(2, 3, 0, 0, {{"mergeH", 3}});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { opGrid2ColumnDelete(cellAt(t, 1, 2)->first(), {}); });
  EXPECT_EQ(attrOf(cellAt(t, 0, 0), LineAttr::mergeH), 2);
  expectOneStep(*doc, [&] { opGrid2ColumnDelete(cellAt(t, 1, 1)->first(), {}); });
  EXPECT_FALSE(cellAt(t, 0, 0)->attr().contains("mergeH"));
}

TEST(Grid2Rows, AddGrowsTheMergesItFallsInto) {
  struct Case {
    int at;
    qint64 mergeV;
  } cases[] = {{1, 4}, {2, 3}, {0, 4}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.at);
    // (0,0) covers three rows and two columns: it grows once.
    auto doc = tableWith(4, 3, 0, 0, {{"mergeV", 3}, {"mergeH", 2}});
    VxeLine *t = block(*doc);
    VxeLine *row = nullptr;
    expectOneStep(*doc, [&] { row = opGrid2RowAddNext(cellAt(t, k.at, 2)->first(), {}); });
    EXPECT_EQ(attrOf(cellAt(t, 0, 0), LineAttr::mergeV), k.mergeV);
    EXPECT_EQ(row, t->children()[k.at + 1]);
    EXPECT_EQ(row->childrenCount(), 3);
    EXPECT_FALSE(row->textCounted());
  }
}

TEST(Grid2Rows, AddCopiesTheRowsAttributes) {
  GridMaker m;
  Json t = m.blockTable(1, 2, [](int, int c) {
    return c == 0 ? Json{{"mergeH", 2}, {"va", "c"}} : Json::object();
  });
  t["l"][0]["l"][0]["l"][0]["a"] = {{"ha", "r"}};
  auto doc = docOf(m.root({t}));
  VxeLine *tb = block(*doc);
  VxeLine *row = nullptr;
  expectOneStep(*doc, [&] { row = opGrid2RowAddNext(cellAt(tb, 0, 1)->first(), {}); });
  EXPECT_EQ(row->first()->attrGetInt(LineAttr::mergeH), 2);
  EXPECT_EQ(row->first()->attrGetStr(LineAttr::va), "c");
  EXPECT_EQ(row->first()->first()->attrGetStr(LineAttr::ha), "r");
}

TEST(Grid2Rows, DeleteShortensTheMergesReachingIntoIt) {
  struct Case {
    int mergeRow;
    qint64 mergeV;
    qint64 after;
  } cases[] = {{0, 3, 2}, {1, 2, 0}, {0, 2, 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mergeRow);
    auto doc = tableWith(4, 2, k.mergeRow, 0, {{"mergeV", k.mergeV}});
    VxeLine *t = block(*doc);
    VxeLine *cell = cellAt(t, k.mergeRow, 0);
    VxeLine *next = nullptr;
    expectOneStep(*doc, [&] { next = opGrid2RowDelete(cellAt(t, 2, 1)->first(), {}); });
    EXPECT_EQ(attrOf(cell, LineAttr::mergeV), k.after);
    EXPECT_EQ(next, cellAt(t, 2, 1)->first());
    EXPECT_EQ(t->childrenCount(), 3);
  }
}

TEST(Grid2Rows, DeleteOfTheLastRowGoesOnAbove) {
  auto doc = tableWith(2, 2, 0, 1, {{"mergeV", 2}});
  VxeLine *t = block(*doc);
  VxeLine *next = nullptr;
  expectOneStep(*doc, [&] { next = opGrid2RowDelete(cellAt(t, 1, 1)->first(), {}); });
  EXPECT_EQ(next, cellAt(t, 0, 1)->first());
  EXPECT_FALSE(cellAt(t, 0, 1)->attr().contains("mergeV"));
  // The only row stays.
  EXPECT_EQ(opGrid2RowDelete(cellAt(t, 0, 0)->first(), {}), nullptr);
  EXPECT_EQ(t->childrenCount(), 1);
}

TEST(Grid2Rows, SeveralRowsInOneStep) {
  auto doc = tableWith(4, 2, -1, -1, {});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] {
    qint64 uid = doc->genUndoUid();
    VxeLine *a = cellAt(t, 1, 0)->first(), *b = cellAt(t, 2, 0)->first();
    opGrid2RowDelete(a, {}, uid);
    opGrid2RowDelete(b, {}, uid);
  });
  EXPECT_EQ(t->childrenCount(), 2);
}

TEST(Grid2Columns, HiddenToggleRefusals) {
  GridMaker m;
  Json nested = m.blockTable(1, 1);
  nested["l"][0]["l"][0]["l"][0] = m.table(2, 2);
  struct Case {
    Json table;
    std::function<VxeLine *(VxeLine *)> from;  // the line to toggle from, given the block line
    const char *refusal;
  } cases[] = {
      {nested, [](VxeLine *b) { return cellAt(cellAt(b, 0, 0)->first(), 0, 0)->first(); },
       "Hiding table in cell is not supported."},
      {m.blockTable(2, 2,
                    [](int r, int c) {
                      return r == 0 && c == 1 ? Json{{"colShow", false}} : Json::object();
                    }),
       [](VxeLine *b) { return cellAt(b, 1, 0)->first(); }, "At least one column must be shown."},
      {m.blockTable(2, 2,
                    [](int r, int c) {
                      return r == 1 && c == 0 ? Json{{"mergeH", 2}} : Json::object();
                    }),
       [](VxeLine *b) { return cellAt(b, 0, 1)->first(); }, "Can't hide the column in the merged cell."},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.refusal);
    auto doc = docOf(m.root({k.table}));
    nlohmann::json before = canon(*doc);
    try {
      grid2ColumnHiddenToggle(k.from(block(*doc)));
      ADD_FAILURE() << "no refusal";
    } catch (const ErrorMsg &e) {
      EXPECT_EQ(e.message(), k.refusal);
    }
    EXPECT_EQ(canon(*doc), before);
    EXPECT_TRUE(doc->undoList.empty());
  }
}

TEST(Grid2Columns, HiddenToggle) {
  auto doc = tableWith(2, 2, -1, -1, {});
  VxeLine *t = block(*doc);
  expectOneStep(*doc, [&] { grid2ColumnHiddenToggle(cellAt(t, 1, 1)->first()); });
  EXPECT_FALSE(cellAt(t, 0, 1)->attrGetBool(LineAttr::colShow));
  expectOneStep(*doc, [&] { grid2ColumnHiddenToggle(cellAt(t, 1, 1)->first()); });
  EXPECT_TRUE(cellAt(t, 0, 1)->attrGetBool(LineAttr::colShow));
}

// A command, its undo and its redo, and a peer replaying any of them, prepare the table once,
// after the last record: the counted flags must come out as the rule gives them, also where
// merges hide or give back cells that hold tables with merges of their own.
TEST(Grid2TableCommands, CountedFlagsEqualAFullPrepare) {
  enum class Cmd { rowAdd, rowDelete, columnAdd, columnDelete };
  struct Case {
    Cmd cmd;
    int at;  // the row or column
  } cases[] = {{Cmd::rowAdd, 0},       {Cmd::rowAdd, 1},       {Cmd::rowAdd, 3},      {Cmd::rowDelete, 0},
               {Cmd::rowDelete, 1},    {Cmd::rowDelete, 3},    {Cmd::columnAdd, 0},   {Cmd::columnAdd, 2},
               {Cmd::columnDelete, 0}, {Cmd::columnDelete, 1}, {Cmd::columnDelete, 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.cmd) << " at " << k.at);
    // (0,0) covers (1,0) and (2,0); (1,0) holds a table whose top cell covers the one below, as
    // does the table in the shown cell (0,2); (3,2) was turned into a table.
    GridMaker m;
    auto merged = [](int r, int c) { return r == 0 && c == 0 ? Json{{"mergeV", 2}} : Json::object(); };
    Json t = m.blockTable(4, 3, [](int r, int c) {
      return r == 0 && c == 0 ? Json{{"mergeV", 3}} : Json::object();
    });
    t["l"][1]["l"][0]["l"][0] = m.blockTable(2, 2, merged);
    t["l"][0]["l"][2]["l"][0] = m.blockTable(2, 1, merged);
    t["l"][3]["l"][2] = m.table(2, 1);
    auto doc = docOf(m.root({t}));
    VxeLine *b = block(*doc);
    ASSERT_TRUE(countedAgainstRule(*doc).empty());
    expectOneStep(*doc, [&] {
      switch (k.cmd) {
        case Cmd::rowAdd:
          ASSERT_TRUE(opGrid2RowAddNext(cellAt(b, k.at, 1)->first(), {}));
          break;
        case Cmd::rowDelete:
          opGrid2RowDelete(cellAt(b, k.at, 1)->first(), {});
          break;
        case Cmd::columnAdd:
          ASSERT_TRUE(opGrid2ColumnAddNext(cellAt(b, 0, k.at)->first(), {}));
          break;
        case Cmd::columnDelete:
          opGrid2ColumnDelete(cellAt(b, 0, k.at)->first(), {});
          break;
      }
    });
    EXPECT_EQ(countedAgainstRule(*doc), std::vector<qint64>());
  }
}

}  // namespace
