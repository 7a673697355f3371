// Deleting a selection: the content between two document positions, which may lie in different
// lines, at different depths and in different sub-documents. Everything goes through the line
// operations under the step's undo id, so the whole deletion undoes as one step.
#include <algorithm>
#include <vector>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"

namespace {

struct RangeEnds {
  VxeLine *s;
  int so;
  VxeLine *e;
  int eo;
};

// The lines between S and E that go, and the lines after the end position that stand inside one
// of them and must be kept (moved out first), in document order.
struct DeletePlan {
  std::vector<VxeLine *> doomed;
  std::vector<VxeLine *> rescued;
  VxeLine *k = nullptr;  // the last deleted line on the way to E (when E is not below S)
};

// The lines that follow E's branch, from E's siblings outwards, below `doomed` (a line that is
// deleted whole): they come after the end position and must not go with it.
std::vector<VxeLine *> followersInside(VxeLine *e, VxeLine *doomed) {
  std::vector<VxeLine *> out;
  for (VxeLine *x = e; x != doomed; x = x->parent()) {
    const auto &kids = x->parent()->children();
    out.insert(out.end(), kids.begin() + x->parentIndex() + 1, kids.end());
  }
  return out;
}

}  // namespace

void VxeDoc::rangeDelete(int start, int end, OptInt caret, OptInt undoUid, bool undoing) {
  Step oneStep(*this);
  if (!undoing) redoList.clear();
  if (end <= start) return;
  std::optional<LinePos> a = lineByPos(start), b = lineByPos(end);
  if (!a || !b) return;
  RangeEnds r{a->line, int(a->offset), b->line, int(b->offset)};
  qint64 step = undoUid ? *undoUid : genUndoUid();

  if (r.s == r.e) {
    doReplace(start, end - start, QString(), start, step, {.undoing = undoing});
    return;
  }
  if (grid12CellGet(r.s) != grid12CellGet(r.e)) return;  // content does not flow across cells

  if (r.s->subDoc != r.e->subDoc) {
    // One deletion per sub-document the range crosses, each ending just before the first line
    // of the next one. Positions are taken after each deletion, as it moves what follows.
    int segStart = start;
    VxeSubDoc *segSd = r.s->subDoc;
    for (VxeLine *l = r.s->lineNext(true, true); l && l != r.e; l = l->lineNext(true, true)) {
      if (l->subDoc == segSd || l->isSubDocRoot()) continue;
      int boundary = l->docOffset();
      if (boundary - 1 > segStart) rangeDelete(segStart, boundary - 1, caret, step, undoing);
      segStart = l->docOffset();
      segSd = l->subDoc;
    }
    if (segSd != r.e->subDoc) {
      // E opens its sub-document: the part before it ends at the boundary.
      int boundary = r.e->docOffset();
      if (boundary - 1 > segStart) rangeDelete(segStart, boundary - 1, caret, step, undoing);
      segStart = r.e->docOffset();
    }
    rangeDelete(segStart, r.e->docOffset() + r.eo, caret, step, undoing);
    return;
  }

  VxeLine *s = r.s, *e = r.e;
  VxeSubDoc *sd = s->subDoc;
  bool descendant = s->checkDescendant(e);
  DeletePlan plan;
  if (descendant) {
    // S's children up to the one holding E, that one included; what follows E inside it stays.
    VxeLine *branch = e;
    while (branch->parent() != s) branch = branch->parent();
    const auto &kids = s->children();
    plan.doomed.assign(kids.begin(), kids.begin() + branch->parentIndex() + 1);
    plan.rescued = followersInside(e, branch);
  } else {
    // The siblings met stepping on from S (climbing where there is none) up to K, the first that
    // is E or holds it.
    VxeLine *k = nullptr;
    for (VxeLine *cur = s; cur && cur != sd->root && !k;) {
      if (VxeLine *next = cur->siblingNext()) {
        plan.doomed.push_back(next);
        cur = next;
        if (cur == e || cur->checkDescendant(e)) k = cur;
      } else {
        cur = cur->parent();
      }
    }
    if (!k) return;  // E is not reached through the tree (a description line): nothing is done
    plan.rescued = followersInside(e, k);
    plan.k = k;
  }
  if (!plan.doomed.empty() && plan.doomed.back()->isEndLine()) plan.doomed.pop_back();

  if (s->length() > r.so) s->opDel(r.so, s->length() - r.so, caret, step);
  if (r.eo > 0) e->opDel(0, r.eo, caret, step);

  if (descendant) {
    VxeLine *target = s->isPara() ? s : s->parent();
    int at = e->opGiveChildren(target, step, 0, std::nullopt, 0);
    for (VxeLine *l : plan.rescued) l->opChangeParent(target, step, at++);
  } else {
    const std::vector<VxeLine *> own = s->children().toVector();
    for (auto it = own.rbegin(); it != own.rend(); ++it) (*it)->opDelLine(caret, step, true, true);
    e->opGiveChildren(s, step, 0, std::nullopt, 0);
    // They stand where K stood; behind S's parent's last child when K hangs higher up.
    VxeLine *to = s->parent();
    OptInt at = plan.k->parent() == to ? OptInt(plan.k->parentIndex() + 1) : OptInt();
    for (VxeLine *l : plan.rescued) {
      l->opChangeParent(to, step, at);
      if (at) at = *at + 1;
    }
  }

  // A line an earlier deletion of this call already took out is passed over.
  for (VxeLine *l : plan.doomed)
    if (l->inTree()) l->opDelLine(caret, step, false, true);

  // E's remaining text joins S with its character ids. A line whose deletion was refused keeps
  // its text where it is, so that nothing stands twice.
  if (e->inTree()) return;
  if (e->length() > 0 || !e->isEmpty()) {
    // S's open styles end where E's text begins, as in a join.
    Content tail = cnodeClosers(s->content(), e->content());
    tail.insert(tail.end(), e->content().begin(), e->content().end());
    s->opAddObjs(-1, tail, caret, step, e->ids());
  }
  if (r.so == 0 && s->attrGetBool(LineAttr::qna) != e->attrGetBool(LineAttr::qna))
    s->opAttrSet(LineAttr::qna, e->attrGetBool(LineAttr::qna), step);
}
