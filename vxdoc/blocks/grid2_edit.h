#pragma once
// Building and taking apart version-2 grids: wrapping a line in a block and unwrapping it, a
// cell turned into a table, cells split in two, cells initialised, division separators, the
// table caption; and the row and column commands of tables.
//
// Each operation is a sequence of edit records under one undo id: one undo takes back the whole
// command, and a peer replaying the records builds the same grid. An operation given no undo id
// takes a fresh one and is a step of its own; commands made of several operations pass one id
// through all of them. `caret` is the caret's document position when the command runs; undo
// restores it.
#include <optional>

#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/opt_int.h"

class VxeLine;

// ---- creation and division

/// On: wraps the line in a new block line (a cell 300 wide by default, 200 high) and answers
/// the block line. Off (on the block line): moves the content of every cell after the block,
/// deletes the block and answers the first line moved (none when no cell held a line).
VxeLine *grid2Set(VxeLine *line, OptInt caret, bool on, OptInt undoUid = {}, int w = 300);
/// Wraps the line in a block that is a 1 x 1 table with a header row; the block line.
VxeLine *grid2NewTable(VxeLine *line, OptInt caret);
/// Turns the line (a block line or a cell) into a table of rows x columns; its former content
/// lines go into the top-left cell. Throws ErrorMsg naming the size, before anything changes,
/// for fewer than one row or column.
VxeLine *grid2TableSet(VxeLine *line, OptInt caret, int rows, int columns, int borderType = 2,
                       bool sepLastH = false, bool sepV = false, OptInt undoUid = {});
/// Makes the line a cell; with `addLine` it gets a new empty line, which is answered, else its
/// first line.
VxeLine *opGrid2CellInit(VxeLine *line, OptInt caret, OptInt undoUid, bool addLine);
/// Splits the cell into two parts one above the other; the first content line of the upper one.
VxeLine *grid2CellDivH(VxeLine *cell, OptInt caret);
/// Splits the cell into two parts side by side (the left one `size` wide when given); the first
/// content line of the left one.
VxeLine *grid2CellDivV(VxeLine *cell, OptInt caret, std::optional<int> size = {}, OptInt undoUid = {});
/// Sets the separator flag of the division and of the divisions below it along its first part
/// (and its last part where the first is a division).
void grid2DivSepSetAll(VxeLine *div, bool value, OptInt undoUid);
/// Adds ("desc", centred) or removes the caption of the table that is the line's block line;
/// nothing when the block line is not a table.
void grid2TableDescSet(VxeLine *line, bool on, OptInt caret);

// ---- rows and columns (the line lies in a cell of a table row)

/// Inserts a column after the line's column, its width taken in the present proportions of the
/// flexible widths (`realWidth`: the on-screen widths); the new cell of the line's row.
VxeLine *opGrid2ColumnAddNext(VxeLine *line, OptInt caret, const Grid2RealWidth &realWidth = {});
/// Inserts a row after the line's row; the new row.
VxeLine *opGrid2RowAddNext(VxeLine *line, OptInt caret);
/// Deletes the line's column; the first line of the cell taking its place (the line itself, and
/// nothing changed, when the row has a single cell).
VxeLine *opGrid2ColumnDelete(VxeLine *line, OptInt caret, OptInt undoUid = {});
/// Deletes the line's row; the line to continue in (none, and nothing changed, for the only
/// row).
VxeLine *opGrid2RowDelete(VxeLine *line, OptInt caret, OptInt undoUid = {});
/// Shortens the vertical merges of the rows above row `k` of the table that reach into it.
void opVMergeAdjust(VxeLine *table, int k, OptInt undoUid);
/// Shows or hides the line's column. Throws ErrorMsg "Hiding table in cell is not supported.",
/// "At least one column must be shown." or "Can't hide the column in the merged cell.".
void grid2ColumnHiddenToggle(VxeLine *line);
