// Row and column commands of version-2 tables: insert, delete, the merge fix-ups and hidden
// columns. Each command is edit records under one undo id (see grid2_edit.h) and ends by asking
// the note layer to run the line's scripts. The records of an insert or delete run under one
// block preparation batch: the table is prepared once, when the last of them is applied, not
// once per record (a row of n cells is some 5n records, each of which would prepare it whole).
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxdoc/blocks/block_prepare.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/grid2_rec.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

using namespace grid2attr;
namespace rec = grid2rec;

namespace {

// The cell, row and table around a line in a table cell; none when the cell is not in a row.
struct TablePlace {
  VxeLine *cell = nullptr;
  VxeLine *row = nullptr;
  VxeLine *table = nullptr;
  int r = 0;
  int c = 0;
};

std::optional<TablePlace> placeOf(VxeLine *line) {
  VxeLine *cell = grid2CellGet(line);
  std::optional<GridPos> p = grid2CellPos(cell);
  if (!p || !cell->parent()->parent()) return std::nullopt;
  return TablePlace{cell, cell->parent(), cell->parent()->parent(), p->row, p->col};
}

int tableCellW(const VxeLine *l) {
  return l ? int(num(l, LineAttr::cellW)) : 0;
}

// A span of one is stored as no merge.
Json mergeValue(qint64 span) {
  return span <= 1 ? 0 : span;
}

// Merges reaching past the last column of their row or the last row of the table are shortened,
// so the width rule and the lookups never read past a list.
void mergesClamp(VxeLine *table, qint64 uid) {
  int rows = table->childrenCount();
  for (int i = 0; i < rows; ++i) {
    VxeLine *row = table->children()[i];
    int cols = row->childrenCount();
    for (int j = 0; j < cols; ++j) {
      VxeLine *x = row->children()[j];
      if (qint64 h = num(x, LineAttr::mergeH); h > 1 && j + h > cols)
        rec::attrSet(x, LineAttr::mergeH, mergeValue(cols - j), uid);
      if (qint64 v = num(x, LineAttr::mergeV); v > 1 && i + v > rows)
        rec::attrSet(x, LineAttr::mergeV, mergeValue(rows - i), uid);
    }
  }
}

// The first content line of the cell at column c of the row, or of its last cell when the row is
// shorter; the row itself without cells.
VxeLine *continueIn(VxeLine *row, int c) {
  if (!row->first()) return row;
  VxeLine *x = row->children()[std::min(c, row->childrenCount() - 1)];
  return x->first() ? x->first() : x;
}

}  // namespace

VxeLine *opGrid2ColumnAddNext(VxeLine *line, OptInt caret, const Grid2RealWidth &realWidth) {
  std::optional<TablePlace> p = placeOf(line);
  if (!p) return nullptr;
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *added = nullptr;
  {
    BlockPrepareBatch batch(*p->table->subDoc);
    grid2UpdateFlexValueR(p->cell, uid, realWidth);
    int w = tableCellW(grid2HeaderCell(p->table, p->c));
    for (VxeLine *row : p->table->children()) {
      if (VxeLine *x = grid2TableCellAt(p->table, row->parentIndex(), p->c)) {
        VxeLine *m = grid2MergedHGet(x);
        qint64 n = num(m, LineAttr::mergeH);
        if (n > 0 && p->c < m->parentIndex() + n - 1) rec::attrSet(m, LineAttr::mergeH, n + 1, uid);
      }
      VxeLine *cell = row->opAddLine(true, caret, uid, LineType::normal, std::nullopt,
                                     std::min(p->c + 1, row->childrenCount()));
      opGrid2CellInit(cell, caret, uid, true);
      rec::attrSet(cell, LineAttr::cellW, w, uid);
      if (row == p->row) added = cell;
    }
    int t = tableCellW(p->table);
    tableSetWidthR(p->table, t > 0 ? t + std::abs(w) : t - std::abs(w), uid);
  }
  rec::scriptRun(line);
  return added;
}

