// Moving lines among their siblings, indenting and outdenting them with the siblings that
// follow, over a selection too, and switching the group flags of a line's parent.
#include <algorithm>

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/ops/group_indent.h"

namespace {

qint64 moveStepOf(VxeLine *line, OptInt undoUid) {
  return undoUid ? *undoUid : line->doc()->genUndoUid();
}

void moved(VxeLine *line, LineEvent event) {
  line->doc()->notiLineEvent(line, event);
  line->doc()->notiLineEvent(line, LineEvent::tocChanged);
}

bool generalGroupParent(const VxeLine *l) {
  return l && l->docGet() && l->groupTypeGet() == GroupType::general;
}

}  // namespace

IndentStart indentStart(VxeLine *line, OptInt undoUid, bool undoing,
                        bool (*refused)(const VxeLine *line, const VxeLine *prev)) {
  IndentStart start{.step = moveStepOf(line, undoUid)};
  if (!undoing) {
    line->doc()->redoList.clear();
    if (!line->isPara()) {
      line->opSetPara(true, start.step);
      start.answer = true;
      return start;
    }
  }
  start.prev = line->siblingPrev();
  if (!start.prev || refused(line, start.prev)) {
    start.answer = false;
    return start;
  }
  if (line->attrGetInt(LineAttr::lc) == 0 && start.prev->attrGetInt(LineAttr::lc) != -1 && line->isEmpty())
    line->opAttrSet(LineAttr::lc, -1, start.step);
  return start;
}

bool VxeLine::docToggle(OptInt undoUid) {
  bool on = !docGet();
  opDocSet(on, undoUid);
  return on;
}

void VxeLine::opGroupTypeToggleParent(const GroupType &type) {
  if (!parent_) return;
  parent_->opGroupTypeSet(parent_->groupTypeGet() == type ? GroupType::general : type, doc()->genUndoUid());
}

void VxeLine::docTypeToggleParent(const GroupType &type) {
  if (!parent_) return;
  parent_->docTypeSet(parent_->docType() == type ? GroupType::general : type);
}

void VxeLine::docTypeSet(const GroupType &type) {
  opAttrSet(LineAttr::doc, type == GroupType::general ? "doc" : type.key, 0);
}

bool VxeLine::opGroupMoveDown(int move, OptInt undoUid) {
  qint64 step = moveStepOf(this, undoUid);
  if (!parent_ || parent_->last() == this) return false;
  int index = parentIndex();
  parent_->opGiveChildren(parent_, step, index, 1, index + move);
  moved(this, LineEvent::lineMove);
  return true;
}

bool VxeLine::opGroupMoveUp(OptInt undoUid, int move) {
  if (!parent_) return false;
  qint64 step = moveStepOf(this, undoUid);
  int index = parentIndex();
  if (index > 0) {
    parent_->opGiveChildren(parent_, step, index, 1, index - move);
    moved(this, LineEvent::lineMove);
    return true;
  }
  VxeLine *p = parent_, *g = p->parent();
  if (isPara() || !g) return false;
  // The plain first child and its parent change places; each keeps its own former children.
  p->opGiveChildren(g, step, 0, 1, p->parentIndex());
  int own = childrenCount();
  p->opGiveChildren(this, step);
  opGiveChildren(p, step, 0, own);
  p->opChangeParent(this, step, 0);
  opSetPara(true, step);
  p->opSetPara(false, step);
  subDoc->changeMark();
  return true;
}

bool VxeLine::opGroupLevelDownSibling(OptInt undoUid, bool undoing) {
  IndentStart start = indentStart(this, undoUid, undoing, [](const VxeLine *, const VxeLine *prev) {
    return blockIs(prev, BlockType::tbl);
  });
  if (start.answer) return *start.answer;
  int index = parentIndex(), run = 0;
  const auto &siblings = parent_->children();
  while (index + run < int(siblings.size())) {
    VxeLine *s = siblings[index + run];
    if (s->tocGet() || s->isEndLine()) break;
    ++run;
  }
  parent_->opGiveChildren(start.prev, start.step, index, run);
  moved(this, LineEvent::lvChange);
  return true;
}

