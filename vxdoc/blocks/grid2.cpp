// Version-2 grid lookups, merged cells and cell selections. The counted flags of the structure
// are block_prepare.cpp.
#include "vxdoc/blocks/grid2.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

using namespace grid2attr;

const GridCellType GridCellType::none{"", true}, GridCellType::cell{"c", true}, GridCellType::row{"r", true},
    GridCellType::v{"v", true}, GridCellType::h{"h", true}, GridCellType::table{"t", true};

std::string_view grid2TyKey(const VxeLine *line) {
  const Json *it = line->attrFind(LineAttr::gridTy.key);
  return it && it->is_string() ? std::string_view(it->get_ref<const std::string &>()) : std::string_view();
}

GridCellType GridCellType::fromStr(std::string_view key) {
  for (const GridCellType *t : {&none, &cell, &row, &v, &h, &table})
    if (t->key == key) return *t;
  return GridCellType{std::string(key), false};
}

namespace {

bool isTy(const VxeLine *l, std::string_view k) {
  return l && grid2TyKey(l) == k;
}
bool isDiv(const VxeLine *l) {
  return isTy(l, "h") || isTy(l, "v");
}
bool isRow(const VxeLine *l) {
  return isTy(l, "r");
}

bool isLegacyGridBlock(const VxeLine *l) {
  if (!l) return false;
  std::string b = key(l, LineAttr::blk);
  return b == "tbl" || b == "grid";
}

// Row number and column of a node in any table whose rows are its parent's siblings.
std::optional<GridPos> posIn(const VxeLine *cell) {
  if (!cell || !cell->parent() || !cell->parent()->parent()) return std::nullopt;
  int c = cell->parentIndex(), r = cell->parent()->parentIndex();
  if (c < 0 || r < 0) return std::nullopt;
  return GridPos{r, c};
}

}  // namespace

// ---- the enclosing block

VxeLine *blockGetRoot(VxeLine *line, bool includeSelf) {
  VxeLine *start = includeSelf ? line : (line ? line->parent() : nullptr);
  return climb(start, [](VxeLine *l) { return hasBlock(l); });
}

// ---- kinds and climbing lookups

GridCellType grid2Type(const VxeLine *line) {
  return GridCellType::fromStr(grid2TyKey(line));
}
bool grid2IsCell(const VxeLine *line) {
  return isTy(line, "c");
}

bool grid2IsCellLine(const VxeLine *line) {
  return line->parent() && isTy(line->parent(), "c") && line->parent()->desc() != line;
}

VxeLine *grid2CellGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return isTy(l, "c"); });
}

VxeLine *grid2RowGet(VxeLine *line) {
  VxeLine *c = grid2CellGet(line);
  return c ? c->parent() : nullptr;
}

VxeLine *grid2TableCellGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return isRow(l->parent()); });
}

VxeLine *grid2TableRoot(VxeLine *line) {
  for (VxeLine *l = line; l && l->parent(); l = l->parent()) {
    if (isTy(l, "t")) return l;
    if (hasBlock(l)) return nullptr;
  }
  return nullptr;
}

VxeLine *grid2DivCellGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return isDiv(l); });
}

VxeLine *grid12CellGet(VxeLine *line) {
  return climb(line, [](VxeLine *l) {
    return isTy(l, "c") || (l->parent() && isLegacyGridBlock(l->parent()->parent()));
  });
}

VxeLine *grid2LineLast(VxeLine *node) {
  // Down part by part: a loop, as grids nest as deep as the reader accepts.
  while (true) {
    std::string_view k = grid2TyKey(node);
    if (k.empty()) return node;
    VxeLine *next = nullptr;
    if (k == "c") {
      next = node->lineLast();
      if (next == node) return node;
    } else if (k == "t") {
      next = childAt(node->last(), 0);
    } else if (k == "h" || k == "v") {
      next = k == "h" ? node->last() : node->first();
    } else {
      throw std::runtime_error("grid2LineLast unknown type[" + std::string(k) + "]");
    }
    if (!next) return nullptr;
    node = next;
  }
}

