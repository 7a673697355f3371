#include "vxdoc/ops/cell_clear.h"

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

void opCellClear(VxeLine *cell, OptInt caret, qint64 undoUid) {
  VxeLine *first = cell->first();
  if (!first) return;
  // An empty block is no block: a first line that was one stays as a plain line, and its last
  // line, which a block keeps, can go.
  for (const LineAttr *a : {&LineAttr::blk, &LineAttr::gridTy, &LineAttr::paperTy})
    if (!grid2attr::key(first, *a).empty()) first->opAttrSet(*a, "", undoUid);
  first->opDoClearLine(caret, undoUid);
  // From the last line back, over copies of the lists: a line the document refuses to delete
  // stays, and the walk still ends.
  const auto deleteAll = [&](std::vector<VxeLine *> lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) (*it)->opDelLine(caret, undoUid, false, true);
  };
  deleteAll(first->children().toVector());
  deleteAll(std::vector<VxeLine *>(cell->children().begin() + 1, cell->children().end()));
}

void opCellsClear(VxeDoc *doc, VxeLine *first, VxeLine *last, OptInt caret) {
  const qint64 u = doc->genUndoUid();
  for (VxeLine *cell : grid12SelectedCells(first, last)) opCellClear(cell, caret, u);
}
