#include "app/script/lua_sandbox.h"

#include "app/script/lua_patterns.h"

#include <cstdlib>
#include <lua.hpp>
#include <stdexcept>

namespace {

// Instructions between two looks at the budget: rare enough to cost nothing, often enough to
// stop a loop within microseconds of its budget.
constexpr int kHookEvery = 1000;

// The registry key under which the interpreter finds its sandbox.
const char *const kSandboxKey = "vx.sandbox";

// The error handler of a protected call: the message, or a description of a non-text error.
int messageHandler(lua_State *ls) {
  if (!lua_isstring(ls, 1)) lua_pushstring(ls, luaL_typename(ls, 1));
  return 1;
}

}  // namespace

LuaSandbox *LuaSandbox::of(lua_State *ls) {
  lua_getfield(ls, LUA_REGISTRYINDEX, kSandboxKey);
  auto *sb = static_cast<LuaSandbox *>(lua_touserdata(ls, -1));
  lua_pop(ls, 1);
  return sb;
}

LuaSandbox::LuaSandbox(LuaLimits limits) : limits_(limits) {
  ls_ = lua_newstate(&LuaSandbox::alloc, this);
  if (!ls_) throw std::runtime_error("the script interpreter could not be created");
  lua_pushlightuserdata(ls_, this);
  lua_setfield(ls_, LUA_REGISTRYINDEX, kSandboxKey);
  openLibraries();
}

LuaSandbox::~LuaSandbox() {
  if (ls_) lua_close(ls_);
}

QString LuaSandbox::budgetErrorText(long long instructions) {
  return QStringLiteral("script stopped: it ran past its budget of %1 instructions").arg(instructions);
}

void *LuaSandbox::alloc(void *ud, void *ptr, std::size_t osize, std::size_t nsize) {
  auto *sb = static_cast<LuaSandbox *>(ud);
  // Without a block, osize names the kind of object, not a size held.
  std::size_t held = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    sb->used_ -= held;
    return nullptr;
  }
  if (nsize > held && sb->used_ - held + nsize > sb->limits_.memoryBytes) return nullptr;
  void *out = std::realloc(ptr, nsize);
  if (out) sb->used_ = sb->used_ - held + nsize;
  return out;
}

bool LuaSandbox::charge(long long instructions) {
  executed_ += instructions;
  if (!exhausted_ && executed_ <= limits_.instructions && std::chrono::steady_clock::now() <= deadline_)
    return false;
  // Once exhausted, the hook fires on every instruction: a pcall in the script may catch one
  // error, but the next instruction outside it raises the next.
  if (!exhausted_) {
    exhausted_ = true;
    lua_sethook(ls_, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
  }
  return true;
}

void LuaSandbox::spend(long long instructions) {
  if (budgetStarted_ && charge(instructions))
    throw std::runtime_error(budgetErrorText(limits_.instructions).toStdString());
}

void LuaSandbox::countHook(lua_State *ls, lua_Debug *) {
  LuaSandbox *sb = of(ls);
  if (!sb || !sb->charge(kHookEvery)) return;
  // The text is pushed before the long jump, so that no C++ object is alive across it.
  lua_pushstring(ls, budgetErrorText(sb->limits_.instructions).toUtf8().constData());
  lua_error(ls);
}

void LuaSandbox::budgetStart() {
  executed_ = 0;
  exhausted_ = false;
  budgetStarted_ = true;
  deadline_ = std::chrono::steady_clock::now() + limits_.time;
  lua_sethook(ls_, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookEvery);
}

void LuaSandbox::call(const QString &code, const char *chunkName, int results) {
  QByteArray bytes = code.toUtf8();
  int base = lua_gettop(ls_);
  lua_pushcfunction(ls_, &messageHandler);
  int status = luaL_loadbufferx(ls_, bytes.constData(), size_t(bytes.size()), chunkName, "t");
  if (status == LUA_OK) status = lua_pcall(ls_, 0, results, base + 1);
  if (status != LUA_OK) {
    std::string message = lua_isstring(ls_, -1) ? lua_tostring(ls_, -1) : "unknown script error";
    lua_settop(ls_, base);
    throw std::runtime_error(message);
  }
  lua_remove(ls_, base + 1);  // the handler; the results stay
}

// `load` of the sandbox: the base function with its mode forced to text.
int LuaSandbox::safeLoad(lua_State *ls) {
  int args = lua_gettop(ls);
  if (args < 3) lua_settop(ls, 3);
  lua_pushstring(ls, "t");
  lua_replace(ls, 3);
  lua_pushvalue(ls, lua_upvalueindex(1));
  lua_insert(ls, 1);
  lua_call(ls, lua_gettop(ls) - 1, LUA_MULTRET);
  return lua_gettop(ls);
}

void LuaSandbox::openLibraries() {
  luaL_requiref(ls_, "_G", luaopen_base, 1);
  lua_pop(ls_, 1);
  luaL_requiref(ls_, LUA_TABLIBNAME, luaopen_table, 1);
  lua_pop(ls_, 1);
  luaL_requiref(ls_, LUA_STRLIBNAME, luaopen_string, 1);
  lua_pop(ls_, 1);
  luaL_requiref(ls_, LUA_MATHLIBNAME, luaopen_math, 1);
  lua_pop(ls_, 1);

  // Base functions that reach files or bytecode.
  lua_pushglobaltable(ls_);
  for (const char *name : {"dofile", "loadfile", "require"}) {
    lua_pushnil(ls_);
    lua_setfield(ls_, -2, name);
  }
  lua_getfield(ls_, -1, "load");
  lua_pushcclosure(ls_, &LuaSandbox::safeLoad, 1);
  lua_setfield(ls_, -2, "load");

  // string.dump makes bytecode, which only a binary load would read.
  lua_getfield(ls_, -1, LUA_STRLIBNAME);
  lua_pushnil(ls_);
  lua_setfield(ls_, -2, "dump");
  lua_pop(ls_, 1);
  luaPatternsInstall(ls_);

  // os: the clock functions only. The full library is opened privately and not kept loaded.
  luaopen_os(ls_);
  lua_newtable(ls_);
  for (const char *name : {"time", "date", "clock", "difftime"}) {
    lua_getfield(ls_, -2, name);
    lua_setfield(ls_, -2, name);
  }
  lua_setfield(ls_, -3, LUA_OSLIBNAME);
  lua_pop(ls_, 1);  // the full os table
  lua_pop(ls_, 1);  // the globals
}