bool grid2cellLineTop(VxeLine *node) {
  for (VxeLine *n = node; n; n = n->parent()) {
    if (hasBlock(n)) return false;
    VxeLine *p = n->parent();
    if (!p) return false;
    if (isTy(p, "h")) {
      if (p->first() != n) return false;
    } else if (isRow(p)) {
      // The row's own table decides, also for a node that is itself a table.
      return p->parent() && flag(p->parent(), LineAttr::gridSepH);
    } else if (!isTy(p, "v")) {
      return false;
    }
  }
  return false;
}

bool grid2DivSepShownAll(VxeLine *top) {
  // The divisions still to look at: a list, not recursion, as they nest as deep as the reader
  // accepts. Below a division whose first part is no division nothing is looked at.
  std::vector<VxeLine *> todo{top};
  while (!todo.empty()) {
    VxeLine *div = todo.back();
    todo.pop_back();
    if (!flag(div, isTy(div, "h") ? LineAttr::gridSepH : LineAttr::gridSepV)) return false;
    if (!isDiv(div->first())) continue;
    todo.push_back(div->first());
    if (isDiv(div->last()) && div->last() != div->first()) todo.push_back(div->last());
  }
  return true;
}

// ---- tables addressed by index

VxeLine *grid2TableRow(VxeLine *table, int r) {
  return childAt(table, r);
}
VxeLine *grid2TableCellAt(VxeLine *table, int r, int c) {
  return childAt(childAt(table, r), c);
}
VxeLine *grid2HeaderCell(VxeLine *table, int c) {
  return grid2TableCellAt(table, 0, c);
}

std::optional<GridPos> grid2CellPos(const VxeLine *cell) {
  if (!cell || !isRow(cell->parent())) return std::nullopt;
  return posIn(cell);
}

// ---- merged cells

VxeLine *grid2MergedGet(VxeLine *cell) {
  std::optional<GridPos> p = grid2CellPos(cell);
  if (!p) return cell;
  VxeLine *table = cell->parent()->parent();
  for (int i = 0; i <= p->row; ++i)
    for (int j = 0; j <= p->col; ++j) {
      VxeLine *x = grid2TableCellAt(table, i, j);
      if (!x) continue;
      if (p->col < j + span(x, LineAttr::mergeH) && p->row < i + span(x, LineAttr::mergeV)) return x;
    }
  return cell;
}

namespace {

// Scans from the cell towards the start of its row (horizontal) or column (vertical) for the
// first cell with a merge of at least 1; it covers the cell when its span reaches it.
VxeLine *mergedScan(VxeLine *cell, bool horizontal, const LineAttr &attr, qint64 minimum) {
  std::optional<GridPos> p = posIn(cell);
  if (!p) return cell;
  VxeLine *table = cell->parent()->parent();
  int at = horizontal ? p->col : p->row;
  for (int k = at - 1; k >= 0; --k) {
    VxeLine *x = horizontal ? grid2TableCellAt(table, p->row, k) : grid2TableCellAt(table, k, p->col);
    if (!x) continue;
    qint64 m = num(x, attr);
    if (m >= minimum) return at < k + m ? x : cell;
  }
  return cell;
}

}  // namespace

VxeLine *grid2MergedHGet(VxeLine *cell) {
  return grid2CellPos(cell) ? mergedScan(cell, true, LineAttr::mergeH, 1) : cell;
}

VxeLine *grid2MergedVGet(VxeLine *cell) {
  return grid2CellPos(cell) ? mergedScan(cell, false, LineAttr::mergeV, 1) : cell;
}

VxeLine *grid12MergedGet(VxeLine *cell) {
  VxeLine *v = mergedScan(cell, false, LineAttr::mergeV, 1);
  if (v != cell) return v;
  return mergedScan(cell, true, LineAttr::mergeH, 1);
}

VxeLine *grid2MergedCellNext(VxeLine *cell) {
  std::optional<GridPos> p = grid2CellPos(cell);
  if (!p) return cell->first();
  VxeLine *m = grid2MergedHGet(cell);
  qint64 k = m->parentIndex() + std::max<qint64>(0, num(m, LineAttr::mergeH));
  VxeLine *row = cell->parent();
  if (k < row->childrenCount()) return row->children()[k]->first();
  if (VxeLine *next = row->siblingNext()) return childAt(next, 0) ? childAt(next, 0)->first() : nullptr;
  VxeLine *block = blockGetRoot(cell);
  return block ? block->siblingNext() : nullptr;
}

