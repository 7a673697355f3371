// Version-2 grid widths: the cell width rule, minimum widths, propagation and flexible columns.
#include "vxdoc/blocks/grid2_width.h"

#include <QString>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "cobase/errormsg.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_rec.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

using namespace grid2attr;

namespace {

int cellW(const VxeLine *l) {
  return int(num(l, LineAttr::cellW));
}
int cellH(const VxeLine *l) {
  return int(num(l, LineAttr::cellH));
}
bool is(const VxeLine *l, const GridCellType &t) {
  return l && grid2Type(l) == t;
}

void setW(VxeLine *l, int w, OptInt uid) {
  grid2rec::attrSet(l, LineAttr::cellW, w, uid);
}

// The header row of a table; empty when the table has no rows.
const ChildList &headerCells(VxeLine *table) {
  return table && table->first() ? table->first()->children() : ChildList::none();
}

int minOfTable(VxeLine *x) {
  if (!is(x, GridCellType::table)) return kGrid2MinWidth;
  int fixed = grid2TableWidthFixedSum(x);
  if (fixed < 1) return grid2TableMinWidth(x);
  return fixed - cellW(headerCells(x).back()) + kGrid2MinWidth;
}

// An all-fixed table takes a new width in its last column.
void fixedTableAdjust(VxeLine *x, int width, OptInt uid) {
  if (!is(x, GridCellType::table)) return;
  int fixed = grid2TableWidthFixedSum(x);
  if (fixed <= 0 || headerCells(x).empty()) return;
  VxeLine *last = headerCells(x).back();
  setW(last, cellW(last) + width - fixed, uid);
}

}  // namespace

int grid2TableCellWidth(VxeLine *cell) {
  VxeLine *row = cell->parent();
  VxeLine *table = row ? row->parent() : nullptr;
  const ChildList &header = headerCells(table);
  if (header.empty()) throw std::runtime_error("broken header column");
  int c = cell->parentIndex();
  int spanEnd = std::min<int>(int(header.size()), c + span(cell, LineAttr::mergeH));
  int sum = 0;
  bool fixed = false;
  for (int k = c; k < spanEnd; ++k) {
    int w = cellW(header[k]);
    if (k == c)
      fixed = w > 0;
    else if ((w > 0) != fixed)
      throw ErrorMsg(QStringLiteral("Can't be join fixed and flex width"));
    sum += fixed ? std::max(w, kGrid2MinWidth) : std::min(w, -kGrid2MinWidth);
  }
  return sum;
}

int grid2CellWidth(VxeLine *cell) {
  // A part of a horizontal division is as wide as the division.
  while (is(cell->parent(), GridCellType::h)) cell = cell->parent();
  if (is(cell->parent(), GridCellType::row)) return grid2TableCellWidth(cell);
  return cellW(cell);
}

int grid2DivSize(VxeLine *part) {
  return is(part->parent(), GridCellType::h) ? cellH(part) : cellW(part);
}

void grid2DivSizeSet(VxeLine *part, int size, OptInt undoUid) {
  grid2rec::attrSet(part, is(part->parent(), GridCellType::h) ? LineAttr::cellH : LineAttr::cellW, size,
                    undoUid);
}

int grid2TableWidthFixedSum(VxeLine *table) {
  int sum = 0;
  for (VxeLine *h : headerCells(table)) {
    if (cellW(h) < 0) return -1;
    sum += cellW(h);
  }
  return sum;
}

int grid2TableWidthFixedSumOnly(VxeLine *table) {
  int sum = 0;
  for (VxeLine *h : headerCells(table))
    if (cellW(h) >= 1) sum += cellW(h);
  return sum;
}

int grid2TableFlexCount(VxeLine *table) {
  int n = 0;
  for (VxeLine *h : headerCells(table)) n += cellW(h) < 0;
  return n;
}

int grid2TableMinWidth(VxeLine *table) {
  int sum = 0;
  for (VxeLine *h : headerCells(table)) sum += cellW(h) >= 1 ? cellW(h) : kGrid2MinWidth;
  return sum;
}

int grid2BlockMinWidth(VxeLine *node) {
  if (is(node, GridCellType::table)) return minOfTable(node);
  if (is(node, GridCellType::h) && node->childrenCount() > 1)
    return std::max(minOfTable(node->children()[0]), minOfTable(node->children()[1]));
  return kGrid2MinWidth;
}

void grid2BlockSetWidthR(VxeLine *node, int width, OptInt undoUid) {
  if (is(node, GridCellType::v)) {
    fixedTableAdjust(node->last(), width, undoUid);
  } else if (is(node, GridCellType::table)) {
    fixedTableAdjust(node, width, undoUid);
  } else if (is(node, GridCellType::h)) {
    for (VxeLine *part : node->children()) fixedTableAdjust(part, width, undoUid);
  }
  setW(node, width, undoUid);
}

