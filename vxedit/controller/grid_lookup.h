#pragma once
// The block and grid questions the selection model asks of a document, answered by the
// document's grid lookups (version-2 and legacy grids alike). A test or an embedding may answer
// otherwise.
#include <optional>

#include "vxdoc/blocks/grid2.h"

class VxeLine;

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
