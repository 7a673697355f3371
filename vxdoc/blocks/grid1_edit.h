#pragma once
// Editing version-1 grids (grid1.h): wrap and unwrap, a new table, rows and columns added and
// deleted, cells initialised, and the rules of a rectangular cell selection. Clearing cells of
// either grid version is in cell_clear.h.
//
// Each operation is edit records under one undo id: one undo takes back the whole command, and
// a peer replaying the records builds the same grid. An operation given no undo id takes a
// fresh one; commands made of several operations pass one id through all of them. `caret` is
// the caret's document position when the command runs; undo restores it. The row and column
// commands take a line inside a cell (std::runtime_error otherwise, before anything changes)
// and end by asking the note layer to run the line's scripts.
#include <optional>
#include <vector>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/opt_int.h"

class VxeLine;

/// On: wraps the line in a grid of one row and one cell and answers the block line. Off (on the
/// block line): the lines of every cell move after the block, row by row, the block goes with
/// its rows and caption, and the first line moved is answered.
VxeLine *gridSet(VxeLine *line, OptInt caret, bool on, OptInt undoUid = {});
/// Wraps the line in a 2 x 2 table with a header row, separators and shaded even rows; the
/// block line.
VxeLine *gridNewTable(VxeLine *line, OptInt caret);
/// Makes the line a cell `w` wide with one empty content line.
void opCellInit(VxeLine *cell, OptInt caret, qint64 undoUid, int w = 100);

/// Inserts a row below the line's row, its cells copies of the row's (the widths, colours and
/// horizontal merges), growing every vertical merge that holds the row; the new row.
VxeLine *opRowAddNext(VxeLine *line, OptInt caret, OptInt undoUid = {});
/// Inserts a column after the line's column, `w` wide; the new cell of the line's row.
VxeLine *opColumnAddNext(VxeLine *line, OptInt caret, OptInt undoUid = {}, int w = 100);
/// Deletes the line's row; the line where the caret continues (the same column of the next
/// row, the caption, or the row above). The only row is kept: none, and nothing changes.
VxeLine *opRowDelete(VxeLine *line, OptInt caret, OptInt undoUid = {});
/// Deletes the line's column; the first line of the cell that takes its place (of the column
/// before it when it was the last). The only column is kept: the line, and nothing changes.
VxeLine *opColumnDelete(VxeLine *line, OptInt caret, OptInt undoUid = {});

/// The selection from cell a to cell b of the table, grown once over the merged cells it
/// touches; none when a cell is not in the table.
std::optional<SelCells> gridSelCellsCorrect(VxeLine *table, VxeLine *a, VxeLine *b);
/// The first row's cells over the columns between a and b, left to right.
std::vector<VxeLine *> gridSelectedHeaders(VxeLine *a, VxeLine *b);
/// The rows between a and b, top to bottom.
std::vector<VxeLine *> gridSelectedRows(VxeLine *a, VxeLine *b);
/// The cell lies in the rectangle of the two corners (merges not considered).
bool tabelSelModeCheck(const VxeLine *cell, const VxeLine *first, const VxeLine *last);