void tableSetWidthR(VxeLine *node, int width, OptInt undoUid) {
  int old = cellW(node);
  setW(node, width, undoUid);
  if (is(node->parent(), GridCellType::cell)) return;
  for (VxeLine *a = node->parent(); a && a->parent(); a = a->parent()) {
    GridCellType t = grid2Type(a);
    if (t == GridCellType::v) {
      int sum = a->childrenCount() > 1 ? std::abs(cellW(a->children()[0])) + std::abs(cellW(a->children()[1]))
                                       : std::abs(cellW(a->first()));
      setW(a, cellW(a) < 1 ? -sum : sum, undoUid);
    } else if (t == GridCellType::h) {
      setW(a, cellW(a) < 1 ? -width : width, undoUid);
      grid2WidthSetChildren(a->parent(), width, a, undoUid);
    } else if (t == GridCellType::row) {
      VxeLine *table = a->parent();
      int tw = cellW(table);
      int d = old < 1 ? -(width - old) : width - old;
      setW(table, tw >= 1 ? tw + d : tw - d, undoUid);
    } else if (t == GridCellType::none || !t.known) {
      return;
    }
  }
}

void grid2WidthSetChildren(VxeLine *node, int width, VxeLine *skip, OptInt undoUid) {
  // The lines still to set, the next on top, each before the lines below it: a list, not
  // recursion, as divisions nest as deep as the reader accepts.
  std::vector<VxeLine *> todo;
  auto below = [&](VxeLine *n) {
    if (!is(n, GridCellType::h) && !is(n, GridCellType::row)) return;
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
      if (*it != skip) todo.push_back(*it);
  };
  below(node);
  skip = nullptr;  // only among the node's own children
  while (!todo.empty()) {
    VxeLine *c = todo.back();
    todo.pop_back();
    setW(c, width, undoUid);
    below(c);
  }
}

void grid2UpdateFlexValueR(VxeLine *cell, OptInt undoUid, const Grid2RealWidth &realWidth) {
  auto refresh = [&](VxeLine *x) {
    if (!x) return;
    int real = realWidth ? realWidth(x) : kGrid2MinWidth;
    if (cellW(x) < 0 && cellW(x) != -real) setW(x, -real, undoUid);
  };
  for (VxeLine *n = cell; n && n->parent(); n = n->parent()) {
    GridCellType t = grid2Type(n);
    if (t == GridCellType::cell) {
      if (!is(n->parent(), GridCellType::h) && !is(n->parent(), GridCellType::row)) refresh(n);
    } else if (t == GridCellType::h) {
      refresh(n);
    } else if (t == GridCellType::v) {
      for (VxeLine *part : n->children()) refresh(part);
    } else if (t == GridCellType::row) {
      for (VxeLine *h : headerCells(n->parent())) refresh(h);
    } else if (!(t == GridCellType::table)) {
      return;
    }
  }
}

int grid2ColumnFlexToggle(VxeLine *cell, OptInt undoUid) {
  int v = -cellW(cell);
  setW(cell, v, undoUid);
  return v;
}

void grid2ColumnFlexToggleRange(VxeLine *cell, int start, int count) {
  qint64 uid = cell->doc()->genUndoUid();
  int v = grid2ColumnFlexToggle(cell, uid);
  VxeLine *table = cell->parent() ? cell->parent()->parent() : nullptr;
  for (int k = start; k < start + count; ++k) {
    VxeLine *h = grid2HeaderCell(table, k);
    if (h && h != cell) setW(h, v, uid);
  }
}

bool grid2ColumnCheckToggleable(VxeLine *cell) {
  VxeLine *table = cell->parent() ? cell->parent()->parent() : nullptr;
  if (!table || cellW(cell) >= 0) return true;
  bool filling = flag(table, LineAttr::fillH) || table != blockGetRoot(cell);
  return !(filling && grid2TableFlexCount(table) == 1);
}

void cellWidthMove(VxeLine *src, VxeLine *dst, OptInt undoUid) {
  // "cellFlex" is not among the attributes an attribute record may name, so each cell's whole
  // map is written.
  Json d = dst->attr(), s = src->attr();
  for (const LineAttr *k : {&LineAttr::cellW, &LineAttr::cellFlex}) {
    std::string key(k->key);
    qint64 v = num(src, *k);
    if (v != 0)
      d[key] = v;
    else
      d.erase(key);
    s.erase(key);
  }
  if (d != dst->attr()) dst->opAttrSetFull(std::move(d), {}, undoUid);
  if (s != src->attr()) src->opAttrSetFull(std::move(s), {}, undoUid);
}

void cellWidthTransfer(VxeLine *from, VxeLine *to, OptInt undoUid) {
  for (int i = 0; i < from->childrenCount() && i < to->childrenCount(); ++i)
    cellWidthMove(from->children()[i], to->children()[i], undoUid);
}
