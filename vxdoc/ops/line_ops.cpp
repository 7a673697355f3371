// The line operations: every edit of a line as edit records applied through VxeDoc::charOpDo,
// so that the change reaches peers and the replay twin and undoes as one step. An operation
// that applies several records takes one undo id first and passes it to all of them.
#include <algorithm>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace {

CharOpResult run(VxeLine *line, CharOp op, OptInt caret, OptInt undoUid) {
  return line->doc()->charOpDo(OpFrom::local(), op, caret, undoUid);
}

qint64 stepOf(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

}  // namespace

CharOpResult VxeLine::opDel(int offset, int count, OptInt caret, OptInt undoUid) {
  return run(this, CharOp::del(subDoc->id, uid, charIdAt(offset + count), count), caret, undoUid);
}

void VxeLine::opAddObjs(int offset, const Content &items, OptInt caret, OptInt undoUid,
                        std::optional<std::vector<qint64>> ids, bool pre) {
  if (!ids) {
    ids.emplace();
    for (const CNode &n : items)
      for (int i = 0; i < n.width(); ++i) ids->push_back(charIdGen());
  }
  run(this, CharOp::add(subDoc->id, uid, charIdAt(offset), items, std::move(ids), pre), caret, undoUid);
}

void VxeLine::opAttrSet(const LineAttr &a, Json value, OptInt undoUid) {
  run(this, CharOp::attrSet(subDoc->id, uid, -1, a, std::move(value)), OptInt(), undoUid);
}

void VxeLine::opAttrSetFull(Json attrMap, OptInt caret, OptInt undoUid) {
  run(this, CharOp::attrSetFull(subDoc->id, uid, -1, std::move(attrMap)), caret, undoUid);
}

VxeLine *VxeLine::opAddLine(bool addPara, OptInt caret, OptInt undoUid, LineType lineType,
                            std::optional<Json> node, int pos) {
  return run(this, CharOp::addLine(subDoc->id, OptInt(), -1, uid, pos, addPara, std::move(node), lineType),
             caret, undoUid)
      .addedLine;
}

VxeLine *VxeLine::opSeparateLine(int offset, OptInt caret, OptInt undoUid) {
  return run(this, CharOp::sepLine(subDoc->id, OptInt(), charIdAt(offset), uid), caret, undoUid).addedLine;
}

CharOpResult VxeLine::opUpLine(OptInt caret, OptInt undoUid, OptInt targetUid) {
  return run(this, CharOp::upLine(subDoc->id, uid, firstCharId(), targetUid), caret, undoUid);
}

int VxeLine::opGiveChildren(VxeLine *target, OptInt undoUid, int start, std::optional<int> len, OptInt pos) {
  int count = childrenCount();
  start = std::max(start, 0);
  int end = len ? std::min(count, start + *len) : count;
  if (start >= end) return 0;
  std::vector<qint64> uids;
  for (int i = start; i < end; ++i) uids.push_back(children()[i]->uid);
  run(this, CharOp::giveChildren(subDoc->id, uid, firstCharId(), target->uid, pos, std::move(uids)), OptInt(),
      undoUid);
  return end - start;
}

void VxeLine::opChangeParent(VxeLine *parent, OptInt undoUid, OptInt pos) {
  run(this, CharOp::giveChildren(subDoc->id, uid, firstCharId(), parent->uid, pos, {uid}), OptInt(), undoUid);
}

std::optional<DelLineResult> VxeLine::opDelLine(OptInt caret, OptInt undoUid, bool deleteA, bool full,
                                                LineType lineType) {
  const VxeLine *root = doc()->root();
  bool onlyLine = root->childrenCount() == 1 && root->first()->childrenCount() == 0;
  if (onlyLine || isEndLine() || (isFolded() && !full)) return std::nullopt;
  if (!deleteA && parent_ && parent_->attrGetBool(LineAttr::qna) && parentIndex() == 0) return std::nullopt;
  qint64 step = stepOf(this, undoUid);
  if (parent_ && parent_->childrenCount() == 1 && parent_->first() == this) {
    if (grid2IsCellLine(this)) {
      if (attrGetBlock()) {
        opAttrSet(LineAttr::blk, "", step);
        opAttrSet(LineAttr::gridTy, "", step);
        while (!children().empty()) children().back()->opDelLine(caret, step, true, true);
      }
      return opDoClearLine(caret, step);
    }
    if (gridIsCellLine(this) || paperIsCellLine(this) || tableIsCellLine(this) || msIsColLine(this) ||
        blockIs(parent_, BlockType::box))
      return opDoClearLine(caret, step);
  }
  CharOpResult res = run(this, CharOp::delLine(subDoc->id, uid, full, lineType), caret, step);
  return DelLineResult{res.continueOffset.value_or(0)};
}

DelLineResult VxeLine::opDoClearLine(OptInt caret, OptInt undoUid) {
  if (length() > 0) opDel(0, length(), caret, undoUid);
  return DelLineResult{docOffset()};
}

std::optional<int> VxeLine::opDoDeleteGroup(OptInt caret, OptInt undoUid) {
  qint64 step = stepOf(this, undoUid);
  if (parent_ && (gridIsCell(parent_) || paperIsCell(parent_)) && parent_->childrenCount() == 1)
    parent_->opAddLine(true, caret, step);
  std::optional<DelLineResult> r = opDelLine(caret, step, false, true);
  if (!r) return std::nullopt;
  return r->caretOffset;
}
