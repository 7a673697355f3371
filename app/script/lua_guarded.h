#pragma once
// The one bridge from C++ failures to the interpreter's errors. The interpreter raises errors
// by long jumps, which skip C++ destructors; a function the interpreter calls therefore reports
// its failure as a C++ exception, and `luaGuarded` raises the interpreter's error only once the
// exception and every object of the body are gone.
#include <exception>
#include <lua.hpp>

template <lua_CFunction Body>
int luaGuarded(lua_State *ls) {
  try {
    return Body(ls);
  } catch (const std::exception &e) {
    lua_pushstring(ls, e.what());
  }
  return lua_error(ls);
}
