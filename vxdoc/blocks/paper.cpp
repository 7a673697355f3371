// Paper blocks: wrap and unwrap, cells split in two, and their lookups (see paper.h).
#include "vxdoc/blocks/paper.h"

#include <stdexcept>
#include <vector>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

using namespace grid2attr;

namespace {

std::string_view paperTy(const VxeLine *l) {
  const Json *it = l->attrFind("paperTy");
  return it && it->is_string() ? std::string_view(it->get_ref<const std::string &>()) : std::string_view();
}

VxeLine *paperDivide(VxeLine *cell, OptInt caret, int size, const char *kind) {
  qint64 uid = cell->doc()->genUndoUid();
  cell->opAttrSet(LineAttr::paperTy, kind, uid);
  cell->opDocSet(false, uid);
  cell->opDoClearLine(caret, uid);
  cell->opAddObjs(0, Content{CNode(QString::fromLatin1(kind))}, caret, uid);
  int former = cell->childrenCount();
  VxeLine *first = cell->opAddLine(true, caret, uid);
  cell->opGiveChildren(first, uid, 0, former);
  // A node without lines of its own still gives its first part one: a cell keeps a line.
  VxeLine *line = paperCellInit(first, caret, uid, former == 0);
  first->opAttrSet(LineAttr::paperSize, size, uid);
  VxeLine *second = cell->opAddLine(true, caret, uid);
  paperCellInit(second, caret, uid, true);
  return line;
}

}  // namespace

VxeLine *paperSetOld(VxeLine *line, OptInt caret, bool on) {
  qint64 uid = line->doc()->genUndoUid();
  if (on) {
    VxeLine *block =
        line->parent()->opAddLine(true, caret, uid, LineType::normal, std::nullopt, line->parentIndex());
    block->opAttrSet(LineAttr::blk, "paper", uid);
    block->opAttrSet(LineAttr::cellH, 300, uid);
    block->opAttrSet(LineAttr::cellW, 300, uid);
    VxeLine *cell = block->opAddLine(true, caret, uid);
    cell->opAttrSet(LineAttr::paperTy, "c", uid);
    cell->opDocSet(true, uid);
    cell->opAddObjs(0, Content{CNode(QStringLiteral("c"))}, caret, uid);
    line->opChangeParent(cell, uid);
    line->subDoc->changeMark();
    return line;
  }
  VxeLine *block = paperGetRoot(line);
  if (!block) throw std::runtime_error("paperSetOld: no paper block");
  // The block's own cells, in document order; a paper block inside a cell's lines moves out
  // whole with them.
  std::vector<VxeLine *> cells;
  block->lineVisit(
      [&](VxeLine *l) {
        if (l == block) return true;
        if (paperTy(l) == "c") {
          cells.push_back(l);
          return false;
        }
        return !paperTy(l).empty();
      },
      {.visitAll = true});
  VxeLine *parent = block->parent();
  int pos = block->parentIndex() + 1;
  VxeLine *first = nullptr;
  for (VxeLine *c : cells) {
    if (!first) first = c->first();
    pos += c->opGiveChildren(parent, uid, 0, std::nullopt, pos);
  }
  block->opDelLine(caret, uid, false, true);
  return first;
}

VxeLine *paperDivH(VxeLine *cell, OptInt caret, int size) {
  return paperDivide(cell, caret, size, "h");
}
VxeLine *paperDivV(VxeLine *cell, OptInt caret, int size) {
  return paperDivide(cell, caret, size, "v");
}

VxeLine *paperCellInit(VxeLine *node, OptInt caret, qint64 undoUid, bool addLine) {
  node->opAttrSet(LineAttr::paperTy, "c", undoUid);
  node->opDocSet(true, undoUid);
  node->opAddObjs(0, Content{CNode(QStringLiteral("c"))}, caret, undoUid);
  return addLine ? node->opAddLine(true, caret, undoUid) : node->first();
}

void paperPrepare(VxeLine *block) {
  block->lineVisit([](VxeLine *l) {
    if (!paperTy(l).empty()) l->setTextCounted(false);
    return true;
  });
}

VxeLine *paperGetRoot(VxeLine *line) {
  for (VxeLine *l = line; l && l->parent(); l = l->parent())
    if (blockIs(l, BlockType::paper)) return l;
  return nullptr;
}

VxeLine *paperCellGet(VxeLine *line) {
  for (VxeLine *l = line; l; l = l->parent())
    if (paperIsCell(l)) return l;
  return nullptr;
}

VxeLine *paperGetFirstLine(VxeLine *block) {
  for (VxeLine *n = block->first(); n; n = n->first())
    if (paperIsCell(n)) return n->first();
  return nullptr;
}

bool paperCellLine2(const VxeLine *line) {
  return line->parent() && !paperTy(line->parent()).empty();
}
