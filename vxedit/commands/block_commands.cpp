// The dispatcher's commands that build and take apart blocks and edit the rows, columns and
// merged cells of grids and tables. The block operations themselves belong to the document's
// block structures (vxdoc/blocks); these choose the operation, the line it acts on, the refresh
// and where the caret goes. Every change is an edit record under the call's undo id, but for
// the table and paper conversions, the fixed header and the multi-stage columns, whose records
// undo does not see.
#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/doc_ui.h"

namespace {

// The caret goes to the line's start once its view exists.
void caretAfterFrame(VxeController &c, VxeLine *line) {
  if (!line) return;
  vxeAfterFrame(&c, [&c, line] {
    if (line->inTree()) c.updateSelection(TextSelection::collapsed(line->docOffset()));
  });
}

// The group that holds the new block around `inside` builds it again: the block's view was
// built while the operation was still adding its rows and cells.
void newBlockShow(VxeController &c, VxeLine *inside) {
  VxeLine *block = inside ? blockGetRoot(inside) : nullptr;
  if (block && block->parent()) c.notiGroupRefresh(block->parent());
}

// Whether the edit toolbar shows now, so that it shows again after the caret moved.
bool editToolShown(VxeController &c) {
  VxeOverlayView *o = c.selOverlay();
  return o && o->editToolShown();
}
void editToolRestore(VxeController &c, bool shown) {
  if (!shown) return;
  if (VxeOverlayView *o = c.selOverlay()) o->editToolShow();
}

// A new row or column N: the caret into `target` after the next frame, the toolbar again.
void caretIntoNew(VxeController &c, VxeLine *target, bool toolShown) {
  if (!target) return;
  vxeAfterFrame(&c, [&c, target, toolShown] {
    if (!target->inTree()) return;
    c.updateSelection(TextSelection::collapsed(target->docOffset()));
    editToolRestore(c, toolShown);
  });
}

VxeLine *firstChild(VxeLine *l) {
  return l ? l->first() : nullptr;
}

// A version-2 cell outside every table row (a grid's one cell, a division's part) takes a new
// column or row as a division: side by side, or one above the other; the caret goes into the
// new part.
bool cellDivide(VxeController &c, VxeLine *cell, bool sideBySide) {
  const bool shown = editToolShown(c);
  const int caret = c.selection().extent;
  if (sideBySide)
    grid2CellDivV(cell, caret);
  else
    grid2CellDivH(cell, caret);
  if (VxeLine *r = c.grids->blockGetRoot(cell, true)) c.notiGroupRefresh(r);
  caretIntoNew(c, firstChild(cell->last()), shown);
  return true;
}

bool blockIs(VxeLine *line, const BlockType &kind) {
  const std::optional<BlockType> k = line ? line->attrGetBlock() : std::nullopt;
  return k && *k == kind;
}

bool newBlock(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  VxeLine *f = call.focus;
  const int caret = c.selection().extent;
  VxeLine *made = nullptr;
  switch (a) {
    case A::multiStage:
      made = msSet(f, caret);
      break;
    case A::codeBox:
      made = codeBoxSet(f, caret, "_auto", call.undo());
      break;
    case A::iconBox:
      made = iconBoxSet(f, caret);
      break;
    case A::paper:
      made = paperSetOld(f, caret, true);
      break;
    case A::grid:
      made = gridSet(f, caret, true, call.undo());
      break;
    default:
      return false;
  }
  c.noti();
  newBlockShow(c, made);
  caretAfterFrame(c, made);
  return true;
}

bool grid2New(VxeController &c, VxeActionCall &call) {
  const qint64 u = call.undo();
  VxeLine *made = grid2Set(call.focus, c.selection().extent, true, u);
  if (!made) return false;
  made->opAttrSet(LineAttr::blockBdRadius, 2, u);
  made->opAttrSet(LineAttr::blockBdTy, 2, u);
  made->opAttrSet(LineAttr::blockBdWidth, 0.5, u);
  c.notiGroupRefresh(made);
  caretAfterFrame(c, made->first());
  return true;
}

bool tableNew(VxeController &c, VxeActionCall &call) {
  const int caret = c.selection().extent;
  VxeLine *target = VxeTunnel::g().isDev()
                        ? firstChild(firstChild(firstChild(grid2NewTable(call.focus, caret))))
                        : firstChild(firstChild(gridNewTable(call.focus, caret)));
  c.noti();
  newBlockShow(c, target);
  caretAfterFrame(c, target);
  return true;
}

// A legacy table on or off: only the table's own root loses its kind, enclosing blocks keep
// theirs.
bool tableConv(VxeController &c, VxeActionCall &call) {
  VxeLine *root = tableGetRoot(call.focus);
  if (!root)
    attrSetWithoutUndo(call.focus, LineAttr::blk, "tbl");
  else
    attrSetWithoutUndo(root, LineAttr::blk, "");
  c.noti();
  return true;
}

bool paperConv(VxeController &c, VxeActionCall &call) {
  VxeLine *root = paperGetRoot(call.focus);
  if (!root) {
    attrSetWithoutUndo(call.focus, LineAttr::blk, "paper");
  } else {
    attrSetWithoutUndo(root, LineAttr::blk, "");
    // The paper's divisions and cells count their own text in the positions again.
    root->setTextCounted(true);
    root->lineVisit([](VxeLine *l) {
      if (!l->attrGetStr(LineAttr::paperTy).isEmpty()) l->setTextCounted(true);
      return true;
    });
  }
  c.noti();
  return true;
}

bool unwrap(VxeController &c, VxeActionCall &call, VxeAction a) {
  VxeLine *f = call.focus;
  const int caret = c.selection().extent;
  VxeLine *root = a == VxeAction::boxUnwrap ? boxGetRoot(f) : c.grids->blockGetRoot(f, true);
  if (!root) return false;
  VxeLine *parent = root->parent();
  switch (a) {
    case VxeAction::paperUnwrap:
      paperSetOld(root, caret, false);
      break;
    case VxeAction::gridUnwrap:
      if (blockIs(root, BlockType::grid))
        gridSet(root, caret, false, call.undo());
      else
        grid2Set(root, caret, false, call.undo());
      break;
    case VxeAction::boxUnwrap:
      boxSetLegacy(root, caret, false, true, call.undo());
      break;
    default:
      msSetLegacy(root, caret, call.undo());
      break;
  }
  if (parent) c.notiGroupRefresh(parent);
  return true;
}

// Deletes the rows (or columns) of the selected cells, or of the focus line, as one step.
bool rowsColumnsDelete(VxeController &c, VxeActionCall &call, VxeLine *root, bool rows, bool grid2) {
  const int caret = c.selection().extent;
  if (c.selCells && c.grids->blockGetRoot(c.selCells->table, true) == root) {
    const qint64 u = call.undo();
    std::vector<VxeLine *> targets;
    if (grid2) {
      // One cell per selected row (the first column) or column (the first row).
      for (VxeLine *cell : grid2SelectedCells(c.selCells->firstCell, c.selCells->lastCell)) {
        const bool same = std::any_of(targets.begin(), targets.end(), [&](VxeLine *t) {
          return rows ? t->parent() == cell->parent() : t->parentIndex() == cell->parentIndex();
        });
        if (!same) targets.push_back(cell);
      }
    } else if (rows) {
      for (VxeLine *row : gridSelectedRows(c.selCells->firstCell, c.selCells->lastCell))
        targets.push_back(row->first());
    } else {
      targets = gridSelectedHeaders(c.selCells->firstCell, c.selCells->lastCell);
    }
    VxeLine *last = nullptr;
    for (VxeLine *t : targets) {
      if (!t || !t->inTree()) continue;
      last = grid2 ? (rows ? opGrid2RowDelete(t, caret, u) : opGrid2ColumnDelete(t, caret, u))
                   : (rows ? opRowDelete(t, caret, u) : opColumnDelete(t, caret, u));
    }
    c.selCells.reset();
    if (last) c.updateSelection(TextSelection::collapsed(last->docOffset()));
    c.notiGroupRefresh(root);
    return true;
  }
  const bool shown = editToolShown(c);
  VxeLine *f = call.focus;
  VxeLine *at =
      grid2 ? (rows ? opGrid2RowDelete(f, caret, call.undo()) : opGrid2ColumnDelete(f, caret, call.undo()))
            : (rows ? opRowDelete(f, caret, call.undo()) : opColumnDelete(f, caret, call.undo()));
  if (at) c.updateSelection(TextSelection::collapsed(at->docOffset()));
  c.notiGroupRefresh(root);
  editToolRestore(c, shown);
  return true;
}

// Cells r0..r1, c0..c1 spanned from the first cell: its merge counts set.
struct CellRect {
  int r0, r1, c0, c1;
};
CellRect cellRect(VxeLine *first, VxeLine *last) {
  return {first->parent()->parentIndex(), last->parent()->parentIndex(), first->parentIndex(),
          last->parentIndex()};
}

bool mergeUnset(VxeController &c, VxeActionCall &call, VxeLine *cell, VxeLine *root) {
  if (!cell) return true;
  if (cell->attrGetInt(LineAttr::mergeH) == 0 && cell->attrGetInt(LineAttr::mergeV) == 0) return true;
  const qint64 u = call.undo();
  cell->opAttrSet(LineAttr::mergeH, 0, u);
  cell->opAttrSet(LineAttr::mergeV, 0, u);
  c.notiBlockStateRefreshSafe(static_cast<VxeLineUi *>(root)->blockKey->current());
  return true;
}

bool merge(VxeController &c, VxeActionCall &call, VxeLine *root) {
  if (!c.selCells) return mergeUnset(c, call, gridCellGet(call.focus), root);
  const std::vector<VxeLine *> cells = grid12SelectedCells(c.selCells->firstCell, c.selCells->lastCell);
  if (cells.empty()) return true;
  const CellRect r = cellRect(cells.front(), cells.back());
  const qint64 u = call.undo();
  if (r.r0 != r.r1) cells.front()->opAttrSet(LineAttr::mergeV, r.r1 - r.r0 + 1, u);
  if (r.c0 != r.c1) cells.front()->opAttrSet(LineAttr::mergeH, r.c1 - r.c0 + 1, u);
  c.notiBlockRefresh(root);
  return true;
}

bool grid2Merge(VxeController &c, VxeActionCall &call, VxeLine *root) {
  if (!c.selCells) return mergeUnset(c, call, grid2CellGet(call.focus), root);
  const std::vector<VxeLine *> cells = grid2SelectedCells(c.selCells->firstCell, c.selCells->lastCell);
  if (cells.empty()) return true;
  VxeLine *f0 = cells.front();
  const CellRect r = cellRect(f0, cells.back());
  VxeLine *table = f0->parent()->parent();
  const qint64 u = call.undo();
  if (r.c0 != r.c1) {
    VxeLine *firstRow = table->first();
    int fixed = 0, count = 0;
    for (int j = r.c0; j <= r.c1 && j < firstRow->childrenCount(); ++j, ++count)
      fixed += firstRow->children()[j]->attrGetInt(LineAttr::cellW) > 0 ? 1 : 0;
    if (fixed != 0 && fixed != count) {
      if (call.context)
        cuWarning(call.context, ml("Merge Cells"), ml("Flex and Fixed Cells can not be merged"));
      return true;
    }
    f0->opAttrSet(LineAttr::mergeH, r.c1 - r.c0 + 1, u);
  }
  if (r.r0 != r.r1) f0->opAttrSet(LineAttr::mergeV, r.r1 - r.r0 + 1, u);
  const int mergeV = int(f0->attrGetInt(LineAttr::mergeV));
  for (int i = r.r0; i < r.r0 + mergeV && i < table->childrenCount(); ++i) {
    VxeLine *row = table->children()[i];
    for (int j = r.c0; j <= r.c1 && j < row->childrenCount(); ++j) {
      if (i == r.r0 && j == r.c0) continue;
      VxeLine *cell = row->children()[j];
      if (cell->attrGetInt(LineAttr::mergeV) > 0) cell->opAttrSet(LineAttr::mergeV, 0, u);
      if (cell->attrGetInt(LineAttr::mergeH) > 0) cell->opAttrSet(LineAttr::mergeH, 0, u);
    }
  }
  c.notiBlockRefresh(root);
  return true;
}

// A multi-stage column added after the focus line's column, or that column removed. Undo leaves
// the columns alone: the records go with undo id 0, so peers and the save get them.
bool msColumn(VxeController &c, VxeActionCall &call, bool add) {
  VxeLine *col = msGetCol(call.focus);
  if (!col || !col->parent()) return false;
  VxeLine *block = col->parent();
  const int caret = c.selection().extent;
  constexpr qint64 kNoUndo = 0;
  if (add) {
    VxeLine *fresh =
        block->opAddLine(true, caret, kNoUndo, LineType::normal, std::nullopt, col->parentIndex() + 1);
    msInit(fresh, kNoUndo);
    fresh->setTextCounted(false);
    VxeLine *line = fresh->opAddLine(true, caret, kNoUndo);
    block->subDoc->changeMark();
    c.notiGroupRefresh(block);
    c.updateSelection(TextSelection::collapsed(line->docOffset()));
    return true;
  }
  VxeLine *next = col->siblingNext() ? col->siblingNext() : col->siblingPrev();
  col->opDelLine(caret, kNoUndo, true, true);
  block->subDoc->changeMark();
  c.notiGroupRefresh(block);
  if (next && next->first()) c.updateSelection(TextSelection::collapsed(next->first()->docOffset()));
  return true;
}

}  // namespace

