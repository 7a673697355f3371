#pragma once
// The command set behind VxeController::handleAction, one group of commands per file. Each
// group answers none for a command that is not its own, else whether it handled the command.
#include <optional>

#include "vxedit/controller/selection.h"
#include "vxedit/controller/vx_action.h"

class VxeController;
struct VxeActionCall;

struct VxeCommands {
  /// Caret moves by one position or to a visual line's end, deletions, select all, splits,
  /// levels and expressions (edit_commands.cpp).
  static std::optional<bool> editing(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Check boxes, questions, translation, folding, groups, headings, separators, list kinds
  /// (line_commands.cpp).
  static std::optional<bool> lines(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Character formatting (format_commands.cpp's operations).
  static std::optional<bool> format(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Cell moves, alignment, group moves, fill colours, settings (cell_commands.cpp).
  static std::optional<bool> cells(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Blocks, rows, columns and merges (block_commands.cpp).
  static std::optional<bool> blocks(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Copy, cut and paste (clipboard_commands.cpp).
  static std::optional<bool> clipboard(VxeController &c, VxeActionCall &call, VxeAction a);
  /// Undo, redo, search, toolbars, keyboard, speech, save (view_commands.cpp).
  static std::optional<bool> view(VxeController &c, VxeActionCall &call, VxeAction a);

  /// The selection set through the controller's silent path (no refresh, no platform push).
  static void silentSelection(VxeController &c, const TextSelection &sel);
  static void silentCaret(VxeController &c, int offset) {
    silentSelection(c, TextSelection::collapsed(offset));
  }
};
