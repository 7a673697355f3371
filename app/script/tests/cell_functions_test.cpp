#include "grid_fixture.h"

namespace {

using CellFunctionsTest = GridScriptTest;

TEST_F(CellFunctionsTest, RowAndColumnCollectFirstContentLines) {
  load({{"1", "2", "x"}, {"3", "4", "y"}, {"5", "6", "z"}});
  EXPECT_EQ(eval(2, "Cell.new(100):row():len()"), "3");
  EXPECT_EQ(eval(2, "Cell.new(100):row({from = 2}):len()"), "2");
  EXPECT_EQ(eval(2, "Cell.new(101):col():sum()"), "12");
  EXPECT_EQ(eval(2, "Cell.new(101):col({from = 2}):sum()"), "10");
  EXPECT_EQ(eval(2, "Cells.new({100, 110, 120}):sum()"), "9");
}

TEST_F(CellFunctionsTest, ReadCellsBecomeTheRunningLinesReferences) {
  lua.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), 102);
  EXPECT_EQ(lua.expression("row:sum()"), "3");
  auto *total = static_cast<VxeLineUi *>(doc->rootSubDoc()->lineByUid(102));
  ASSERT_TRUE(total->refs);
  std::vector<qint64> uids;
  for (VxeLineUi *l : *total->refs) uids.push_back(l->uid);
  EXPECT_EQ(uids, (std::vector<qint64>{100, 101}));  // its own cell is not a reference
  auto *read = static_cast<VxeLineUi *>(doc->rootSubDoc()->lineByUid(100));
  ASSERT_TRUE(read->refBy);
  EXPECT_EQ(read->refBy->size(), 1u);
}

TEST_F(CellFunctionsTest, TextWritesWithoutAnUndoEntry) {
  size_t undoBefore = doc->undoList.size();
  lua.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), 2);
  lua.run("Cell.new(102):text('total')");
  EXPECT_EQ(textOf(102), "total");
  lua.run("Cell.new(102):text('total')");  // unchanged: nothing applied
  EXPECT_EQ(doc->undoList.size(), undoBefore);
  EXPECT_EQ(eval(2, "Cell.new(102):text()"), "total");
}

TEST_F(CellFunctionsTest, HeaderRowIsLeftOutOfSums) {
  load({{"10", "20"}, {"1", "2"}, {"3", "4"}}, 1);
  EXPECT_EQ(eval(2, "Cell.new(100):col():sum()"), "4");
  load({{"10", "20"}, {"1", "2"}, {"3", "4"}}, 0);
  EXPECT_EQ(eval(2, "Cell.new(100):col():sum()"), "14");
}

TEST_F(CellFunctionsTest, WrongArgumentsAreErrors) {
  struct Case {
    const char *code;
    const char *contains;
  };
  const Case cases[] = {
      {"Cell.new()", "wrong number of arguments[0]"},
      {"Cell.new(1, 2)", "wrong number of arguments[2]"},
      {"Cell.new(1.5)", "no integer representation"},
      {"Cells.new()", "wrong number of arguments"},
      {"Cells.new({1.5})", "no integer representation"},
      {"Cell.new(100):text('a', 'b')", "wrong number of arguments"},
      {"Cell.new(100):text({})", "string expected"},
      {"Cell.new(4242):text()", "invalid line uid[4242]"},
      {"Cell.new(2):row()", "not in a grid cell"},
      {"(function() Cell.new(100):text('x') return Cells.new({100}):sum() end)()", "not an integer[x]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    QString error = errorOf(2, c.code);
    EXPECT_NE(error, "(no error)");
    EXPECT_TRUE(error.contains(c.contains)) << error.toStdString();
  }
  EXPECT_EQ(eval(2, "sum(1, 2)"), std::nullopt);
  EXPECT_EQ(lua.console, (std::vector<QString>{"sum called"}));
}

}  // namespace
