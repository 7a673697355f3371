#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <lua.hpp>
#include <memory>
#include <string>

#include "app/script/lua_sandbox.h"

namespace {

// Shows every value a call returns, with its type, so that two interpreters can be compared.
const char *const kShow = R"(
show = function(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(out, '|')
end
all = function(s, p)
  local out = {}
  for a, b in string.gmatch(s, p) do out[#out + 1] = tostring(a) .. ',' .. tostring(b) end
  return table.concat(out, ';')
end
)";

// The stock interpreter with its own string library: what our pattern functions must equal.
class StockLua {
 public:
  StockLua() : ls_(luaL_newstate()) {
    luaL_openlibs(ls_);
    run(kShow, 0);
  }
  ~StockLua() { lua_close(ls_); }
  std::string eval(const std::string &expr) {
    run("return show(" + expr + ")", 1);
    std::string out = lua_tostring(ls_, -1);
    lua_settop(ls_, 0);
    return out;
  }

 private:
  void run(const std::string &code, int results) {
    // The sandbox's chunk name, so that errors name the same place.
    if (luaL_loadbuffer(ls_, code.data(), code.size(), "=test") != LUA_OK ||
        lua_pcall(ls_, 0, results, 0) != LUA_OK)
      throw std::runtime_error(lua_tostring(ls_, -1));
  }
  lua_State *ls_;
};

class LuaPatternsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.budgetStart();
    sandbox.call(kShow, "=show", 0);
  }
  std::string eval(const std::string &expr) {
    sandbox.budgetStart();
    sandbox.call(QString::fromStdString("return show(" + expr + ")"), "=test", 1);
    std::string out = lua_tostring(sandbox.state(), -1);
    lua_settop(sandbox.state(), 0);
    return out;
  }
  QString errorOf(const std::string &code) {
    sandbox.budgetStart();
    try {
      sandbox.call(QString::fromStdString(code), "=test", 0);
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return "(no error)";
  }

  LuaSandbox sandbox{LuaLimits{2'000'000, std::chrono::milliseconds(2000), 32u << 20}};
  StockLua stock;
};

// Every form of the pattern language, and every error it raises, answers what the stock
// functions answer.
TEST_F(LuaPatternsTest, ResultsEqualTheStockFunctions) {
  const char *cases[] = {
      // find: plain, special-free, anchors, init, captures
      "string.find('hello world', 'o w')",
      "string.find('hello', 'l', 1, true)",
      "string.find('a.b', '.', 1, true)",
      "string.find('a.b', '%.')",
      "string.find('hello', 'l', -2)",
      "string.find('hello', 'l', -100)",
      "string.find('hello', 'x', 10)",
      "string.find('hello', '', 6)",
      "string.find('hello', '', 7)",
      "string.find('hello', '^h(e)(l+)')",
      "string.find('hello', '^e')",
      "string.find('a\\0b', '\\0b')",
      "string.find('a\\0b', '%z')",
      "('abc'):find('b()')",
      // match: classes, sets, repetitions, frontier, balance, back references
      "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
      "string.match('  trim  ', '^%s*(.-)%s*$')",
      "string.match('2024-03-05', '(%d+)-(%d+)-(%d+)')",
      "string.match('[[x]]', '%[(.*)%]')",
      "string.match('aXb', '[%u]')",
      "string.match('a-b', '[a%-]+')",
      "string.match('f(a(b)c)d', '%b()')",
      "string.match('THE (quick) fox', '%f[%a]%a+%f[%A]')",
      "string.match('say \"hi\" ok', '([\"\\'])(.-)%1')",
      "string.match('abc', '[^a]+')",
      "string.match('x^y', 'x^y')",
      "string.match('end$', 'd$')",
      "string.match('a$b', 'a$b')",
      "string.match('aaa', 'a-b')",
      "string.match('aaab', 'a-b')",
      "string.match('ab', 'a?b?c?')",
      "string.match('12ab', '%x+')",
      "string.match('hello', '()ll()')",
      "string.match('', '.*')",
      // gmatch, gsub with every kind of replacement
      "all('one two  three', '%a+')",
      "all('k1=v1, k2=v2', '(%w+)=(%w+)')",
      "all('abc', '')",
      "all('^a^a', '^a')",
      "string.gsub('hello world', 'o', '0')",
      "string.gsub('hello world', 'o', '0', 1)",
      "string.gsub('hello', '', '-')",
      "string.gsub('abc', '%w', '%0%0')",
      "string.gsub('hello world', '(%w+)', '<%1>')",
      "string.gsub('abc', '()', '%1')",
      "string.gsub('50%', '%%', '%%%%')",
      "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
      "string.gsub('$name $x', '%$(%w+)', {name = 'Ann'})",
      "string.gsub('a b c', '%a', function(c) return c:upper() end)",
      "string.gsub('a b c', '%a', function(c) if c == 'b' then return false end return 1 end)",
      "string.gsub('abc', '^a', 'X')",
      "string.gsub('aaa', 'a*', '-')",
      "string.gsub('abc', 'x*', '-')",
      // errors, through pcall
      "pcall(string.find, 'a', '%')",
      "pcall(string.find, 'a', '[a')",
      "pcall(string.find, 'a', '(a')",
      "pcall(string.find, 'a', 'a)')",
      "pcall(string.find, 'a', '%1')",
      "pcall(string.find, 'a', '%b')",
      "pcall(string.find, 'a', '%fa')",
      "pcall(string.match, 'a', string.rep('(', 33) .. 'a' .. string.rep(')', 33))",
      "pcall(string.match, string.rep('a', 300), string.rep('a?', 300))",
      "pcall(string.gsub, 'a', 'a', '%2')",
      "pcall(string.gsub, 'a', 'a', '%x')",
      "pcall(string.gsub, 'a', 'a', true)",
      "pcall(string.gsub, 'a', 'a', function() return {} end)",
      "pcall(string.find)",
      // called from script code: the message names the caller's place
      "select(2, pcall(function() return string.find('a', '%') end))",
      "select(2, pcall(function() return ('x'):gsub('x', '%2') end))",
      "select(2, pcall(function() return string.gsub('a', 'a', function() return {} end) end))",
      "select(2, pcall(function() return string.match('a', '(()') end))",
      "select(2, pcall(function() for a in ('a'):gmatch('%f') do end end))",
      "pcall(string.find, 'a', {})",
  };
  for (const char *c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(eval(c), stock.eval(c));
  }
  EXPECT_EQ(eval("select(2, pcall(function() return string.find('a', '%') end))"),
            "string:test:1: malformed pattern (ends with '%')");
}

// Patterns whose backtracking has no end in a human lifetime stop with the budget error, well
// within the time budget, and the interpreter is usable afterwards.
TEST_F(LuaPatternsTest, BacktrackingStopsAtTheBudget) {
  const char *runaways[] = {
      "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
      "string.match(string.rep('a', 100000), '.-.-.-.-.-b')",
      "for w in string.gmatch(string.rep('a', 100000), '.-.-.-.-b') do end",
      "string.gsub(string.rep('a', 100000), '.*.*.*b', '')",
      "string.find(string.rep('a', 3000000), string.rep('a', 1000000) .. 'b', 1, true)",
      // A pcall in the script does not swallow the stop.
      "while true do pcall(string.find, string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40)) "
      "end",
  };
  for (const char *code : runaways) {
    SCOPED_TRACE(code);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(errorOf(code), LuaSandbox::budgetErrorText(2'000'000));
    EXPECT_LT(timer.elapsed(), 3000);
  }
  EXPECT_EQ(eval("string.find('abc', 'b')"), "number:2|number:2");
}

// A replacement function's own instructions count as well, and its errors pass through.
TEST_F(LuaPatternsTest, ReplacementFunctionsRunUnderTheBudget) {
  EXPECT_EQ(errorOf("string.gsub('ab', '%a', function() while true do end end)"),
            LuaSandbox::budgetErrorText(2'000'000));
  EXPECT_TRUE(errorOf("string.gsub('ab', '%a', function() error('stop here') end)").contains("stop here"));
  EXPECT_EQ(eval("string.gsub('ab', '%a', '%0!')"), "string:a!b!|number:2");
}

}  // namespace
