#include <QElapsedTimer>

#include "grid_fixture.h"

namespace {

using MyLuaTest = GridScriptTest;

TEST_F(MyLuaTest, ExpressionResultsByKind) {
  struct Case {
    const char *expr;
    std::optional<QString> want;
  };
  const Case cases[] = {
      {"1 + 2", QString("3")},
      {"5 / 2", QString("2.5")},
      {"10 * 10", QString("100")},
      {"'a' .. 'b'", QString("ab")},
      {"nil", std::nullopt},
      {"1 < 2", QString("unknown")},
      {"{}", QString("unknown")},
      {"print", QString("unknown")},
      {"  1 + 1  ", QString("2")},
      {"math.floor(2.7)", QString("2")},
      {"string.upper('x')", QString("X")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(eval(2, c.expr), c.want);
  }
}

TEST_F(MyLuaTest, LazyGlobalsAreMadeAgainForEveryRun) {
  EXPECT_EQ(eval(100, "it:text()"), "1");
  EXPECT_EQ(eval(111, "it:text()"), "4");  // a second line sees its own `it`
  EXPECT_EQ(eval(110, "row:len()"), "3");
  EXPECT_EQ(eval(110, "row:sum()"), "4");  // 3 + 4; its own cell is not counted
}

TEST_F(MyLuaTest, GlobalsPersistAndMissingOnesAreNil) {
  lua.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), 2);
  lua.run("x = 41");
  EXPECT_EQ(eval(2, "x + 1"), "42");
  EXPECT_EQ(eval(2, "undefinedName"), std::nullopt);
  EXPECT_EQ(eval(2, "rawget(_G, '__VXE_PROC__')"), "1");
}

TEST_F(MyLuaTest, FailuresCarryTheInterpretersMessage) {
  EXPECT_TRUE(errorOf(2, "1 +").contains("unexpected symbol")) << errorOf(2, "1 +").toStdString();
  EXPECT_TRUE(errorOf(2, "missing()").contains("attempt to call")) << errorOf(2, "missing()").toStdString();
  EXPECT_EQ(errorOf(999, "1"), "invalid lineId[999]");
  MyLua cold;
  EXPECT_THROW(cold.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), 2), std::runtime_error);
  EXPECT_THROW(cold.expression("1"), std::runtime_error);
}

// Notes come from other users: nothing in a script reaches files, programs, modules or bytecode.
TEST_F(MyLuaTest, SandboxRefusesEveryWayOut) {
  const char *forbidden[] = {
      "io.open('/etc/passwd')",
      "os.execute('true')",
      "os.remove('x')",
      "os.getenv('HOME')",
      "os.exit()",
      "require('os')",
      "dofile('/etc/passwd')",
      "loadfile('/etc/passwd')",
      "package.loadlib('x', 'y')",
      "debug.getinfo(1)",
      "string.dump(print)",
      "coroutine.create(print)",
      "load(string.char(27) .. 'Lua')()",
  };
  for (const char *code : forbidden) {
    SCOPED_TRACE(code);
    EXPECT_NE(errorOf(2, code), "(no error)");
  }
  // What stays: text chunks through load, and the clock functions of os.
  EXPECT_EQ(eval(2, "load('return 7')()"), "7");
  EXPECT_EQ(eval(2, "type(os.time())"), "number");
  EXPECT_EQ(eval(2, "type(os.clock()) .. type(os.date('%Y')) .. type(os.difftime(2, 1))"),
            "numberstringnumber");
}

TEST_F(MyLuaTest, EndlessLoopEndsWithTheBudgetError) {
  QElapsedTimer timer;
  timer.start();
  QString error = errorOf(2, "(function() while true do end end)()");
  EXPECT_EQ(error, QStringLiteral("script stopped: it ran past its budget of 2000000 instructions"));
  // A pcall inside the script cannot swallow the stop.
  error = errorOf(2, "(function() while true do pcall(function() while true do end end) end end)()");
  EXPECT_TRUE(error.contains("ran past its budget")) << error.toStdString();
  EXPECT_LT(timer.elapsed(), 10000);
  // The engine works again afterwards.
  EXPECT_EQ(eval(2, "1 + 1"), "2");
}

TEST_F(MyLuaTest, TimeBudgetHoldsWhenInstructionsAreCheap) {
  MyLua slow{LuaLimits{1'000'000'000'000, std::chrono::milliseconds(50), 32u << 20}};
  slow.init();
  slow.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), 2);
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(slow.expression("(function() while true do end end)()"), std::runtime_error);
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(MyLuaTest, MemoryCapStopsAGrowingScript) {
  QString error =
      errorOf(2, "(function() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end end)()");
  EXPECT_TRUE(error.contains("not enough memory")) << error.toStdString();
  error = errorOf(2, "string.rep('x', 1 << 30)");
  EXPECT_TRUE(error.contains("not enough memory")) << error.toStdString();
  EXPECT_EQ(eval(2, "1 + 1"), "2");
}

}  // namespace
