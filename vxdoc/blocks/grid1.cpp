// Version-1 grid and legacy table lookups, their counted flags and the legacy table repair.
#include "vxdoc/blocks/grid1.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/core/line.h"

using namespace grid2attr;

namespace {

bool isGridOrTable(const VxeLine *l) {
  return blockIs(l, BlockType::grid) || blockIs(l, BlockType::tbl);
}

// A cell's own text moves into a new first line: a cell holds its text in content lines.
void cellGiveLine(VxeLine *cell) {
  if (cell->childrenCount() > 0) return;
  VxeLine *line = cell->lineAdd(true);
  std::vector<qint64> ids = cell->ids().toVector();
  line->contentReplace(cell->content(), &ids);
  cell->docSetRaw();
  cell->contentReplace(Content{CNode(QString())});
}

// An empty cell for a short row, as wide as the first row's cell of its column.
void cellAppendEmpty(VxeLine *row, const VxeLine *model) {
  VxeLine *cell = row->lineAdd(true);
  cell->contentReplace(Content{CNode(QStringLiteral("c"))});
  cell->docSetRaw();
  if (model) cell->attrSetValue(LineAttr::cellW, num(model, LineAttr::cellW));
  VxeLine *line = cell->lineAdd(true);
  line->contentReplace(Content{CNode(QString())});
}

}  // namespace

VxeLine *gridGetRoot(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return blockIs(l, BlockType::grid); });
}

VxeLine *tableGetRoot(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return blockIs(l, BlockType::tbl); });
}

VxeLine *gridRowGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return isGridOrTable(l->parent()); });
}

VxeLine *gridCellGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return l->parent() && isGridOrTable(l->parent()->parent()); });
}

bool gridIsRow(const VxeLine *line) {
  return line && blockIs(line->parent(), BlockType::grid);
}

void gridPrepare(VxeLine *block) {
  for (VxeLine *row : block->children()) {
    // A child without cells is the caption (or a row that lost them): it counts, as after a
    // reload.
    row->setTextCounted(row->childrenCount() == 0);
    for (VxeLine *cell : row->children()) cell->setTextCounted(false);
  }
}

void tableCorrection(VxeLine *table) {
  if (table->childrenCount() == 0) {
    table->attrSetValue(LineAttr::blk, "");
    return;
  }
  const ChildList &rows = table->children();
  int n = int(rows.size());
  bool captionMissing = rows.back()->childrenCount() > 0;
  int lastRow = captionMissing ? n - 1 : n - 2;
  // The width of the table is the first row's; a first row without cells takes the widest.
  int a = rows.front()->childrenCount();
  if (a == 0)
    for (int i = 0; i <= lastRow; ++i) a = std::max(a, rows[i]->childrenCount());
  for (int i = 0; i <= lastRow; ++i) {
    VxeLine *row = rows[i];
    for (VxeLine *cell : row->children()) {
      if (const Json *it = cell->attrFind("tblW")) {
        cell->attrSetValue(LineAttr::cellW, *it);
        cell->attrErase("tblW");
      }
      cellGiveLine(cell);
    }
    if (a == 0) continue;
    // The lines of the cells past the first row's width go into the last cell kept.
    while (row->childrenCount() > a) {
      VxeLine *extra = row->last();
      VxeLine *kept = row->children()[a - 1];
      extra->giveChildren(kept, -1);
      row->childrenRemove(extra);
    }
    while (row->childrenCount() < a) {
      int c = row->childrenCount();
      const VxeLine *first = rows.front();
      cellAppendEmpty(row, c < first->childrenCount() ? first->children()[c] : nullptr);
    }
    assert(row->childrenCount() == a);
  }
  if (captionMissing) {
    table->contentReplace(Content{CNode(QString())});
    VxeLine *caption = table->lineAdd(true);
    caption->contentReplace(Content{CNode(QString())});
  }
}