bool VxeLine::opGroupLevelUpSibling(OptInt caret, bool undoing) {
  VxeLine *p = parent_;
  if (!p) return false;
  VxeLine *g = p->parent();
  if (p->docGet() && g && g->docGet() && !tocGet()) return false;
  if (!tocGet() && p->docGet()) {
    if (!blockIs(p, BlockType::box)) return false;
    // Outdenting a box's only line means leaving the box: the box goes and the line stays.
    if (p->childrenCount() == 1) {
      boxSetLegacy(p, caret, false);
      return false;
    }
  }
  if (!isPara() || p->isSubDocRoot() || !g) return false;
  if (!undoing) doc()->redoList.clear();
  if (tableIsCellLine(this) || msIsColLine(this)) return false;
  qint64 step = doc()->genUndoUid();
  p->opGiveChildren(g, step, parentIndex(), std::nullopt, p->parentIndex() + 1);
  subDoc->changeMark();
  moved(this, LineEvent::lvChange);
  return true;
}

bool VxeLine::opGroupLevelUpBottom(OptInt undoUid, bool undoing) {
  VxeLine *p = parent_;
  if (!p) return false;
  VxeLine *g = p->parent();
  if (!tocGet() && generalGroupParent(p) && generalGroupParent(g)) return false;
  qint64 step = moveStepOf(this, undoUid);
  if (isPara()) {
    if (p->isSubDocRoot() || !g) return false;
    if (!undoing) doc()->redoList.clear();
    if (gridIsCellLine(this) || tableIsCellLine(this) || grid2IsCellLine(this) || msIsColLine(this))
      return false;
    if (p->docGet() && tocGet() && p->childrenCount() > 1) p->opGiveChildren(this, step, parentIndex() + 1);
    opChangeParent(g, step, p->parentIndex() + 1);
  } else {
    if (!g) return false;
    if (!undoing) doc()->redoList.clear();
    if (p->childrenCount() > 1) p->opGiveChildren(this, step, parentIndex() + 1);
    opSetPara(true, step);
    opChangeParent(g, step, p->parentIndex() + 1);
  }
  subDoc->changeMark();
  moved(this, LineEvent::lvChange);
  return true;
}

// ---- over a selection

namespace {

// The selection's start line, then its later paragraph siblings up to the first one that
// reaches the selection's end line; none when the siblings run out first.
struct Collected {
  LinePos start;
  std::vector<VxeLine *> lines;
};

qint64 lineIndexOf(const VxeDoc &doc, VxeLine *line) {
  std::optional<LinePos> p = doc.lineByPos(line->docOffset());
  return p ? p->lineIdx : 0;
}

std::optional<Collected> collectLines(VxeDoc &doc, int start, int end) {
  std::optional<LinePos> s = doc.lineByPos(start), e = doc.lineByPos(end);
  if (!s || !e || s->line == e->line) return std::nullopt;
  qint64 endIdx = e->lineIdx;
  if (e->offset == 0) --endIdx;
  Collected c{*s, {}};
  for (VxeLine *cur = s->line;;) {
    c.lines.push_back(cur);
    if (lineIndexOf(doc, cur) >= endIdx) break;
    cur = cur->siblingNextGroup();
    if (!cur) return std::nullopt;
  }
  return c;
}

VxeTextRange rangeAfter(VxeDoc &doc, const Collected &c) {
  int start = c.start.line->docOffset() + int(c.start.offset);
  VxeLine *after = c.lines.back()->lineNext(true);
  // With nothing after the lines, the selection runs to the end of the document.
  int end = after ? after->docOffset() - 1 : doc.totalLength();
  return {start, end};
}

}  // namespace

std::optional<VxeTextRange> VxeDoc::opGroupLevelDownLines(int start, int end, OptInt undoUid) {
  Step oneStep(*this);
  std::optional<Collected> c = collectLines(*this, start, end);
  if (!c) return std::nullopt;
  qint64 step = undoUid ? *undoUid : genUndoUid();
  for (VxeLine *l : c->lines) l->opGroupLevelDown(step);
  VxeTextRange r = rangeAfter(*this, *c);
  notiLineEvent(c->start.line, LineEvent::tocChanged);
  return r;
}

std::optional<VxeTextRange> VxeDoc::opGroupLevelUpBottomLines(int start, int end, OptInt undoUid) {
  Step oneStep(*this);
  std::optional<Collected> c = collectLines(*this, start, end);
  if (!c) return std::nullopt;
  qint64 step = undoUid ? *undoUid : genUndoUid();
  for (auto it = c->lines.rbegin(); it != c->lines.rend(); ++it) (*it)->opGroupLevelUpBottom(step);
  VxeTextRange r = rangeAfter(*this, *c);
  notiLineEvent(c->start.line, LineEvent::tocChanged);
  return r;
}
