#include "app/script/my_lua.h"

#include <algorithm>
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "app/script/cell_functions.h"
#include "app/script/lua_guarded.h"
#include "cobase/utils.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/lines/doc_ui.h"

namespace {

std::unique_ptr<MyLua> &slot() {
  static std::unique_ptr<MyLua> engine;
  return engine;
}

const char *const kMyLuaKey = "vx.engine";
const char *const kProcMarker = "__VXE_PROC__";

// globals[key] = the value on top (popped), without metamethods.
void globalRawSet(lua_State *ls, const std::string &key) {
  lua_pushlstring(ls, key.data(), key.size());
  lua_insert(ls, -2);
  lua_rawset(ls, 1);
}

MyLua *myLuaOf(lua_State *ls) {
  lua_getfield(ls, LUA_REGISTRYINDEX, kMyLuaKey);
  auto *engine = static_cast<MyLua *>(lua_touserdata(ls, -1));
  lua_pop(ls, 1);
  return engine;
}

}  // namespace

MyLua::MyLua(LuaLimits limits) : limits_(limits) {}
MyLua::~MyLua() = default;

MyLua *MyLua::g() {
  return slot().get();
}
void MyLua::install(std::unique_ptr<MyLua> engine) {
  slot() = std::move(engine);
}

void MyLua::init() {
  sandbox_ = std::make_unique<LuaSandbox>(limits_);
  lua_State *ls = sandbox_->state();
  lua_pushlightuserdata(ls, this);
  lua_setfield(ls, LUA_REGISTRYINDEX, kMyLuaKey);
  cellFunctionsRegister(ls, this);

  // A missing global name reaches vxeProc through the globals table's __index: only the
  // globals table carries the marker, so no other table's lookups are changed.
  lua_pushglobaltable(ls);
  lua_pushinteger(ls, 1);
  lua_setfield(ls, -2, kProcMarker);
  lua_newtable(ls);
  lua_pushcfunction(ls, &luaGuarded<&MyLua::vxeProc>);
  lua_setfield(ls, -2, "__index");
  lua_setmetatable(ls, -2);
  lua_pop(ls, 1);
}

void MyLua::requireInit() const {
  if (!sandbox_) throw std::runtime_error("the script engine is not started");
}

void MyLua::set(MyLuaNote note, VxeSubDoc *subDoc, qint64 lineId) {
  requireInit();
  note_ = note;
  subDoc_ = subDoc;
  lineId_ = lineId;
  lua_settop(sandbox_->state(), 0);
}

void MyLua::referencedAdd(VxeLineUi *line) {
  if (line) referenced_.push_back(line);
}

int MyLua::vxeProc(lua_State *ls) {
  // __index(globals, key): a global name that a lookup missed.
  if (lua_type(ls, 2) != LUA_TSTRING) return 0;
  MyLua *engine = myLuaOf(ls);
  std::string key = lua_tostring(ls, 2);
  if (!engine || (key != "it" && key != "row")) return 0;
  if (key == "it")
    cellPush(ls, engine->lineId_);
  else
    rowCellsPush(ls, engine->lineId_);
  lua_pushvalue(ls, -1);
  globalRawSet(ls, key);
  QString name = QString::fromStdString(key);
  if (std::find(engine->lazyNames_.begin(), engine->lazyNames_.end(), name) == engine->lazyNames_.end())
    engine->lazyNames_.push_back(name);
  return 1;
}

void MyLua::run(const QString &code) {
  requireInit();
  lua_State *ls = sandbox_->state();
  referenced_.clear();
  lua_pushglobaltable(ls);
  for (const QString &name : lazyNames_) {
    lua_pushnil(ls);
    lua_setfield(ls, -2, name.toUtf8().constData());
  }
  lua_pop(ls, 1);

  sandbox_->budgetStart();
  sandbox_->call(code, "=script", 1);

  VxeLine *line = subDoc_ ? subDoc_->lineByUid(lineId_) : nullptr;
  if (!line) throw std::runtime_error("invalid lineId[" + std::to_string(lineId_) + "]");
  if (auto *ui = dynamic_cast<VxeLineUi *>(line)) ui->refUpdate(referenced_);
}

std::optional<QString> MyLua::expression(const QString &text) {
  requireInit();
  lua_State *ls = sandbox_->state();
  int before = lua_gettop(ls);
  run(QStringLiteral("return ( ") + text + QStringLiteral(" )"));
  if (lua_gettop(ls) <= before) return QStringLiteral("none");
  std::optional<QString> out;
  switch (lua_type(ls, before + 1)) {
    case LUA_TNIL:
      break;
    case LUA_TNUMBER:
      out = double2str(lua_tonumber(ls, before + 1));
      break;
    case LUA_TSTRING: {
      size_t len = 0;
      const char *s = lua_tolstring(ls, before + 1, &len);
      out = QString::fromUtf8(s, qsizetype(len));
      break;
    }
    case LUA_TNONE:
      out = QStringLiteral("none");
      break;
    default:
      out = QStringLiteral("unknown");
  }
  lua_settop(ls, before);
  return out;
}
