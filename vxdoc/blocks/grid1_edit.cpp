// Editing version-1 grids: each operation is edit records under one undo id (see grid1_edit.h).
#include "vxdoc/blocks/grid1_edit.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_rec.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

using namespace grid2attr;

namespace {

qint64 stepUid(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

// The cell, row and block around a line in a version-1 cell.
struct Place {
  VxeLine *cell;
  VxeLine *row;
  VxeLine *block;
  int col;
};

Place grid1PlaceOf(VxeLine *line) {
  VxeLine *cell = gridCellGet(line);
  if (!cell) throw std::runtime_error("the line lies in no version-1 grid cell");
  return Place{cell, cell->parent(), cell->parent()->parent(), cell->parentIndex()};
}

// The rows of the block: every child but a last one without cells (the caption).
std::vector<VxeLine *> rowsOf(VxeLine *block) {
  std::vector<VxeLine *> rows = block->children().toVector();
  if (!rows.empty() && rows.back()->childrenCount() == 0) rows.pop_back();
  return rows;
}

// The first line of the row's cell at column c, or of its last cell when the row is shorter.
VxeLine *firstLineAt(VxeLine *row, int c) {
  VxeLine *cell = childAt(row, std::min(c, row->childrenCount() - 1));
  return cell && cell->first() ? cell->first() : cell;
}

struct Pos {
  int row, col;
};
Pos posOf(const VxeLine *cell) {
  return Pos{cell->parent()->parentIndex(), cell->parentIndex()};
}

}  // namespace

VxeLine *gridSet(VxeLine *line, OptInt caret, bool on, OptInt undoUid) {
  qint64 uid = stepUid(line, undoUid);
  if (on) {
    if (!line->isPara()) line->opSetPara(true, uid);
    VxeLine *block =
        line->parent()->opAddLine(true, caret, uid, LineType::normal, std::nullopt, line->parentIndex());
    block->opAttrSet(LineAttr::blk, "grid", uid);
    block->opAttrSet(LineAttr::cellW, 300, uid);
    VxeLine *row = block->opAddLine(true, caret, uid);
    row->opAddObjs(0, Content{CNode(QStringLiteral("r"))}, caret, uid);
    VxeLine *cell = row->opAddLine(true, caret, uid);
    cell->opAttrSet(LineAttr::cellW, 300, uid);
    cell->opAddObjs(0, Content{CNode(QStringLiteral("c"))}, caret, uid);
    cell->opDocSet(true, uid);
    line->opChangeParent(cell, uid);
    return block;
  }
  VxeLine *parent = line->parent();
  int pos = line->parentIndex() + 1;
  VxeLine *first = nullptr;
  for (VxeLine *row : rowsOf(line))
    for (VxeLine *cell : row->children().toVector()) {
      if (!first) first = cell->first();
      pos += cell->opGiveChildren(parent, uid, 0, std::nullopt, pos);
    }
  line->opDelLine(caret, uid, true, true);
  return first;
}

VxeLine *gridNewTable(VxeLine *line, OptInt caret) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *block = gridSet(line, caret, true, uid);
  block->opAttrSet(LineAttr::gridHeader, 1, uid);
  block->opAttrSet(LineAttr::gridSepH, true, uid);
  block->opAttrSet(LineAttr::gridSepV, true, uid);
  block->opAttrSet(LineAttr::gridEvenRow, true, uid);
  opRowAddNext(line, caret, uid);
  opColumnAddNext(line, caret, uid);
  return block;
}

void opCellInit(VxeLine *cell, OptInt caret, qint64 undoUid, int w) {
  cell->opAddObjs(0, Content{CNode(QStringLiteral("c"))}, caret, undoUid);
  cell->opDocSet(true, undoUid);
  cell->opAttrSet(LineAttr::cellW, w, undoUid);
  cell->opAddLine(true, caret, undoUid);
}

VxeLine *opRowAddNext(VxeLine *line, OptInt caret, OptInt undoUid) {
  Place p = grid1PlaceOf(line);
  qint64 uid = stepUid(line, undoUid);
  int n = p.block->first()->childrenCount();
  VxeLine *added =
      p.block->opAddLine(true, caret, uid, LineType::normal, std::nullopt, p.row->parentIndex() + 1);
  added->opAddObjs(0, Content{CNode(QStringLiteral("r"))}, caret, uid);
  added->opAttrSetFull(p.row->attr(), caret, uid);
  // A merge covering several columns of the row grows once.
  std::unordered_set<VxeLine *> grown;
  for (int i = 0; i < n; ++i) {
    VxeLine *cell = added->opAddLine(true, caret, uid);
    opCellInit(cell, caret, uid);
    VxeLine *x = childAt(p.row, i);
    if (!x) continue;
    VxeLine *m = grid12MergedGet(x);
    bool fromAbove = m != x && m->parent() != p.row;
    if ((fromAbove || (m == x && num(x, LineAttr::mergeV) > 1)) && grown.insert(m).second)
      m->opAttrSet(LineAttr::mergeV, num(m, LineAttr::mergeV) + 1, uid);
    Json attr = x->attr();
    attr.erase("mergeV");
    cell->opAttrSetFull(std::move(attr), caret, uid);
  }
  grid2rec::scriptRun(line);
  return added;
}

