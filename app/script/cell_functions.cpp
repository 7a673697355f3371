#include "app/script/cell_functions.h"

#include <lua.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/script/lua_guarded.h"
#include "app/script/my_lua.h"
#include "app/script/script_line.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"

namespace {

const char *const kCellClass = "VxCellClass";
const char *const kCellsClass = "VxCellsClass";
const char *const kEngineKey = "vx.cells.engine";

// The bodies below report failures as C++ exceptions and never call a raising Lua function
// while C++ objects live: the interpreter's errors are long jumps, which would skip their
// destructors. `guarded` turns the exception into the interpreter's error after every such
// object is gone.
[[noreturn]] void fail(const QString &message) {
  throw std::runtime_error(message.toStdString());
}

MyLua &engineOf(lua_State *ls) {
  lua_getfield(ls, LUA_REGISTRYINDEX, kEngineKey);
  auto *engine = static_cast<MyLua *>(lua_touserdata(ls, -1));
  lua_pop(ls, 1);
  if (!engine || !engine->note().doc) fail(QStringLiteral("no note for the script"));
  return *engine;
}

// The line of `uid` in the note's main sub-document.
VxeLine *lineOf(lua_State *ls, qint64 uid) {
  VxeLine *line = engineOf(ls).note().doc->rootSubDoc()->lineByUid(uid);
  if (!line) fail(QStringLiteral("invalid line uid[%1]").arg(uid));
  return line;
}

qint64 integerArg(lua_State *ls, int idx) {
  int isInt = 0;
  lua_Integer v = lua_tointegerx(ls, idx, &isInt);
  if (!isInt) fail(QStringLiteral("bad argument #%1 (number has no integer representation)").arg(idx));
  return qint64(v);
}

void tableArg(lua_State *ls, int idx) {
  if (lua_type(ls, idx) != LUA_TTABLE) fail(QStringLiteral("bad argument #%1 (table expected)").arg(idx));
}

// The uid at element 1 of the Cell at `idx`.
qint64 cellUid(lua_State *ls, int idx) {
  tableArg(ls, idx);
  lua_rawgeti(ls, idx, 1);
  int isInt = 0;
  lua_Integer uid = lua_tointegerx(ls, -1, &isInt);
  lua_pop(ls, 1);
  if (!isInt) fail(QStringLiteral("bad argument #%1 (a Cell holding a line uid expected)").arg(idx));
  return qint64(uid);
}

// The uids of the Cells (or plain list) at `idx`, elements 1 .. its raw length.
std::vector<qint64> uidList(lua_State *ls, int idx) {
  tableArg(ls, idx);
  std::vector<qint64> uids;
  auto n = lua_Integer(lua_rawlen(ls, idx));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(ls, idx, i);
    int isInt = 0;
    lua_Integer uid = lua_tointegerx(ls, -1, &isInt);
    lua_pop(ls, 1);
    if (!isInt) fail(QStringLiteral("element %1 has no integer representation").arg(i));
    uids.push_back(qint64(uid));
  }
  return uids;
}

// The optional {from = n} argument at `idx` (1-based): the 0-based index to start from.
int fromIndex(lua_State *ls, int idx) {
  if (lua_gettop(ls) != idx || lua_type(ls, idx) != LUA_TTABLE) return 0;
  lua_pushliteral(ls, "from");
  lua_rawget(ls, idx);
  int isInt = 0;
  lua_Integer from = lua_tointegerx(ls, -1, &isInt);
  lua_pop(ls, 1);
  return isInt && from > 1 ? int(from - 1) : 0;
}

void cellsPush(lua_State *ls, const std::vector<qint64> &uids) {
  lua_createtable(ls, int(uids.size()), 0);
  for (size_t i = 0; i < uids.size(); ++i) {
    lua_pushinteger(ls, uids[i]);
    lua_rawseti(ls, -2, lua_Integer(i + 1));
  }
  luaL_setmetatable(ls, kCellsClass);
}

// A cell's first content line stands for it; it is recorded as read unless it is `own`'s.
void collect(MyLua &engine, VxeLine *cell, VxeLine *own, std::vector<qint64> &uids) {
  VxeLine *content = cell->first();
  if (!content) return;
  uids.push_back(content->uid);
  if (cell != own) engine.referencedAdd(dynamic_cast<VxeLineUi *>(content));
}

VxeLine *legacyCell(VxeLine *line) {
  VxeLine *cell = gridCellGet(line);
  if (!cell || !cell->parent()) fail(QStringLiteral("the line is not in a grid cell"));
  return cell;
}

std::vector<qint64> rowUids(lua_State *ls, qint64 uid, int from) {
  MyLua &engine = engineOf(ls);
  VxeLine *cell = legacyCell(lineOf(ls, uid));
  VxeLine *row = cell->parent();
  std::vector<qint64> uids;
  for (int i = from; i < row->childrenCount(); ++i) collect(engine, row->children()[size_t(i)], cell, uids);
  return uids;
}

int cellNew(lua_State *ls) {
  int args = lua_gettop(ls);
  if (args != 1) fail(QStringLiteral("wrong number of arguments[%1]").arg(args));
  cellPush(ls, integerArg(ls, 1));
  return 1;
}