std::optional<CellRange> grid2TableRangeH(VxeLine *cell) {
  std::optional<GridPos> p = grid2CellPos(cell);
  VxeLine *table = grid2TableRoot(cell);
  if (!p || !table) return std::nullopt;
  int start = 999999, end = 0;
  for (VxeLine *row : table->children())
    for (int j = 0; j < row->childrenCount(); ++j) {
      qint64 m = num(row->children()[j], LineAttr::mergeH);
      if (m != 0 && j <= p->col && p->col < j + m) {
        start = std::min(start, j);
        end = std::max<int>(end, int(std::min<qint64>(j + m, 1 << 20)));
      }
    }
  if (end == 0) return std::nullopt;
  return CellRange{start, end - start};
}

bool grid2TableCheckColInMergedH(VxeLine *table, int column) {
  for (VxeLine *row : table->children())
    for (int j = 0; j < row->childrenCount() && j <= column; ++j) {
      qint64 m = num(row->children()[j], LineAttr::mergeH);
      if (m != 0 && column < j + m) return true;
    }
  return false;
}

// ---- cell selections

std::optional<SelCells> grid2SelCellsCorrect(VxeLine *table, VxeLine *a, VxeLine *b) {
  std::optional<GridPos> pa = grid2CellPos(a), pb = grid2CellPos(b);
  if (!pa || !pb || a->parent()->parent() != table || b->parent()->parent() != table) return std::nullopt;
  bool aFirst = pa->col == pb->col ? pa->row <= pb->row : pa->col < pb->col;
  GridPos f = aFirst ? *pa : *pb, s = aFirst ? *pb : *pa;
  int minCol = f.col, minRow = f.row, maxCol = s.col, maxRow = s.row;
  for (int r = f.row; r <= s.row; ++r)
    for (int c = f.col; c <= s.col; ++c) {
      VxeLine *x = grid2TableCellAt(table, r, c);
      if (!x) continue;
      VxeLine *m = grid2MergedGet(x);
      std::optional<GridPos> pm = grid2CellPos(m);
      if (!pm) continue;
      qint64 mh = num(m, LineAttr::mergeH), mv = num(m, LineAttr::mergeV);
      minCol = std::min(minCol, pm->col);
      minRow = std::min(minRow, pm->row);
      maxCol = std::max(maxCol, mh > 1 ? int(pm->col + mh - 1) : pm->col);
      maxRow = std::max(maxRow, mv > 1 ? int(pm->row + mv - 1) : pm->row);
    }
  // A merge reaching past the table's edge stops at the last row or column.
  maxRow = std::min(maxRow, table->childrenCount() - 1);
  maxCol = std::min(maxCol, grid2TableRow(table, maxRow)->childrenCount() - 1);
  VxeLine *first = grid2TableCellAt(table, minRow, minCol), *last = grid2TableCellAt(table, maxRow, maxCol);
  if (!first || !last) return std::nullopt;
  return SelCells{table, first, last};
}

namespace {

std::vector<VxeLine *> rectCells(VxeLine *table, GridPos a, GridPos b, VxeLine *(*merged)(VxeLine *)) {
  std::vector<VxeLine *> out;
  if (!table) return out;
  for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
    for (int c = std::min(a.col, b.col); c <= std::max(a.col, b.col); ++c) {
      VxeLine *x = grid2TableCellAt(table, r, c);
      if (x && merged(x) == x) out.push_back(x);
    }
  return out;
}

}  // namespace

std::vector<VxeLine *> grid2SelectedCells(VxeLine *a, VxeLine *b) {
  std::optional<GridPos> pa = grid2CellPos(a), pb = grid2CellPos(b);
  if (!pa || !pb) return {};
  return rectCells(grid2TableRoot(a), *pa, *pb, grid2MergedGet);
}

std::vector<VxeLine *> grid12SelectedCells(VxeLine *a, VxeLine *b) {
  if (grid2IsCell(a)) return grid2SelectedCells(a, b);
  std::optional<GridPos> pa = posIn(a), pb = posIn(b);
  if (!pa || !pb) return {};
  return rectCells(blockGetRoot(a), *pa, *pb, grid12MergedGet);
}
