// Group and heading operations: making and clearing groups, the level-down, the Enter split
// and headings. Every change is a record under one undo id, including the values these steps
// once wrote straight into lines (the new line's fold and block after a split, the check box
// a new paragraph takes, the indent of a new group): a peer and the replay twin see them, and
// undo takes them back with the rest of the step.
#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/ops/group_indent.h"

namespace {

qint64 groupStepOf(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

bool isFirstAnswer(const VxeLine *line) {
  return line->parent() && line->parent()->attrGetBool(LineAttr::qna) && line->parentIndex() == 0;
}

void levelChanged(VxeLine *line) {
  line->doc()->notiLineEvent(line, LineEvent::lvChange);
  line->doc()->notiLineEvent(line, LineEvent::tocChanged);
}

}  // namespace

void VxeLine::opSetPara(bool on, OptInt undoUid) {
  opAttrSet(LineAttr::p, on ? 1 : 0, undoUid);
}

void VxeLine::opDocSet(bool on, OptInt undoUid) {
  opAttrSet(LineAttr::doc, on ? "num" : "", undoUid);
}

void VxeLine::opGroupTypeSet(const GroupType &type, OptInt undoUid) {
  opAttrSet(LineAttr::t, type.key, undoUid);
}

bool VxeLine::opGroupLevelDown(OptInt undoUid, bool undoing) {
  IndentStart start = indentStart(this, undoUid, undoing, [](const VxeLine *line, const VxeLine *prev) {
    return prev->attrGetBlock() || (tableIsCellLine(line) && line->parentIndex() == 0);
  });
  if (start.answer) return *start.answer;
  opChangeParent(start.prev, start.step);
  levelChanged(this);
  return true;
}

bool VxeLine::opGroupMake(OptInt undoUid, bool undoing) {
  if (isPara() || (cellIsCellLine(this) && parentIndex() == 0) || isFirstAnswer(this)) return false;
  if (!undoing) doc()->redoList.clear();
  qint64 step = groupStepOf(this, undoUid);
  opSetPara(true, step);
  VxeLine *parent = parent_;
  parent->opGiveChildren(this, step, parentIndex() + 1);
  if (!parent->docGet() && parent->parent())
    opChangeParent(parent->parent(), step, parent->parentIndex() + 1);
  // "i" is no attribute an attribute record names, so the whole map goes as one record.
  if (Json a = attr(); !a.contains(LineAttr::i.key) || a[LineAttr::i.key] != levelIndent()) {
    a[LineAttr::i.key] = levelIndent();
    opAttrSetFull(std::move(a), OptInt(), step);
  }
  return true;
}

bool VxeLine::opGroupClear(OptInt undoUid, bool undoing) {
  if (!isPara() || tocGet()) return false;
  int index = parentIndex();
  if (index == 0 && (parent_ == subDoc->root || gridIsCellLine(this) || grid2IsCellLine(this))) return false;
  if (index == 0 && blockIs(parent_->parent(), BlockType::ms)) return false;
  if (VxeLine *prev = siblingPrev(); prev && prev->attrGetBlock()) return false;
  if (!undoing) doc()->redoList.clear();
  qint64 step = groupStepOf(this, undoUid);

  VxeLine *target;
  if (VxeLine *group = siblingPrevGroup()) {
    opChangeParent(group, step);
    target = group;
  } else if (parent_->isPara() || !parent_->parent()) {
    target = parent_;
  } else {
    VxeLine *parent = parent_;
    opChangeParent(parent->parent(), step, parent->parentIndex() + 1);
    target = parent_;
  }
  int plain = 0;
  while (plain < childrenCount() && !children()[plain]->isPara()) ++plain;
  opGiveChildren(target, step, 0, plain, parentIndex() + 1);
  opSetPara(false, step);
  subDoc->changeMark();
  return true;
}

VxeLine *VxeLine::doSeparateLine(int offset, OptInt caret, bool followLine, bool giveChildren,
                                 std::optional<bool> groupLine, OptInt undoUid) {
  qint64 step = groupStepOf(this, undoUid);
  bool group = groupLine.value_or(isPara());
  VxeLine *n = opSeparateLine(offset, caret, step);
  if (group) {
    VxeLine *anchor = this;
    if (isPara()) {
      if (giveChildren) opGiveChildren(n, step);
    } else {
      parent_->opGiveChildren(n, step, n->parentIndex() + 1);
      anchor = parent_;
    }
    VxeLine *outer = anchor->parent();
    if (outer && !(n->parent() == outer && n->parentIndex() == anchor->parentIndex() + 1))
      n->opChangeParent(outer, step, anchor->parentIndex() + 1);
    if (followLine) n->checkBoxFollow(step);
  } else {
    n->opSetPara(false, step);
    opGiveChildren(n, step);
    if (isPara()) n->opChangeParent(this, step, 0);
  }
  if (qint64 fold = attrGetInt(LineAttr::f); fold != -1) {
    n->opAttrSet(LineAttr::f, fold, step);
    opAttrSet(LineAttr::f, -1, step);
  }
  if (blockIs(this, BlockType::tbl)) {
    n->opAttrSet(LineAttr::blk, "tbl", step);
    opAttrSet(LineAttr::blk, "", step);
  }
  return n;
}

void VxeLine::checkBoxFollow(OptInt undoUid) {
  if (attrGetInt(LineAttr::lc) != -1 || !isPara()) return;
  VxeLine *prev = siblingPrevGroup();
  if (prev && prev->attrGetInt(LineAttr::lc) != -1) opAttrSet(LineAttr::lc, 0, undoUid);
}

VxeLine *VxeLine::descSeparate(int offset, OptInt caret) {
  qint64 step = doc()->genUndoUid();
  VxeLine *n = opSeparateLine(offset, caret, step);
  VxeLine *owner = parent_;
  if (owner && owner->parent()) n->opChangeParent(owner->parent(), step, owner->parentIndex() + 1);
  return n;
}

void VxeLine::opTocToggle(OptInt undoUid) {
  opTocSet(!tocGet(), undoUid);
}

void VxeLine::opTocSet(bool on, OptInt undoUid) {
  qint64 step = groupStepOf(this, undoUid);
  if (parent_ && parent_->docGet()) {
    opDocSet(on, step);
    if (on) {
      for (VxeLine *next = siblingNext(); next && !next->tocGet() && !next->isEndLine(); next = siblingNext())
        next->opChangeParent(this, step);
    } else if (VxeLine *first = this->first()) {
      VxeLine *from = first->isPara() ? first : first->siblingNextGroup();
      if (from) {
        int k = from->parentIndex();
        for (int at = parentIndex() + 1; childrenCount() > k; ++at)
          children()[k]->opChangeParent(parent_, step, at);
      }
    }
  }
  opSetPara(true, step);
  opAttrSet(LineAttr::toc, on ? 1 : -1, step);
  doc()->notiLineEvent(this, LineEvent::tocChanged);
  subDoc->changeMark();
}
