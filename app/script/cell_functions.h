#pragma once
// The script functions over the cells of a note's legacy grids: the modules `Cell` (one line,
// methods `text`, `row`, `col`) and `Cells` (a list of lines, methods `len`, `sum`), the global
// `sum`, and the row generator behind the lazy global `row`. A cell's first content line stands
// for the cell; the lines a run reads of other cells become the running line's references, so
// that a change there runs its script again.
#include <QtGlobal>

struct lua_State;
class MyLua;

/// Registers `Cell`, `Cells` and `sum` for `engine`'s evaluations.
void cellFunctionsRegister(lua_State *ls, MyLua *engine);
/// Pushes a new Cell object of line `uid`. These two are called by the interpreter's own
/// functions and report failures as std::runtime_error (lua_guarded.h).
void cellPush(lua_State *ls, qint64 uid);
/// Pushes the Cells of the row of line `uid`: every cell's first content line, from the first
/// cell; the other cells' lines are recorded as read.
void rowCellsPush(lua_State *ls, qint64 uid);
