#pragma once
// Version-1 grids ("blk" "grid") and the legacy tables ("blk" "tbl") of stored notes: the block
// line's children are rows, a row's children are cells, a cell's children are its content lines.
//
//   block   the table attributes ("gridHeader", "gridSepH", ...); its content counts
//   row     placeholder "r"; no document positions
//   cell    placeholder "c", a group parent; "cellW", "mergeH", "mergeV", "va", fills, "code"
//   content ordinary lines, at least one per cell
//   caption optional: the block's last child when it has no children of its own
//
// Column widths sit on the cells of the first row. A legacy table ("table", a "header" row,
// rows "r", a caption last) exists only in stored notes: the load repair corrects it and then
// converts it to a version-2 table.
//
// The lookups climb from the line to its parents; a sub-document root is never answered. In
// nested blocks they answer the innermost match. The cell predicates (`gridIsCell`,
// `gridIsCellLine`, ...) are in block_cells.h.
class VxeLine;

/// The nearest version-1 grid block at or above the line; none when there is none.
VxeLine *gridGetRoot(VxeLine *line);
/// The nearest legacy table at or above the line.
VxeLine *tableGetRoot(VxeLine *line);
/// The row that holds the line: the nearest line at or above whose parent is a version-1 grid or
/// a legacy table.
VxeLine *gridRowGet(VxeLine *line);
/// The cell that holds the line: the nearest line at or above whose grandparent is a version-1
/// grid or a legacy table.
VxeLine *gridCellGet(VxeLine *line);
/// The parent is a version-1 grid (a legacy table's rows do not count).
bool gridIsRow(const VxeLine *line);

/// The counted flags of a version-1 grid: its rows (children with children) and their cells
/// take no document positions; a child without children (the caption) counts. Content lines
/// are left alone.
void gridPrepare(VxeLine *block);

/// Makes a legacy table well formed, directly (a load repair: no record). A table without
/// children becomes a plain line. Otherwise every row gets as many cells as the first (a short
/// row is padded with empty cells; the lines of the cells past that go into the last cell
/// kept), every cell gets a content line (a cell's own text moves into it), "tblW" becomes
/// "cellW", and a caption line is appended when the last child is a row.
void tableCorrection(VxeLine *table);