VxeLine *opColumnAddNext(VxeLine *line, OptInt caret, OptInt undoUid, int w) {
  Place p = grid1PlaceOf(line);
  qint64 uid = stepUid(line, undoUid);
  for (VxeLine *row : rowsOf(p.block)) {
    VxeLine *cell = row->opAddLine(true, caret, uid, LineType::normal, std::nullopt,
                                   std::min(p.col + 1, row->childrenCount()));
    opCellInit(cell, caret, uid, w);
  }
  grid2rec::scriptRun(line);
  return childAt(p.row, p.col + 1);
}

VxeLine *opRowDelete(VxeLine *line, OptInt caret, OptInt undoUid) {
  Place p = grid1PlaceOf(line);
  if (rowsOf(p.block).size() < 2) return nullptr;
  qint64 uid = stepUid(line, undoUid);
  opVMergeAdjust(p.block, p.row->parentIndex(), uid);
  // The next paragraph line below (rows and captions are), else whatever follows.
  VxeLine *next = p.row->siblingNext();
  while (next && !next->isPara()) next = next->siblingNext();
  if (!next) next = p.row->siblingNext();
  VxeLine *cont = next ? (next->childrenCount() > 0 ? firstLineAt(next, p.col) : next)
                       : firstLineAt(p.row->siblingPrev(), p.col);
  p.row->opDoDeleteGroup(caret, uid);
  grid2rec::scriptRun(line);
  return cont;
}

VxeLine *opColumnDelete(VxeLine *line, OptInt caret, OptInt undoUid) {
  Place p = grid1PlaceOf(line);
  if (p.row->childrenCount() < 2) return line;
  qint64 uid = stepUid(line, undoUid);
  std::vector<VxeLine *> column;
  for (VxeLine *row : rowsOf(p.block))
    if (VxeLine *x = childAt(row, p.col)) column.push_back(x);
  for (VxeLine *x : column) x->opDelLine(caret, uid, true, true);
  int m = p.row->childrenCount();
  grid2rec::scriptRun(line);
  return firstLineAt(p.row, p.col == m ? p.col - 1 : p.col);
}

std::optional<SelCells> gridSelCellsCorrect(VxeLine *table, VxeLine *a, VxeLine *b) {
  auto inTable = [&](const VxeLine *c) { return c && c->parent() && c->parent()->parent() == table; };
  if (!inTable(a) || !inTable(b)) return std::nullopt;
  Pos pa = posOf(a), pb = posOf(b);
  bool aFirst = pa.col == pb.col ? pa.row <= pb.row : pa.col < pb.col;
  Pos f = aFirst ? pa : pb, s = aFirst ? pb : pa;
  int minCol = f.col, minRow = f.row, maxCol = s.col, maxRow = s.row;
  for (int r = f.row; r <= s.row; ++r)
    for (int c = f.col; c <= s.col; ++c) {
      VxeLine *x = childAt(childAt(table, r), c);
      if (!x) continue;
      VxeLine *m = grid12MergedGet(x);
      Pos pm = posOf(m);
      qint64 mh = num(m, LineAttr::mergeH), mv = num(m, LineAttr::mergeV);
      minCol = std::min(minCol, pm.col);
      minRow = std::min(minRow, pm.row);
      maxCol = std::max(maxCol, mh > 1 ? int(std::min<qint64>(pm.col + mh - 1, 1 << 20)) : pm.col);
      maxRow = std::max(maxRow, mv > 1 ? int(std::min<qint64>(pm.row + mv - 1, 1 << 20)) : pm.row);
    }
  // A merge reaching past the table's edge stops at the last row or column.
  maxRow = std::min(maxRow, int(rowsOf(table).size()) - 1);
  VxeLine *lastRow = childAt(table, maxRow);
  if (!lastRow) return std::nullopt;
  maxCol = std::min(maxCol, lastRow->childrenCount() - 1);
  VxeLine *first = childAt(childAt(table, minRow), minCol), *last = childAt(lastRow, maxCol);
  if (!first || !last) return std::nullopt;
  return SelCells{table, first, last};
}

std::vector<VxeLine *> gridSelectedHeaders(VxeLine *a, VxeLine *b) {
  std::vector<VxeLine *> out;
  VxeLine *block = blockGetRoot(a);
  if (!block || !block->first()) return out;
  int c0 = std::min(a->parentIndex(), b->parentIndex()), c1 = std::max(a->parentIndex(), b->parentIndex());
  for (int c = c0; c <= c1; ++c)
    if (VxeLine *x = childAt(block->first(), c)) out.push_back(x);
  return out;
}

std::vector<VxeLine *> gridSelectedRows(VxeLine *a, VxeLine *b) {
  std::vector<VxeLine *> out;
  VxeLine *block = blockGetRoot(a);
  if (!block) return out;
  int ra = posOf(a).row, rb = posOf(b).row;
  for (int r = std::min(ra, rb); r <= std::max(ra, rb); ++r)
    if (VxeLine *x = childAt(block, r)) out.push_back(x);
  return out;
}

bool tabelSelModeCheck(const VxeLine *cell, const VxeLine *first, const VxeLine *last) {
  Pos x = posOf(cell), f = posOf(first), g = posOf(last);
  return std::min(f.col, g.col) <= x.col && x.col <= std::max(f.col, g.col) &&
         std::min(f.row, g.row) <= x.row && x.row <= std::max(f.row, g.row);
}
