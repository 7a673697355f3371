#pragma once
// The opening that the two indents (VxeLine::opGroupLevelDown, VxeLine::opGroupLevelDownSibling)
// share; group_moves.cpp holds it.
#include <optional>

#include "vxdoc/core/opt_int.h"

class VxeLine;

struct IndentStart {
  qint64 step = 0;             // the step's undo id
  VxeLine *prev = nullptr;     // the sibling the line goes under
  std::optional<bool> answer;  // set: the indent is over, with this answer
};

/// Takes the step's undo id (a fresh one for none) and, unless `undoing`, clears the redo list
/// and makes a plain line a paragraph (that alone is the step, answered true). Then finds the
/// sibling before the line: none, or one `refused` refuses, answers false. An empty line that
/// would go under a line without a check box gives up its own check box first.
IndentStart indentStart(VxeLine *line, OptInt undoUid, bool undoing,
                        bool (*refused)(const VxeLine *line, const VxeLine *prev));
