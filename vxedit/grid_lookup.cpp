#include "vxedit/grid_lookup.h"

#include "vxdoc/line.h"

namespace {
bool isLegacyGridBlock(const VxeLine *l) {
  const std::optional<BlockType> b = l ? l->attrGetBlock() : std::nullopt;
  return b && (*b == BlockType::tbl || *b == BlockType::grid);
}
}  // namespace

VxeLine *VxeGridLookup::blockGetRoot(VxeLine *line, bool includeSelf) const {
  return ::blockGetRoot(line, includeSelf);
}

VxeLine *VxeGridLookup::grid2CellGet(VxeLine *line) const { return ::grid2CellGet(line); }

VxeLine *VxeGridLookup::grid2TableRoot(VxeLine *line) const { return ::grid2TableRoot(line); }

VxeLine *VxeGridLookup::gridCellGet(VxeLine *line) const {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (l->parent()->parent() && isLegacyGridBlock(l->parent()->parent())) return l;
  return nullptr;
}

std::optional<SelCells> VxeGridLookup::grid2SelCellsCorrect(VxeLine *table, VxeLine *anchor, VxeLine *focus) const {
  return ::grid2SelCellsCorrect(table, anchor, focus);
}

std::optional<SelCells> VxeGridLookup::gridSelCellsCorrect(VxeLine *, VxeLine *, VxeLine *) const {
  return std::nullopt;
}
