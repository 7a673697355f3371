// Row moves of version-2 tables (see table_row_move.h).
#include "vxdoc/blocks/table_row_move.h"

#include <algorithm>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

using namespace grid2attr;

bool opRowMoveDown(VxeLine *row) {
  VxeLine *table = row->parent();
  if (!table) return false;
  int i = row->parentIndex();
  if (num(table, LineAttr::gridHeader) == i + 1 || table->last() == row) return false;
  // The rows below that vertical merges tie to the next row move as one block.
  int last = table->childrenCount() - 1;
  int e = i + 1, a;
  do {
    a = e;
    for (VxeLine *cell : table->children()[a]->children())
      e = std::max<qint64>(e, std::min<qint64>(a + num(cell, LineAttr::mergeV) - 1, last));
  } while (e != a);
  qint64 uid = row->doc()->genUndoUid();
  if (!row->opGroupMoveDown(e - i, uid)) return false;
  if (i == 0) cellWidthTransfer(row, table->first(), uid);
  return true;
}

bool opRowMoveUp(VxeLine *row) {
  VxeLine *table = row->parent();
  if (!table) return false;
  int i = row->parentIndex();
  if (i == 0 || (i == 1 && num(table, LineAttr::gridHeader) >= 1)) return false;
  qint64 uid = row->doc()->genUndoUid();
  VxeLine *above = table->children()[i - 1];
  VxeLine *covered = nullptr;
  for (VxeLine *cell : row->children())
    if (grid2MergedVGet(cell) != cell) {
      covered = cell;
      break;
    }
  VxeLine *coveredAbove = covered ? childAt(above, covered->parentIndex()) : nullptr;
  if (coveredAbove && grid2MergedVGet(coveredAbove) == grid2MergedVGet(covered)) {
    // One merge holds both rows: they exchange the cells it does not cover, and the merged cell
    // stays. Exchanged with the first row, a column's width goes back to the first row's cell.
    int n = std::min(row->childrenCount(), above->childrenCount());
    for (int k = 0; k < n; ++k) {
      VxeLine *own = row->children()[k];
      if (grid2MergedGet(own) != own) continue;
      above->opGiveChildren(row, uid, k, 1, k + 1);
      row->opGiveChildren(above, uid, k, 1, k);
      if (i == 1) cellWidthMove(row->children()[k], above->children()[k], uid);
    }
    return true;
  }
  // The rows above that vertical merges tie to the previous row move aside as one block.
  int t = i - 1, a;
  do {
    a = t;
    for (VxeLine *cell : table->children()[a]->children())
      if (VxeLine *m = grid2MergedVGet(cell); m != cell) t = std::min(t, m->parent()->parentIndex());
  } while (t != a);
  if (!row->opGroupMoveUp(uid, i - a)) return false;
  if (a == 0) cellWidthTransfer(table->children()[1], row, uid);
  return true;
}
