#pragma once
// Clearing the content of table cells (either grid version) while keeping the cells: what
// Backspace and Delete do to a cell selection.
#include "vxdoc/core/opt_int.h"

class VxeDoc;
class VxeLine;

/// Leaves the cell with its first line only, emptied and keeping its attributes: the first
/// line's content, its children and every later line of the cell are deleted, under `undoUid`.
void opCellClear(VxeLine *cell, OptInt caret, qint64 undoUid);

/// Clears every visible cell of the rectangle between the cells `first` and `last` under one
/// fresh undo id, so one undo step brings the whole selection back.
void opCellsClear(VxeDoc *doc, VxeLine *first, VxeLine *last, OptInt caret);
