// The controller operations behind the commands that rearrange tables and grids (a column left
// or right, a row up or down), nudge paper cells, align text and cells, move groups of lines,
// colour a line's background and open the settings panel. Every change is an edit record under
// one undo id per command, so undo and the peers of a joint edit see it; the records of the paper
// nudges and of a legacy table's column move are for the peers and the save only, undo does not
// see them.
#include "vxdoc/blocks/block_lookup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/blocks/table_row_move.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/commands/action_call.h"
#include "vxedit/commands/commands.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/block_states.h"

namespace {

constexpr int kPaperNudge = 5;
constexpr int kPaperPadMax = 1000;

bool isLegacyGrid(const std::optional<BlockType> &kind) {
  return kind && (*kind == BlockType::tbl || *kind == BlockType::grid);
}

// The caret stays at the same offset of the focus line after its table moved; `refresh` is
// the line whose group view is rebuilt.
bool tableMoveFinish(VxeController &c, VxeLine *focus, int offset, VxeLine *refresh) {
  c.updateSelection(TextSelection::collapsed(focus->docOffset() + offset));
  c.notiGroupRefresh(refresh);
  return true;
}

// A paper cell's padding moved by `by` and kept within 0 .. 1000.
bool paperNudge(VxeController &c, VxeLine *block, VxeLine *focus, const LineAttr &pad, int by) {
  VxeLine *cell = paperCellGet(focus);
  if (!cell) return false;
  const qint64 value = std::clamp<qint64>(cell->attrGetInt(pad) + by, 0, kPaperPadMax);
  if (value != cell->attrGetInt(pad)) attrSetWithoutUndo(cell, pad, value);
  c.notiBlockRefresh(block);
  return true;
}

// The column of the focus line's cell moved one place right (or left) in every row.
bool cellSideways(VxeController &c, bool right) {
  const LinePos f = c.focus();
  VxeLine *block = c.grids->blockGetRoot(f.line, true);
  if (!block) return false;
  const std::optional<BlockType> kind = block->attrGetBlock();
  if (kind && *kind == BlockType::paper)
    return paperNudge(c, block, f.line, LineAttr::cellPadL, right ? kPaperNudge : -kPaperNudge);
  const bool legacy = isLegacyGrid(kind);
  if (!legacy && !(kind && *kind == BlockType::grid2)) return false;
  VxeLine *cell = legacy ? gridCellGet(f.line) : grid2CellGet(f.line);
  if (!cell || !cell->parent()) return false;
  const int col = cell->parentIndex();
  const int last = cell->parent()->childrenCount() - 1;
  if (right ? col >= last : col == 0) return false;
  const int other = right ? col + 1 : col - 1;
  // Undo leaves a legacy table's column move alone; its records (undo id 0) still reach the
  // peers and the save. A version-2 grid's move is one undo step.
  const qint64 u = legacy ? 0 : c.doc->genUndoUid();
  // A legacy block's rows are its children; a version-2 table's rows are the table's.
  VxeLine *rows = legacy ? block : cell->parent()->parent();
  for (VxeLine *row : rows->children().toVector()) {
    if (row->childrenCount() <= std::max(col, other)) continue;
    if (!legacy && (row->children()[col]->attrGetInt(LineAttr::mergeH) >= 1 ||
                    row->children()[other]->attrGetInt(LineAttr::mergeH) >= 1))
      continue;
    row->opGiveChildren(row, u, col, 1, other);
  }
  if (legacy) block->subDoc->changeMark();
  return tableMoveFinish(c, f.line, int(f.offset), block);
}

// The legacy row of the focus line moved down (or up) by one.
bool legacyRowMove(VxeController &c, VxeLine *block, const LinePos &f, bool down) {
  VxeLine *row = gridRowGet(f.line);
  if (!row) return false;
  const int r = row->parentIndex();
  const bool header = block->attrGetInt(LineAttr::gridHeader) > 0;
  if (down) {
    if (r == 0 && header) return false;
    int lastRow = block->childrenCount() - 1;
    if (block->last() && block->last()->children().empty()) --lastRow;
    if (r >= lastRow) return false;
    const qint64 u = c.doc->genUndoUid();
    row->opGroupMoveDown(1, u);
    if (r == 0) cellWidthTransfer(row, block->first(), u);
  } else {
    if (r == 0) return false;
    if (r == 1 && (header || *block->attrGetBlock() == BlockType::tbl)) return false;
    const qint64 u = c.doc->genUndoUid();
    row->opGroupMoveUp(u);
    if (r == 1) cellWidthTransfer(block->children()[1], row, u);
  }
  return tableMoveFinish(c, f.line, int(f.offset), block);
}

bool cellVertical(VxeController &c, bool down) {
  const LinePos f = c.focus();
  VxeLine *block = c.grids->blockGetRoot(f.line, true);
  if (!block) return false;
  const std::optional<BlockType> kind = block->attrGetBlock();
  if (kind && *kind == BlockType::paper)
    return paperNudge(c, block, f.line, LineAttr::cellPadT, down ? kPaperNudge : -kPaperNudge);
  if (isLegacyGrid(kind)) return legacyRowMove(c, block, f, down);
  if (!kind || *kind != BlockType::grid2) return false;
  VxeLine *row = grid2RowGet(f.line);
  if (!row || !(down ? opRowMoveDown(row) : opRowMoveUp(row))) return false;
  return tableMoveFinish(c, f.line, int(f.offset), down ? block : row->parent());
}

// The last of the groups a range moves: the line of its end (the paragraph sibling before it
// when the end is at its start), or its ancestor among the first line's siblings.
VxeLine *lastGroup(VxeController &c, VxeLine *first, int end) {
  const std::optional<LinePos> at = c.doc->lineByPos(end);
  if (!at) return nullptr;
  VxeLine *last = at->offset == 0 ? at->line->siblingPrevGroup() : at->line;
  if (last && last->parent() != first->parent()) last = VxeController::groupMoveSameParent(first, last);
  return last;
}

// After a range of groups moved: it is selected again over the moved lines.
void groupRangeReselect(VxeController &c, const TextSelection &old, VxeLine *first, VxeLine *last) {
  if (VxeOverlayView *o = c.selOverlay()) o->editToolHide();
  VxeLine *end = last->lineLast();
  const int s = first->docOffset(), e = end->docOffset() + end->length();
  VxeCommands::silentSelection(c, old.extent < old.base ? TextSelection{e, s} : TextSelection{s, e});
  c.notiGroupRefresh(first->parent());
}

}  // namespace