std::optional<bool> VxeCommands::blocks(VxeController &c, VxeActionCall &call, VxeAction a) {
  using A = VxeAction;
  VxeLine *f = call.focus;
  const int caret = c.selection().extent;
  VxeLine *root = c.grids->blockGetRoot(f, true);
  switch (a) {
    case A::box:
      boxSet(f, caret);
      c.noti();
      return true;
    case A::multiStage:
    case A::codeBox:
    case A::iconBox:
    case A::paper:
    case A::grid:
      if (!f->parent()) return false;
      return newBlock(c, call, a);
    case A::grid2:
      return grid2New(c, call);
    case A::table:
      return tableNew(c, call);
    case A::widget: {
      auto *host = dynamic_cast<VxeLineUi *>(root);
      if (!host) return false;
      host->widgetAdd(caret, call.undo());
      return true;
    }
    case A::tableConv:
      return tableConv(c, call);
    case A::paperConv:
      return paperConv(c, call);
    case A::mindmap:
      if (VxeLine *l = mindmapToggle(f, caret)) c.notiGroupRefresh(l);
      return true;
    case A::paperDivH:
    case A::paperDivV: {
      VxeLine *cell = paperCellGet(f);
      if (!cell) return false;
      a == A::paperDivH ? paperDivH(cell, caret) : paperDivV(cell, caret);
      if (root) c.notiGroupRefresh(root);
      return true;
    }
    case A::grid2Table:
    case A::grid2DivH:
    case A::grid2DivV: {
      VxeLine *cell = grid2CellGet(f);
      if (!cell) return false;
      if (a == A::grid2Table)
        grid2TableSet(cell, caret, 1, 1);
      else if (a == A::grid2DivH)
        grid2CellDivH(cell, caret);
      else
        grid2CellDivV(cell, caret);
      if (VxeLine *r = c.grids->blockGetRoot(cell, true)) c.notiGroupRefresh(r);
      return true;
    }
    case A::paperUnwrap:
    case A::gridUnwrap:
    case A::boxUnwrap:
    case A::msUnwrap:
      return unwrap(c, call, a);
    case A::rowAdd:
    case A::grid2RowAdd: {
      if (blockIs(root, BlockType::grid2) && a == A::rowAdd)
        return c.handleAction(A::grid2RowAdd, call.context);
      const bool legacy = a == A::rowAdd;
      if (!blockIs(root, legacy ? BlockType::grid : BlockType::grid2)) return false;
      if (!legacy && !grid2TableCellGet(f)) {
        VxeLine *cell = grid2CellGet(f);
        return cell ? cellDivide(c, cell, false) : false;
      }
      const bool shown = editToolShown(c);
      VxeLine *row = legacy ? opRowAddNext(f, caret, call.undo()) : opGrid2RowAddNext(f, caret);
      c.notiGroupRefresh(root);
      caretIntoNew(c, firstChild(firstChild(row)), shown);
      return true;
    }
    case A::columnAdd:
    case A::grid2ColumnAdd: {
      if (a == A::columnAdd) {
        if (blockIs(root, BlockType::grid2)) return c.handleAction(A::grid2ColumnAdd, call.context);
        if (!blockIs(root, BlockType::grid) && !blockIs(root, BlockType::tbl)) return false;
      } else if (!grid2CellGet(f)) {
        return false;
      } else if (!grid2TableCellGet(f)) {
        return cellDivide(c, grid2CellGet(f), true);
      }
      const bool shown = editToolShown(c);
      VxeLine *cell =
          a == A::columnAdd ? opColumnAddNext(f, caret, call.undo()) : opGrid2ColumnAddNext(f, caret);
      c.notiGroupRefresh(a == A::columnAdd ? root : c.grids->blockGetRoot(grid2CellGet(f), true));
      if (c.selOverlay()) caretIntoNew(c, firstChild(cell), shown);
      return true;
    }
    case A::rowDelete:
    case A::columnDelete:
      if (!root) return true;
      if (blockIs(root, BlockType::grid2))
        return c.handleAction(a == A::rowDelete ? A::grid2RowDelete : A::grid2ColumnDelete, call.context);
      return rowsColumnsDelete(c, call, root, a == A::rowDelete, false);
    case A::grid2RowDelete:
    case A::grid2ColumnDelete:
      if (!blockIs(root, BlockType::grid2)) return false;
      return rowsColumnsDelete(c, call, root, a == A::grid2RowDelete, true);
    case A::merge:
      if (blockIs(root, BlockType::grid2)) return c.handleAction(A::grid2Merge, call.context);
      return root ? merge(c, call, root) : false;
    case A::grid2Merge:
      return blockIs(root, BlockType::grid2) ? grid2Merge(c, call, root) : false;
    case A::tableFixedHeader: {
      VxeLine *table = tableGetRoot(f);
      if (!table) return false;
      attrSetWithoutUndo(table, LineAttr::tblFixedHeader, !table->attrGetBool(LineAttr::tblFixedHeader));
      c.notiGroupRefresh(table);
      return true;
    }
    case A::msColAdd:
    case A::msColDel:
      return msColumn(c, call, a == A::msColAdd);
    default:
      return std::nullopt;
  }
}
