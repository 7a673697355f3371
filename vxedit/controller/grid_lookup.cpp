#include "vxedit/controller/grid_lookup.h"

#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/core/line.h"

VxeLine *VxeGridLookup::blockGetRoot(VxeLine *line, bool includeSelf) const {
  return ::blockGetRoot(line, includeSelf);
}

VxeLine *VxeGridLookup::grid2CellGet(VxeLine *line) const {
  return ::grid2CellGet(line);
}

VxeLine *VxeGridLookup::grid2TableRoot(VxeLine *line) const {
  return ::grid2TableRoot(line);
}

VxeLine *VxeGridLookup::gridCellGet(VxeLine *line) const {
  return ::gridCellGet(line);
}

std::optional<SelCells> VxeGridLookup::grid2SelCellsCorrect(VxeLine *table, VxeLine *anchor,
                                                            VxeLine *focus) const {
  return ::grid2SelCellsCorrect(table, anchor, focus);
}

std::optional<SelCells> VxeGridLookup::gridSelCellsCorrect(VxeLine *table, VxeLine *anchor,
                                                           VxeLine *focus) const {
  return ::gridSelCellsCorrect(table, anchor, focus);
}
