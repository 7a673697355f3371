#pragma once
// The string library's pattern functions (find, match, gmatch and gsub) of the sandbox. They
// keep the interpreter's pattern language and results exactly, but do their matching here, with
// every step charged to the run's budget (`LuaSandbox::spend`). The stock matcher backtracks
// inside C, where the instruction hook never runs: one pattern such as
// string.rep("a?", 40) .. string.rep("a", 40) would hold the UI thread for days.
struct lua_State;

/// Replaces find, match, gmatch and gsub of the string table that the state's strings use as
/// their methods. Call once, after the string library is open.
void luaPatternsInstall(lua_State *ls);
