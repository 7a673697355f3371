// Building and taking apart version-2 grids: wrap and unwrap, tables, divisions, separators and
// the caption. Each operation is edit records under one undo id (see grid2_edit.h).
#include "vxdoc/blocks/grid2_edit.h"

#include <cstdlib>
#include <vector>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_rec.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

using namespace grid2attr;
namespace rec = grid2rec;

namespace {

qint64 grid2StepUid(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

// Turns the cell into a division ("h" or "v") of two parts: the first takes the cell's content
// lines, the second gets an empty line. Answers the two parts.
std::pair<VxeLine *, VxeLine *> divide(VxeLine *div, OptInt caret, qint64 uid, const char *kind) {
  rec::attrSet(div, LineAttr::gridTy, kind, uid);
  rec::attrSet(div, LineAttr::doc, "", uid);
  div->opDoClearLine(caret, uid);
  if (!hasBlock(div)) div->opAddObjs(0, Content{CNode(QString::fromLatin1(kind))}, caret, uid);
  int former = div->childrenCount();
  VxeLine *first = div->opAddLine(true, caret, uid);
  div->opGiveChildren(first, uid, 0, former);
  opGrid2CellInit(first, caret, uid, first->childrenCount() == 0);
  VxeLine *second = div->opAddLine(true, caret, uid);
  opGrid2CellInit(second, caret, uid, true);
  return {first, second};
}

}  // namespace

VxeLine *grid2Set(VxeLine *line, OptInt caret, bool on, OptInt undoUid, int w) {
  qint64 uid = grid2StepUid(line, undoUid);
  if (on) {
    if (!line->isPara()) rec::attrSet(line, LineAttr::p, 1, uid);
    VxeLine *blockLine =
        line->parent()->opAddLine(true, caret, uid, LineType::normal, std::nullopt, line->parentIndex());
    rec::attrSet(blockLine, LineAttr::blk, "grid2", uid);
    rec::attrSet(blockLine, LineAttr::gridTy, "c", uid);
    rec::attrSet(blockLine, LineAttr::cellH, 200, uid);
    rec::attrSet(blockLine, LineAttr::cellW, w, uid);
    rec::attrSet(blockLine, LineAttr::doc, "num", uid);
    line->opChangeParent(blockLine, uid);
    return blockLine;
  }
  // Every cell of the block, in document order; the cells inside a cell's content stay there.
  std::vector<VxeLine *> cells;
  line->lineVisit(
      [&](VxeLine *l) {
        if (!grid2IsCell(l)) return true;
        cells.push_back(l);
        return false;
      },
      {.visitAll = true});
  VxeLine *parent = line->parent();
  int pos = line->parentIndex() + 1;
  VxeLine *result = nullptr;
  for (VxeLine *c : cells) {
    if (!c->first()) continue;
    if (!result) result = c->first();
    pos += c->opGiveChildren(parent, uid, 0, std::nullopt, pos);
  }
  line->opDelLine(caret, uid, false, true);
  return result;
}

VxeLine *grid2NewTable(VxeLine *line, OptInt caret) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *blockLine = grid2Set(line, caret, true, uid);
  grid2TableSet(blockLine, caret, 1, 1, 2, true, true, uid);
  rec::attrSet(blockLine, LineAttr::gridHeader, 1, uid);
  rec::attrSet(blockLine, LineAttr::gridEvenRow, true, uid);
  return blockLine;
}

