#pragma once
// Version-2 grid blocks ("blk" "grid2"): a tree of cells, divisions and tables made of ordinary
// lines told apart by their attribute "gridTy".
//
//   "c" cell       its children are the cell's content lines (at least one)
//   "h" division   two parts, the first above the second (parts carry "cellH")
//   "v" division   two parts, the first left of the second (parts carry "cellW")
//   "t" table      rows; optionally a caption (the description line)
//   "r" row        one node per column: a cell, or what a cell was turned into
//
// The block line is the root of the tree and keeps its content counted; every other node holds
// a placeholder text and takes no document positions. A table's first row is its header: the
// width ("cellW") and the visibility ("colShow") of a column sit on the header cell. Merged
// cells ("mergeH", "mergeV") cover the cells to their right and below; covered cells keep their
// lines. Rows and cells are addressed by their index, and every index a caller or a stored
// note brings is checked: a lookup past the end answers none.
//
// The lookups are free functions over lines; the operations that change a grid are in
// grid2_edit.h and grid2_width.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VxeLine;

/// The kind of a version-2 grid node (attribute "gridTy"). The six known kinds are shared
/// constants; any other key gives a value that equals none of them (nor another unknown).
class GridCellType {
 public:
  std::string key;
  bool known = false;

  static const GridCellType none, cell, row, v, h, table;

  static GridCellType fromStr(std::string_view key);
  bool operator==(const GridCellType &o) const { return known && o.known && key == o.key; }
};

/// Columns [start, start + count) of a table.
struct CellRange {
  int start = 0;
  int count = 0;
  bool operator==(const CellRange &o) const = default;
};

/// A rectangular cell selection: the table and its two corner cells.
struct SelCells {
  VxeLine *table = nullptr;
  VxeLine *firstCell = nullptr;
  VxeLine *lastCell = nullptr;
  bool operator==(const SelCells &o) const = default;
};

// ---- the enclosing block

/// Climbing from the line (from its parent without `includeSelf`), the first line with a block
/// kind; the sub-document root is never answered.
VxeLine *blockGetRoot(VxeLine *line, bool includeSelf = true);

// ---- kinds and climbing lookups (none: null)

GridCellType grid2Type(const VxeLine *line);
/// The node kind's key (attribute "gridTy") without building a value; empty for none. The
/// walks over every node of a block ask it.
std::string_view grid2TyKey(const VxeLine *line);
bool grid2IsCell(const VxeLine *line);
/// A content line of a cell (not the cell's description line).
bool grid2IsCellLine(const VxeLine *line);
/// The nearest cell at or above the line.
VxeLine *grid2CellGet(VxeLine *line);
/// The row holding `grid2CellGet` of the line.
VxeLine *grid2RowGet(VxeLine *line);
/// The nearest line at or above whose parent is a row: the table position holding the line.
VxeLine *grid2TableCellGet(VxeLine *line);
/// The nearest table at or above the line; none when a block line of another kind comes first.
VxeLine *grid2TableRoot(VxeLine *line);
/// The nearest division ("h" or "v") at or above the line.
VxeLine *grid2DivCellGet(VxeLine *line);
/// The nearest version-2 cell or version-1 cell (grandparent a "tbl" or "grid" block).
VxeLine *grid12CellGet(VxeLine *line);
/// Where the caret lands when it moves up into this node from below. Throws
/// "grid2LineLast unknown type[key]" for a row or an unknown kind.
VxeLine *grid2LineLast(VxeLine *node);
/// The node's top edge lies on the top edge of a row of a table that shows row separators.
bool grid2cellLineTop(VxeLine *node);
/// The division and the divisions below it that `grid2DivSepSetAll` reaches show separators.
bool grid2DivSepShownAll(VxeLine *div);

// ---- tables addressed by index

/// Row `r` of the table; none outside.
VxeLine *grid2TableRow(VxeLine *table, int r);
/// The node at column `c` of row `r`; none outside.
VxeLine *grid2TableCellAt(VxeLine *table, int r, int c);
/// Header cell at column `c` (row 0); none outside.
VxeLine *grid2HeaderCell(VxeLine *table, int c);

// ---- merged cells

/// For a node in a row, the cell that covers it (itself when none); other nodes: themselves.
VxeLine *grid2MergedGet(VxeLine *cell);
/// The cell to the left whose "mergeH" covers this one; itself when none.
VxeLine *grid2MergedHGet(VxeLine *cell);
/// The cell above whose "mergeV" covers this one; itself when none.
VxeLine *grid2MergedVGet(VxeLine *cell);
/// The covering cell in a table of either version; itself when none.
VxeLine *grid12MergedGet(VxeLine *cell);
/// The first content line of the cell after this cell's horizontal merge (the next row's first
/// cell at the row's end, the line after the block at the table's end); none when there is none.
VxeLine *grid2MergedCellNext(VxeLine *cell);
/// The columns of every horizontal merge of the table that covers this cell's column.
std::optional<CellRange> grid2TableRangeH(VxeLine *cell);
/// Some cell of the table has a horizontal merge whose span holds the column.
bool grid2TableCheckColInMergedH(VxeLine *table, int column);

// ---- counted lines

/// Takes the structure below the node out of the document positions: every node but the root of
/// the pass, and the lines of cells a vertical merge hides. The lines of a cell that is no
/// longer hidden count again at once, as after a reload.
void grid2Prepare(VxeLine *node);

// ---- cell selections

/// The selection covering cells a and b of the table, grown once over merged cells; none when
/// a cell is not in the table.
std::optional<SelCells> grid2SelCellsCorrect(VxeLine *table, VxeLine *a, VxeLine *b);
/// The visible cells of the rectangle between a and b, row by row.
std::vector<VxeLine *> grid2SelectedCells(VxeLine *a, VxeLine *b);
/// The same for a version-1 table (the block above a) or a version-2 one.
std::vector<VxeLine *> grid12SelectedCells(VxeLine *a, VxeLine *b);

/// Row number and column of a node in a table row; none when its parent is not a row.
struct GridPos {
  int row = 0;
  int col = 0;
};
std::optional<GridPos> grid2CellPos(const VxeLine *cell);
