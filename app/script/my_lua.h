#pragma once
// The script engine of the notes: one long-lived interpreter that evaluates a note's scripts and
// inline expressions for one line at a time, the running line. Scripts reach the note's grids
// through the cell functions (cell_functions.h) and the two lazy globals `it` (the running
// line's Cell) and `row` (the Cells of its row), made afresh for every run.
//
// Everything runs in a sandbox (lua_sandbox.h): a script that loops or allocates without end is
// stopped with an error instead of holding the UI thread.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/script/lua_sandbox.h"

class VxeDoc;
class VxeSubDoc;
class VxeLineUi;
class VxeController;

/// The note an evaluation works on: its document and, while it is on screen, its controller.
struct MyLuaNote {
  VxeDoc *doc = nullptr;
  VxeController *controller = nullptr;
};

class MyLua {
 public:
  explicit MyLua(LuaLimits limits = {});
  ~MyLua();

  /// The engine of this start of the application core; null before it is made or after a
  /// restart dropped it.
  static MyLua *g();
  /// Installs the engine of a start (null drops it).
  static void install(std::unique_ptr<MyLua> engine);

  /// Creates the sandboxed interpreter with the cell functions and the lazy globals.
  void init();
  bool initialised() const { return sandbox_ != nullptr; }

  /// Chooses the note, sub-document and running line of the next evaluations; empties the stack.
  void set(MyLuaNote note, VxeSubDoc *subDoc, qint64 lineId);
  /// Runs `code` as a chunk for the running line and hands the running line the lines it read.
  /// Throws std::runtime_error with the interpreter's message, "invalid lineId[id]" when the
  /// running line is not in the sub-document, and before `init`.
  void run(const QString &code);
  /// Evaluates one expression for the running line: none for nil, the number's shortest text,
  /// the string, "none" for no value, "unknown" for any other kind. Throws as `run`.
  std::optional<QString> expression(const QString &text);

  // ---- what the cell functions use of the current evaluation
  const MyLuaNote &note() const { return note_; }
  qint64 lineId() const { return lineId_; }
  void referencedAdd(VxeLineUi *line);
  const std::vector<VxeLineUi *> &referenced() const { return referenced_; }
  /// The lines "sum called" and the like that scripts write to the console (for tests).
  std::vector<QString> console;

 private:
  static int vxeProc(lua_State *ls);
  void requireInit() const;

  LuaLimits limits_;
  std::unique_ptr<LuaSandbox> sandbox_;
  MyLuaNote note_;
  VxeSubDoc *subDoc_ = nullptr;
  qint64 lineId_ = 0;
  std::vector<VxeLineUi *> referenced_;
  std::vector<QString> lazyNames_;
};
