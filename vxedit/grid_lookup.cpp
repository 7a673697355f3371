#include "vxedit/grid_lookup.h"

#include "vxdoc/line.h"

namespace {
QString gridTy(const VxeLine *l) { return l->attrGetStr(LineAttr::gridTy); }
bool isLegacyGridBlock(const VxeLine *l) {
  const std::optional<BlockType> b = l ? l->attrGetBlock() : std::nullopt;
  return b && (*b == BlockType::tbl || *b == BlockType::grid);
}
}  // namespace

VxeLine *VxeGridLookup::blockGetRoot(VxeLine *line, bool includeSelf) const {
  for (VxeLine *l = includeSelf ? line : (line ? line->parent() : nullptr); l && l->parent(); l = l->parent())
    if (l->attrGetBlock()) return l;
  return nullptr;
}

VxeLine *VxeGridLookup::grid2CellGet(VxeLine *line) const {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (gridTy(l) == "c") return l;
  return nullptr;
}

VxeLine *VxeGridLookup::grid2TableRoot(VxeLine *line) const {
  for (VxeLine *l = line; l && l->parent(); l = l->parent()) {
    if (gridTy(l) == "t") return l;
    if (l->attrGetBlock()) return nullptr;
  }
  return nullptr;
}

VxeLine *VxeGridLookup::gridCellGet(VxeLine *line) const {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (l->parent()->parent() && isLegacyGridBlock(l->parent()->parent())) return l;
  return nullptr;
}

std::optional<SelCells> VxeGridLookup::grid2SelCellsCorrect(VxeLine *, VxeLine *, VxeLine *) const {
  return std::nullopt;
}

std::optional<SelCells> VxeGridLookup::gridSelCellsCorrect(VxeLine *, VxeLine *, VxeLine *) const {
  return std::nullopt;
}