bool VxeController::actionCellRight() {
  return cellSideways(*this, true);
}
bool VxeController::actionCellLeft() {
  return cellSideways(*this, false);
}
bool VxeController::actionCellDown() {
  return cellVertical(*this, true);
}
bool VxeController::actionCellUp() {
  return cellVertical(*this, false);
}

void VxeController::actionAlignH(const QString &value) {
  const qint64 u = doc->genUndoUid();
  const std::string v = value.toStdString();
  VxeLine *f = focus().line;
  if (!selCells) {
    const std::optional<BlockType> kind = f->attrGetBlock();
    const bool gridLine =
        kind && (*kind == BlockType::grid || *kind == BlockType::grid2 || *kind == BlockType::tbl);
    VxeLine *parent = f->parent();
    const std::optional<BlockType> parentKind = parent ? parent->attrGetBlock() : std::nullopt;
    if (gridLine && focus().offset == 0) {
      f->opAttrSet(LineAttr::blkHa, v, u);
      notiGroupRefresh(f);
    } else if (parentKind && *parentKind == BlockType::grid) {
      f->opAttrSet(LineAttr::ha, v, u);
      notiParaRefresh(f);
    } else {
      focusLinesDo([&](VxeLine *l) {
        if (l->attrGetStr(LineAttr::ha) != value) {
          l->opAttrSet(LineAttr::ha, v, u);
          notiGroupRefresh(l);
        }
        return true;
      });
    }
  } else {
    for (VxeLine *cell : grid12SelectedCells(selCells->firstCell, selCells->lastCell))
      for (VxeLine *l : cell->children().toVector())
        if (l->attrGetStr(LineAttr::ha) != value) l->opAttrSet(LineAttr::ha, v, u);
    notiGroupRefresh(selCells->table);
  }
  f->subDoc->changeMark();
}

void VxeController::actionAlignV(const QString &value) {
  const qint64 u = doc->genUndoUid();
  const std::string v = value.toStdString();
  VxeLine *f = focus().line;
  if (!selCells) {
    VxeLine *target = blockGetCell(f);
    if (!target || target->attrGetStr(LineAttr::va) == value) return;
    target->opAttrSet(LineAttr::va, v, u);
    if (VxeLine *block = grids->blockGetRoot(f, true)) notiGroupRefresh(block);
  } else {
    for (VxeLine *cell : grid12SelectedCells(selCells->firstCell, selCells->lastCell))
      if (cell->attrGetStr(LineAttr::va) != value) cell->opAttrSet(LineAttr::va, v, u);
    notiGroupRefresh(selCells->table);
  }
  f->subDoc->changeMark();
}

VxeLine *VxeController::groupMoveSameParent(VxeLine *a, VxeLine *b) {
  for (VxeLine *l = b; l; l = l->parent())
    if (l->parent() == a->parent()) return l;
  return nullptr;
}

bool VxeController::actionGroupDown() {
  const TextSelection sel = selection();
  if (sel.isCollapsed()) {
    const std::optional<LinePos> at = lineSelected();
    if (!at) return false;
    VxeLine *next = at->line->siblingNextGroup();
    if (at->line->subDoc->useEndLine && next && next->isEndLine()) return false;
    at->line->opGroupMoveDown();
    selectionCorrect(*at);
    if (at->line->parent()) notiGroupRefresh(at->line->parent());
    return true;
  }
  const std::optional<LinePos> start = doc->lineByPos(sel.start());
  if (!start || start->offset != 0) return false;
  VxeLine *first = start->line;
  if (first->parent() && first->parent()->last() == first) return false;
  VxeLine *last = lastGroup(*this, first, sel.end());
  if (!last) return false;
  const qint64 u = doc->genUndoUid();
  VxeLine *after = last->siblingNext();
  if (!after || after->isEndLine()) return false;
  // Collected before anything moves: a moved line's siblings are no longer the old ones.
  std::vector<VxeLine *> moving;
  for (VxeLine *l = last; l; l = l->siblingPrevGroup()) {
    moving.push_back(l);
    if (l == first) break;
  }
  if (moving.back() != first) return false;
  for (VxeLine *l : moving) l->opGroupMoveDown(1, u);
  groupRangeReselect(*this, sel, first, last);
  return true;
}