VxeLine *opGrid2RowAddNext(VxeLine *line, OptInt caret) {
  std::optional<TablePlace> p = placeOf(line);
  if (!p) return nullptr;
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *row = nullptr;
  {
    BlockPrepareBatch batch(*p->table->subDoc);
    int n = p->table->first()->childrenCount();
    row = p->table->opAddLine(true, caret, uid, LineType::normal, std::nullopt, p->r + 1);
    row->opAddObjs(0, Content{CNode(QStringLiteral("r"))}, caret, uid);
    row->opAttrSetFull(p->row->attr(), caret, uid);
    rec::attrSet(row, LineAttr::gridTy, "r", uid);
    // A merge spanning several columns is grown once, not once per column it covers.
    std::unordered_set<VxeLine *> grown;
    for (int i = 0; i < n; ++i) {
      VxeLine *cell = row->opAddLine(true, caret, uid);
      opGrid2CellInit(cell, caret, uid, true);
      VxeLine *x = grid2TableCellAt(p->table, p->r, i);
      if (!x) continue;
      VxeLine *m = grid2MergedGet(x);
      qint64 v = num(m, LineAttr::mergeV);
      int j = m->parent()->parentIndex();
      bool continuesBelow = m == x ? v > 1 : j != p->r && p->r < j + v - 1;
      if (continuesBelow && grown.insert(m).second) rec::attrSet(m, LineAttr::mergeV, v + 1, uid);
      Json attr = x->attr();
      attr.erase("mergeV");
      if (!grid2IsCell(x)) attr["doc"] = "num";
      attr["gridTy"] = "c";
      cell->opAttrSetFull(std::move(attr), caret, uid);
      if (x->childrenCount() == 1) cell->first()->opAttrSetFull(x->first()->attr(), caret, uid);
    }
  }
  rec::scriptRun(line);
  return row;
}

VxeLine *opGrid2ColumnDelete(VxeLine *line, OptInt caret, OptInt undoUid) {
  std::optional<TablePlace> p = placeOf(line);
  if (!p || p->row->childrenCount() < 2) return line;
  qint64 uid = undoUid ? *undoUid : line->doc()->genUndoUid();
  {
    BlockPrepareBatch batch(*p->table->subDoc);
    int w = tableCellW(grid2HeaderCell(p->table, p->c));
    if (!flag(p->table, LineAttr::fillH)) {
      int tw = tableCellW(p->table);
      int fixed = 0, flexSum = 0, flexCount = 0;
      for (VxeLine *h : p->table->first()->children()) {
        int x = tableCellW(h);
        if (x >= 0)
          fixed += x;
        else
          flexSum += x, ++flexCount;
      }
      int width = tw;
      if (w >= 1)
        width = tw - w;
      else if (flexCount == 1)
        width = fixed;
      else if (flexSum != 0)  // no flexible column at all: nothing to take a share of
        width = tw - int(std::trunc(double(tw - fixed) / double(-flexSum) * double(-w)));
      rec::attrSet(p->table, LineAttr::cellW, width, uid);
    }
    std::vector<VxeLine *> column;
    for (VxeLine *row : p->table->children())
      if (VxeLine *x = grid2TableCellAt(p->table, row->parentIndex(), p->c)) column.push_back(x);
    for (VxeLine *x : column) x->opDelLine(caret, uid, false, true);
    mergesClamp(p->table, uid);
  }
  rec::scriptRun(line);
  return continueIn(p->row, p->c);
}

VxeLine *opGrid2RowDelete(VxeLine *line, OptInt caret, OptInt undoUid) {
  std::optional<TablePlace> p = placeOf(line);
  if (!p || p->table->childrenCount() < 2) return nullptr;
  qint64 uid = undoUid ? *undoUid : line->doc()->genUndoUid();
  VxeLine *cont = nullptr;
  {
    BlockPrepareBatch batch(*p->table->subDoc);
    opVMergeAdjust(p->table, p->r, uid);
    VxeLine *next = p->row->siblingNext();
    cont = continueIn(next ? next : p->row->siblingPrev(), p->c);
    p->row->opDoDeleteGroup(caret, uid);
    mergesClamp(p->table, uid);
  }
  rec::scriptRun(line);
  return cont;
}

void opVMergeAdjust(VxeLine *table, int k, OptInt undoUid) {
  for (int i = 0; i < k && i < table->childrenCount(); ++i)
    for (VxeLine *x : table->children()[i]->children()) {
      qint64 v = num(x, LineAttr::mergeV);
      if (v > 0 && k < i + v) {
        rec::attrSet(x, LineAttr::mergeV, v == 2 ? 0 : v - 1, undoUid);
        table->subDoc->changeMark();
      }
    }
}

void grid2ColumnHiddenToggle(VxeLine *line) {
  VxeLine *t = grid2TableRoot(line);
  if (!t || key(t, LineAttr::blk) != "grid2") throw ErrorMsg(ml("Hiding table in cell is not supported."));
  std::optional<TablePlace> p = placeOf(line);
  VxeLine *h = p ? grid2HeaderCell(t, p->c) : nullptr;
  if (!h) return;
  bool shown = flag(h, LineAttr::colShow);
  if (shown) {
    bool otherShown = false;
    for (VxeLine *x : t->first()->children()) otherShown |= x != h && flag(x, LineAttr::colShow);
    if (!otherShown) throw ErrorMsg(ml("At least one column must be shown."));
    if (grid2TableCheckColInMergedH(t, p->c)) throw ErrorMsg(ml("Can't hide the column in the merged cell."));
  }
  rec::attrSet(h, LineAttr::colShow, !shown, line->doc()->genUndoUid());
}
