#pragma once
// Widths of version-2 grids. Every width is an integer attribute of a node with one sign rule:
// above 0 a fixed number of pixels, below 0 a flexible share whose weight is its magnitude
// (a table's "cellW" below 1 is flexible). A column's width sits on its header cell. 20 pixels
// is the smallest column, part or table these rules give.
//
// The operations that take an undo id write through attribute records under it; given none
// they write the attribute directly, as a live drag does while the pointer moves (the drag
// puts the starting value back before its recorded write at the end, or that write records
// nothing).
#include <functional>

#include "vxdoc/core/opt_int.h"

class VxeLine;

/// The smallest width of a column, a part or a table.
constexpr int kGrid2MinWidth = 20;

/// The on-screen width of a node's block area, which only the editor knows. Where none is given
/// the model answers the smallest width for every node.
using Grid2RealWidth = std::function<int(const VxeLine *)>;

/// Width of a table cell from the header columns it spans: fixed pixels or a negative weight.
/// Throws "broken header column" for a header row without cells and ErrorMsg
/// "Can't be join fixed and flex width" for a span over both kinds. A span past the last
/// column counts the columns there are.
int grid2TableCellWidth(VxeLine *cell);
/// A cell's width: in a row from the header, in an h division the division's, else "cellW".
int grid2CellWidth(VxeLine *cell);
/// A division part's size: "cellH" in an h division, else "cellW".
int grid2DivSize(VxeLine *part);
void grid2DivSizeSet(VxeLine *part, int size, OptInt undoUid);

/// Sum of the header cells' widths; -1 as soon as one is flexible.
int grid2TableWidthFixedSum(VxeLine *table);
/// Sum of the header cells' fixed widths.
int grid2TableWidthFixedSumOnly(VxeLine *table);
/// Number of flexible columns.
int grid2TableFlexCount(VxeLine *table);
/// Sum of the fixed widths, 20 for each column that is not fixed.
int grid2TableMinWidth(VxeLine *table);
/// The smallest width a block resize may give the node.
int grid2BlockMinWidth(VxeLine *node);

/// Block resize: the node's width, and the last column of every all-fixed table below it takes
/// the difference.
void grid2BlockSetWidthR(VxeLine *node, int width, OptInt undoUid);
/// A table's (or node's) width, carried up to the divisions, rows and tables above it.
void tableSetWidthR(VxeLine *node, int width, OptInt undoUid);
/// Gives the width to the children (but `skip`) of an h division or a row, and on down.
void grid2WidthSetChildren(VxeLine *node, int width, VxeLine *skip, OptInt undoUid);
/// Rewrites the flexible widths on the path from the cell up to the block as minus their present
/// on-screen widths, before a change that reads them.
void grid2UpdateFlexValueR(VxeLine *cell, OptInt undoUid, const Grid2RealWidth &realWidth = {});

/// Negates the header cell's width (0 stays 0); the new value.
int grid2ColumnFlexToggle(VxeLine *cell, OptInt undoUid);
/// Toggles the cell and gives the new value to the other header cells of the columns
/// [start, start + count), as one new undo step.
void grid2ColumnFlexToggleRange(VxeLine *cell, int start, int count);
/// False when making this flexible column fixed would leave a filling table without one.
bool grid2ColumnCheckToggleable(VxeLine *cell);
/// The column widths move from the cells of row `from` to those of row `to` (a row moved into
/// or out of the header place), under the step's undo id.
void cellWidthTransfer(VxeLine *from, VxeLine *to, OptInt undoUid);
/// One column's width moves from cell `src` to cell `dst`, under the step's undo id.
void cellWidthMove(VxeLine *src, VxeLine *dst, OptInt undoUid);