int cellText(lua_State *ls) {
  qint64 uid = cellUid(ls, 1);
  int args = lua_gettop(ls);
  if (args > 2) fail(QStringLiteral("wrong number of arguments"));
  VxeLine *line = lineOf(ls, uid);
  if (args == 1) {
    QByteArray text = line->text().toUtf8();
    lua_pushlstring(ls, text.constData(), size_t(text.size()));
    return 1;
  }
  if (lua_type(ls, 2) != LUA_TSTRING) fail(QStringLiteral("bad argument #2 (string expected)"));
  size_t len = 0;
  const char *s = lua_tolstring(ls, 2, &len);
  QString text = QString::fromUtf8(s, qsizetype(len));
  MyLua &engine = engineOf(ls);
  if (line->text() != text) {
    scriptLineWrite(line, text);
    engine.note().doc->testCheck();
  }
  if (engine.note().controller) engine.note().controller->notiLineRefresh(line);
  return 0;
}

int cellRow(lua_State *ls) {
  qint64 uid = cellUid(ls, 1);
  cellsPush(ls, rowUids(ls, uid, fromIndex(ls, 2)));
  return 1;
}

int cellCol(lua_State *ls) {
  qint64 uid = cellUid(ls, 1);
  int from = fromIndex(ls, 2);
  MyLua &engine = engineOf(ls);
  VxeLine *line = lineOf(ls, uid);
  VxeLine *cell = legacyCell(line);
  int column = cell->parentIndex();
  VxeLine *block = gridGetRoot(line);
  if (!block) fail(QStringLiteral("the line is not in a grid"));
  std::vector<qint64> uids;
  for (int r = from; r < block->childrenCount(); ++r) {
    VxeLine *row = block->children()[size_t(r)];
    if (column >= row->childrenCount()) continue;  // the caption, or a short row
    collect(engine, row->children()[size_t(column)], cell, uids);
  }
  cellsPush(ls, uids);
  return 1;
}

int cellsNew(lua_State *ls) {
  if (lua_gettop(ls) != 1) fail(QStringLiteral("wrong number of arguments"));
  cellsPush(ls, uidList(ls, 1));
  return 1;
}

int cellsLen(lua_State *ls) {
  tableArg(ls, 1);
  lua_pushinteger(ls, lua_Integer(lua_rawlen(ls, 1)));
  return 1;
}

int cellsSum(lua_State *ls) {
  std::vector<qint64> uids = uidList(ls, 1);
  MyLua &engine = engineOf(ls);
  qint64 total = 0;
  std::optional<bool> header;
  for (qint64 uid : uids) {
    if (uid == engine.lineId()) continue;  // a total in the same row does not count itself
    VxeLine *line = lineOf(ls, uid);
    VxeLine *row = line->parent() ? line->parent()->parent() : nullptr;
    VxeLine *table = row ? row->parent() : nullptr;
    if (!header) header = table && table->attrGetInt(LineAttr::gridHeader) == 1;
    if (*header && table && table->first() == row) continue;
    QString text = line->text();
    if (text.isEmpty()) continue;
    bool ok = false;
    qint64 value = text.toLongLong(&ok);
    if (!ok) fail(QStringLiteral("not an integer[%1]").arg(text));
    total += value;
  }
  lua_pushinteger(ls, lua_Integer(total));
  return 1;
}

int globalSum(lua_State *ls) {
  lua_getfield(ls, LUA_REGISTRYINDEX, kEngineKey);
  auto *engine = static_cast<MyLua *>(lua_touserdata(ls, -1));
  lua_pop(ls, 1);
  if (engine) engine->console.push_back(QStringLiteral("sum called"));
  return 0;
}

// A metatable that is its own __index, with `methods`.
void classMake(lua_State *ls, const char *name, const luaL_Reg *methods) {
  luaL_newmetatable(ls, name);
  lua_pushvalue(ls, -1);
  lua_setfield(ls, -2, "__index");
  luaL_setfuncs(ls, methods, 0);
  lua_pop(ls, 1);
}

template <lua_CFunction New>
int openModule(lua_State *ls) {
  lua_createtable(ls, 0, 1);
  lua_pushcfunction(ls, New);
  lua_setfield(ls, -2, "new");
  return 1;
}

}  // namespace

void cellPush(lua_State *ls, qint64 uid) {
  lua_createtable(ls, 1, 0);
  lua_pushinteger(ls, uid);
  lua_rawseti(ls, -2, 1);
  luaL_setmetatable(ls, kCellClass);
}

void rowCellsPush(lua_State *ls, qint64 uid) {
  std::vector<qint64> uids = rowUids(ls, uid, 0);
  cellsPush(ls, uids);
}

void cellFunctionsRegister(lua_State *ls, MyLua *engine) {
  lua_pushlightuserdata(ls, engine);
  lua_setfield(ls, LUA_REGISTRYINDEX, kEngineKey);
  const luaL_Reg cellMethods[] = {{"text", luaGuarded<cellText>},
                                  {"row", luaGuarded<cellRow>},
                                  {"col", luaGuarded<cellCol>},
                                  {nullptr, nullptr}};
  const luaL_Reg cellsMethods[] = {
      {"len", luaGuarded<cellsLen>}, {"sum", luaGuarded<cellsSum>}, {nullptr, nullptr}};
  classMake(ls, kCellClass, cellMethods);
  classMake(ls, kCellsClass, cellsMethods);
  luaL_requiref(ls, "Cell", openModule<luaGuarded<cellNew>>, 1);
  luaL_requiref(ls, "Cells", openModule<luaGuarded<cellsNew>>, 1);
  lua_pop(ls, 2);
  lua_register(ls, "sum", globalSum);
}