bool VxeController::actionGroupUp() {
  const TextSelection sel = selection();
  if (sel.isCollapsed()) {
    const std::optional<LinePos> at = lineSelected();
    if (!at) return false;
    at->line->opGroupMoveUp(doc->genUndoUid());
    selectionCorrect(*at);
    if (at->line->parent()) notiGroupRefresh(at->line->parent());
    return true;
  }
  const std::optional<LinePos> start = doc->lineByPos(sel.start());
  if (!start || start->offset != 0) return false;
  VxeLine *first = start->line;
  VxeLine *last = lastGroup(*this, first, sel.end());
  if (!last) return false;
  if (first->parent() && first->parent()->first() == first) return false;
  const qint64 u = doc->genUndoUid();
  std::vector<VxeLine *> moving;
  for (VxeLine *l = first; l; l = l->siblingNextGroup()) {
    moving.push_back(l);
    if (l == last) break;
  }
  if (moving.back() != last) return false;
  for (VxeLine *l : moving) l->opGroupMoveUp(u);
  groupRangeReselect(*this, sel, first, last);
  return true;
}

void VxeController::actionFillLine(const QString &code) {
  VxeLine *f = focus().line;
  const QString next = f->attrGetStr(LineAttr::lineCr) == code ? QString() : code;
  // A line's fill is no attribute an edit record may name: it is written directly (which
  // stamps the line and repaints its view), as every copy of the note stores it.
  f->attrSetStr(LineAttr::lineCr, next);
  noti();
}

void VxeController::actionSetting() {
  VxeTunnel::g().showSettingPanel(true);
}

void VxeController::settingPanelShow(VxeLine *line) {
  // While the host's panel is open the command also toggles the handles of the block around the
  // line: the block's margins on a top-level grid's own line, the caret's cell's paddings inside
  // a block. A block line itself asks for no panel then.
  if (line && VxeTunnel::g().settingPanelShown()) {
    auto handlesOf = [](VxeLine *block) {
      VxeLineViewState *s = static_cast<VxeLineUi *>(block)->blockKey->current();
      return dynamic_cast<VxeBlockHandles *>(s);
    };
    if (const std::optional<BlockType> kind = line->attrGetBlock()) {
      VxeLine *cell = nullptr;
      try {
        cell = cellGet(line);
      } catch (const std::exception &) {
        cell = line;  // inside a block but in no cell: no margins to toggle
      }
      const bool grid = *kind == BlockType::grid2 || *kind == BlockType::grid;
      if (grid && !cell)
        if (VxeBlockHandles *h = handlesOf(line)) h->marginToggle();
      return;
    }
    if (VxeLine *block = grids->blockGetRoot(line, true))
      if (VxeBlockHandles *h = handlesOf(block)) h->paddingToggle();
  }
  VxeTunnel::g().showSettingPanel(true);
}

std::vector<VxeLine *> VxeController::grid2TargetCells() {
  if (selCells) return grid2SelectedCells(selCells->firstCell, selCells->lastCell);
  std::vector<VxeLine *> cells;
  if (VxeLine *cell = grid2CellGet(focus().line)) cells.push_back(cell);
  return cells;
}

std::optional<bool> VxeCommands::cells(VxeController &c, VxeActionCall &, VxeAction a) {
  using A = VxeAction;
  switch (a) {
    case A::cellUp:
      return c.actionCellUp();
    case A::cellDown:
      return c.actionCellDown();
    case A::cellLeft:
      return c.actionCellLeft();
    case A::cellRight:
      return c.actionCellRight();
    case A::hAlignLeft:
    case A::hAlignCenter:
    case A::hAlignRight:
      c.actionAlignH(a == A::hAlignLeft ? "l" : a == A::hAlignCenter ? "c" : "r");
      return true;
    case A::vAlignTop:
    case A::vAlignCenter:
    case A::vAlignBottom:
      c.actionAlignV(a == A::vAlignTop ? "t" : a == A::vAlignCenter ? "c" : "b");
      return true;
    case A::groupUp:
      return c.actionGroupUp();
    case A::groupDown:
      return c.actionGroupDown();
    case A::fillLineBlue:
    case A::fillLineYellow:
    case A::fillLineRed:
      c.actionFillLine(a == A::fillLineBlue ? "b" : a == A::fillLineYellow ? "y" : "r");
      return true;
    default:
      return std::nullopt;
  }
}
