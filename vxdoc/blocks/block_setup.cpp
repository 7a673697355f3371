// Boxes, code and icon boxes, multi-stage blocks, mind maps, and the legacy box and multi-stage
// lines (see block_setup.h).
#include "vxdoc/blocks/block_setup.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

using grid2attr::climb;

namespace {

qint64 setupStepUid(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

void attrsSet(VxeLine *line, std::initializer_list<std::pair<const LineAttr &, Json>> values, qint64 uid) {
  for (const auto &[a, v] : values) line->opAttrSet(a, v, uid);
}

// The border, fill and inner padding that boxes and code boxes share.
void boxFrameSet(VxeLine *block, qint64 uid) {
  attrsSet(block,
           {{LineAttr::blockBdTy, 1},
            {LineAttr::blockFillTy, 1},
            {LineAttr::blockBdTyDark, 1},
            {LineAttr::blockFillTyDark, 1},
            {LineAttr::blockBdRadius, 5},
            {LineAttr::cellH, 10},
            {LineAttr::cellPadT, 10},
            {LineAttr::cellPadB, 10},
            {LineAttr::cellPadL, 10},
            {LineAttr::cellPadR, 10},
            {LineAttr::pshow, false}},
           uid);
}

}  // namespace

// ---- version-2 boxes

VxeLine *boxSet(VxeLine *line, OptInt caret) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *block = grid2Set(line, caret, true, uid);
  boxFrameSet(block, uid);
  return block;
}

VxeLine *codeBoxSet(VxeLine *line, OptInt caret, const std::string &lang, OptInt undoUid) {
  qint64 uid = setupStepUid(line, undoUid);
  VxeLine *block = grid2Set(line, caret, true, uid);
  block->opAttrSet(LineAttr::cellW, 700, uid);
  boxFrameSet(block, uid);
  block->opAttrSet(LineAttr::code, lang, uid);
  return line;
}

VxeLine *iconBoxSet(VxeLine *line, OptInt caret) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *block = grid2Set(line, caret, true, uid);
  grid2CellDivV(block, caret, 100, uid);
  attrsSet(block,
           {{LineAttr::cellW, 600},
            {LineAttr::blockBdTy, 1},
            {LineAttr::blockBdTyDark, 1},
            {LineAttr::blockFillTy, 1},
            {LineAttr::blockFillTyDark, 1},
            {LineAttr::cellH, 50}},
           uid);
  VxeLine *left = block->first(), *right = block->last();
  // The line goes to the right part, the right part's empty line to the left for the icon.
  left->opAttrSet(LineAttr::va, "c", uid);
  right->opGiveChildren(left, uid);
  left->opGiveChildren(right, uid, 0, left->childrenCount() - 1);
  VxeLine *icon = left->first();
  icon->opAttrSet(LineAttr::ha, "c", uid);
  icon->contentInsertIcon(caret, 0, "f.report", "", uid);
  right->opAttrSet(LineAttr::va, "c", uid);
  return icon;
}

VxeLine *msSet(VxeLine *line, OptInt caret) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *block = grid2Set(line, caret, true, uid, 800);
  grid2TableSet(block, caret, 1, 2, 0, false, true, uid);
  return block->first()->first()->first();
}

void opGridFillType(VxeLine *block, int type, bool dark) {
  qint64 uid = block->doc()->genUndoUid();
  block->opAttrSet(dark ? LineAttr::blockFillTyDark : LineAttr::blockFillTy, type, uid);
  const LineAttr &colour = dark ? LineAttr::blockFillCrDark : LineAttr::blockFillCr;
  if (type == 2 && block->attrGetStr(colour).isEmpty())
    block->opAttrSet(colour, dark ? "#FF4C4A88" : "#FFE3F2FD", uid);
}

// ---- legacy boxes and multi-stage lines

VxeLine *boxGetRoot(VxeLine *line) {
  for (VxeLine *l = line; l; l = l->parent())
    if (blockIs(l, BlockType::box)) return l;
  return nullptr;
}

