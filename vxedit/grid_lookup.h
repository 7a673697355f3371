#pragma once
// The block and grid questions the selection model asks of a document. The block root is
// read from the lines' attributes here; the cell rectangles of a cell selection come from the
// grid operations of the document, which answer none until the grid blocks exist.
#include <optional>

class VxeLine;

/// A rectangular selection of cells of one table or grid.
struct SelCells {
  VxeLine *table = nullptr;
  VxeLine *first = nullptr;
  VxeLine *last = nullptr;
  bool operator==(const SelCells &o) const = default;
};

class VxeGridLookup {
 public:
  virtual ~VxeGridLookup() = default;
  /// The nearest line upwards with a block kind (`includeSelf`: the line itself counts).
  virtual VxeLine *blockGetRoot(VxeLine *line, bool includeSelf) const;
  /// The version-2 cell (attribute gridTy "c") at or above the line; null when none.
  virtual VxeLine *grid2CellGet(VxeLine *line) const;
  /// The nearest version-2 table (gridTy "t") upwards; null when a block line comes first.
  virtual VxeLine *grid2TableRoot(VxeLine *line) const;
  /// The legacy grid or table cell holding the line; null when none.
  virtual VxeLine *gridCellGet(VxeLine *line) const;
  /// The cell rectangle between two version-2 cells of `table`, grown over merged cells.
  virtual std::optional<SelCells> grid2SelCellsCorrect(VxeLine *table, VxeLine *anchor, VxeLine *focus) const;
  /// The same for two legacy cells of the block `block`.
  virtual std::optional<SelCells> gridSelCellsCorrect(VxeLine *block, VxeLine *anchor, VxeLine *focus) const;
};