VxeLine *grid2TableSet(VxeLine *line, OptInt caret, int rows, int columns, int borderType, bool sepLastH,
                       bool sepV, OptInt undoUid) {
  if (rows < 1 || columns < 1)
    throw ErrorMsg(ml("A table needs at least one row and one column:") + " " + QString::number(rows) +
                   " x " + QString::number(columns));
  qint64 uid = grid2StepUid(line, undoUid);
  // Read before the line changes kind: a cell in a row takes its column's width.
  int width = grid2CellWidth(line);
  rec::attrSet(line, LineAttr::gridTy, "t", uid);
  rec::attrSet(line, LineAttr::gridSepH, true, uid);
  rec::attrSet(line, LineAttr::gridSepLastH, sepLastH, uid);
  rec::attrSet(line, LineAttr::gridSepV, sepV, uid);
  rec::attrSet(line, LineAttr::blockBdTyDark, borderType, uid);
  rec::attrSet(line, LineAttr::blockBdTy, borderType, uid);
  rec::attrSet(line, LineAttr::blockBdRadius, 0, uid);
  rec::attrSet(line, LineAttr::blockBdWidth, 0.3, uid);
  if (key(line, LineAttr::blk) == "grid2") rec::attrSet(line, LineAttr::cellH, 10, uid);
  rec::attrSet(line, LineAttr::ha, "c", uid);
  int columnWidth = width / columns;
  rec::attrSet(line, LineAttr::cellW, width, uid);

  int former = line->childrenCount();
  for (int i = 0; i < rows; ++i) {
    VxeLine *row = line->opAddLine(true, caret, uid);
    rec::attrSet(row, LineAttr::gridTy, "r", uid);
    row->opAddObjs(0, Content{CNode(QStringLiteral("r"))}, caret, uid);
    for (int j = 0; j < columns; ++j) {
      VxeLine *cell = row->opAddLine(true, caret, uid);
      bool takesContent = i == 0 && j == 0 && former > 0;
      if (takesContent) line->opGiveChildren(cell, uid, 0, former);
      opGrid2CellInit(cell, caret, uid, !takesContent);
      if (i == 0) rec::attrSet(cell, LineAttr::cellW, columnWidth, uid);
    }
  }
  return line;
}

VxeLine *opGrid2CellInit(VxeLine *line, OptInt caret, OptInt undoUid, bool addLine) {
  rec::attrSet(line, LineAttr::gridTy, "c", undoUid);
  rec::attrSet(line, LineAttr::doc, "num", undoUid);
  line->opAddObjs(0, Content{CNode(QStringLiteral("c"))}, caret, undoUid);
  return addLine ? line->opAddLine(true, caret, undoUid) : line->first();
}

VxeLine *grid2CellDivH(VxeLine *cell, OptInt caret) {
  qint64 uid = cell->doc()->genUndoUid();
  auto [first, second] = divide(cell, caret, uid, "h");
  rec::attrSet(first, LineAttr::cellH, -100, uid);
  rec::attrSet(second, LineAttr::cellH, -100, uid);
  return first->first();
}

VxeLine *grid2CellDivV(VxeLine *cell, OptInt caret, std::optional<int> size, OptInt undoUid) {
  qint64 uid = grid2StepUid(cell, undoUid);
  int w = grid2CellWidth(cell);
  int h = std::abs(int(num(cell, LineAttr::cellH)));
  auto [first, second] = divide(cell, caret, uid, "v");
  rec::attrSet(first, LineAttr::cellH, h, uid);
  rec::attrSet(second, LineAttr::cellH, h, uid);
  int left, right;
  if (!size) {
    left = right = -(std::abs(w) / 2);
  } else {
    left = w == 0 || *size <= std::abs(w) ? *size : w - kGrid2MinWidth;
    right = left - std::abs(w);
  }
  rec::attrSet(first, LineAttr::cellW, left, uid);
  rec::attrSet(second, LineAttr::cellW, right, uid);
  return first->first();
}

void grid2DivSepSetAll(VxeLine *top, bool value, OptInt undoUid) {
  auto isDiv = [](VxeLine *l) {
    return l && (grid2Type(l) == GridCellType::h || grid2Type(l) == GridCellType::v);
  };
  // The divisions still to set, the next on top (a division before its parts, the first part
  // before the last): a list, not recursion, as they nest as deep as the reader accepts.
  std::vector<VxeLine *> todo{top};
  while (!todo.empty()) {
    VxeLine *div = todo.back();
    todo.pop_back();
    rec::attrSet(div, grid2Type(div) == GridCellType::h ? LineAttr::gridSepH : LineAttr::gridSepV, value,
                 undoUid);
    if (!isDiv(div->first())) continue;
    if (div->last() != div->first() && isDiv(div->last())) todo.push_back(div->last());
    todo.push_back(div->first());
  }
}

void grid2TableDescSet(VxeLine *line, bool on, OptInt caret) {
  VxeLine *target = blockGetRoot(line);
  if (!target || grid2Type(target) != GridCellType::table) return;
  if (on == (target->desc() != nullptr)) return;
  qint64 uid = line->doc()->genUndoUid();
  if (on) {
    VxeLine *desc = target->opAddLine(true, caret, uid, LineType::desc, std::nullopt, -1);
    desc->opAddObjs(0, Content{CNode(QStringLiteral("desc"))}, caret, uid);
    rec::attrSet(desc, LineAttr::ha, "c", uid);
  } else {
    target->desc()->opDelLine(caret, uid, false, false, LineType::desc);
  }
}