int boxLevel(const VxeLine *line) {
  int level = 1;
  for (const VxeLine *l = line->parent(); l; l = l->parent())
    if (blockIs(l, BlockType::box)) ++level;
  return level;
}

VxeLine *boxSetLegacy(VxeLine *line, OptInt caret, bool on, bool undo, OptInt undoUid) {
  VxeLine *parent = line->parent();
  int at = line->parentIndex();
  if (!undo) {
    if (on) {
      VxeLine *box = parent->lineAdd(true, {}, LineType::normal, at);
      box->attrSetValue(LineAttr::blk, "box");
      box->docSetRaw();
      box->attrSetValue(LineAttr::cellW, 300);
      parent->childrenRemove(line);
      box->childrenAdd(line);
      return box;
    }
    line->giveChildren(parent, at + 1);
    parent->childrenRemove(line);
    return line;
  }
  qint64 uid = setupStepUid(line, undoUid);
  if (on) {
    VxeLine *box = parent->opAddLine(true, caret, uid, LineType::normal, std::nullopt, at);
    box->opAttrSet(LineAttr::blk, "box", uid);
    box->opDocSet(true, uid);
    box->opAttrSet(LineAttr::cellW, 300, uid);
    line->opChangeParent(box, uid);
    return box;
  }
  line->opGiveChildren(parent, uid, 0, std::nullopt, at + 1);
  line->opDelLine(caret, uid, true, true);
  return line;
}

void msSetLegacy(VxeLine *block, OptInt caret, OptInt undoUid) {
  if (!blockIs(block, BlockType::ms) || block->childrenCount() == 0 || !block->parent())
    throw std::runtime_error("msSetLegacy: no multi-stage block with columns");
  qint64 uid = setupStepUid(block, undoUid);
  VxeLine *parent = block->parent();
  std::vector<VxeLine *> columns = block->children().toVector();
  int at = block->parentIndex();
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i]->opChangeParent(parent, uid, at + 1 + qint64(i));
    columns[i]->opAttrSet(LineAttr::t, "", uid);
  }
  block->opDelLine(caret, uid, true, true);
}

void msInit(VxeLine *line, OptInt undoUid) {
  qint64 uid = setupStepUid(line, undoUid);
  line->opDocSet(true, uid);
  line->opAttrSet(LineAttr::cellW, 300, uid);
  line->opAddObjs(line->length(), Content{CNode(QStringLiteral("col"))}, {}, uid);
}

VxeLine *msGetCol(VxeLine *line) {
  VxeLine *l =
      climb(line, [](VxeLine *x) { return x->parent() && blockIs(x->parent()->parent(), BlockType::ms); });
  return l ? l->parent() : nullptr;
}

void msPrepare(VxeLine *block) {
  for (VxeLine *column : block->children()) column->setTextCounted(false);
}

// ---- mind maps

VxeLine *mindmapSet(VxeLine *line, OptInt caret, bool on) {
  qint64 uid = line->doc()->genUndoUid();
  VxeLine *result;
  if (on) {
    result = line->parent()->opAddLine(true, caret, uid, LineType::normal, std::nullopt, line->parentIndex());
    result->opAttrSet(LineAttr::blk, "mindmap", uid);
    line->opChangeParent(result, uid);
  } else {
    VxeLine *map = mindmapGetRoot(line);
    if (!map) throw std::runtime_error("mindmapSet: no mind map");
    result = map->parent();
    map->opGiveChildren(result, uid, 0, std::nullopt, map->parentIndex());
    map->opDelLine(caret, uid, true, true);
  }
  line->subDoc->changeMark();
  return result;
}

VxeLine *mindmapToggle(VxeLine *line, OptInt caret) {
  return mindmapSet(line, caret, !mindmapGetRoot(line));
}

VxeLine *mindmapGetRoot(VxeLine *line) {
  return climb(line, [](VxeLine *l) { return blockIs(l, BlockType::mindmap); });
}
