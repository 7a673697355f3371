// The content and tree primitives of a line: they change the content list and the character
// ids together, so that every character keeps the id records address it by, or move lines in
// the tree. None records undo; only the direct tree changes at the end send a notice (the
// heading list follows them), the others leave notices to their callers.
#include <algorithm>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"

namespace {

// Takes the characters and inline items of [pos, pos + count) out of the content and returns
// them in order, the text of each run as one run (a surrogate pair travels whole). Style markers
// among them stay, for the text after them; copies of those from content index `copyFrom` on go
// with the removed items, so that inserting the items again gives the same styling back.
Content cutRange(Content &c, int pos, int count, int copyFrom) {
  Content removed;
  int p = 0;
  for (int k = 0; k < int(c.size()) && p < pos + count; ++k) {
    CNode &n = c[k];
    int w = n.width();
    if (n.isText()) {
      int from = std::clamp(pos - p, 0, w), to = std::clamp(pos + count - p, 0, w);
      if (to > from) removed.emplace_back(n.textMid(from, to - from));
      n.textRemove(from, to - from);
    } else if (w > 0 && p >= pos) {
      removed.push_back(std::move(n));
      c.erase(c.begin() + k--);
    } else if (w == 0 && p >= pos && k >= copyFrom && n.isStyle()) {
      removed.push_back(n);
    }
    p += w;
  }
  return removed;
}

// Splits the content at `pos`: what stands before stays, the rest is returned. Markers that
// stand right at the position go with the rest.
Content splitAt(Content &c, int pos) {
  Content tail;
  int p = 0;
  size_t i = 0;
  for (; i < c.size(); ++i) {
    int w = c[i].width();
    if (p >= pos) break;
    if (c[i].isText() && pos < p + w) {
      tail.push_back(c[i].textTakeFrom(pos - p));
      ++i;
      break;
    }
    p += w;
  }
  tail.insert(tail.end(), std::make_move_iterator(c.begin() + i), std::make_move_iterator(c.end()));
  c.erase(c.begin() + i, c.end());
  return tail;
}

// The style markers of the part a split keeps, in order. That part ends with a character or
// an inline item (the markers at the split go with the rest), so every marker stands before
// the content index of its end.
Content keptStyles(const Content &kept) {
  return cnodeStyleGetAll(kept, cnodeLength(kept));
}

// Typing into a line of plain text: one run inserted into a line that holds one run, or
// nothing. The general insertion followed by normalisation gives exactly that run with the text
// inside (no marker, expression or item to place around), so it is made directly; false, and
// nothing changed, for any other content.
bool insertIntoOnlyRun(Content &c, int pos, const Content &items) {
  if (items.size() != 1 || !items[0].isText() || items[0].text().isEmpty()) return false;
  if (c.empty()) {
    c.push_back(items[0]);
    return true;
  }
  if (c.size() != 1 || !c[0].isText() || c[0].width() == 0) return false;
  c[0].textInsertRun(pos, items[0]);
  return true;
}

}  // namespace

void VxeLine::addObjs(int pos, const Content &items, bool pre, const CharIds *charIds, bool arrange) {
  int len = length();
  if (pos < 0 || pos > len) pos = len;
  bool arranged = insertIntoOnlyRun(content_, pos, items);
  if (!arranged) cnodeInsertArranging(content_, pos, items, pre);
  if (charIds)
    ids_.insert(pos, *charIds);
  else
    charIdListFill(pos, cnodeLength(items));
  if (!arranged && arrange) contentArrange();
  contentLenRefresh();
  updateMts();
}

void VxeLine::contentReplace(Content items, const std::vector<qint64> *charIds) {
  content_ = std::move(items);
  contentLenRefresh();
  if (charIds) {
    ids_ = CharIds(*charIds);
  } else {
    ids_.clear();
    charIdListFill(0, ownLen_);
  }
}

void VxeLine::contentRestyle(Content items) {
  Q_ASSERT(cnodeSameChars(items, content_));
  content_ = std::move(items);
  contentLenRefresh();
}

bool VxeLine::contentSplice(int from, const Content &items, bool joinLeft, bool joinRight) {
  if (!cnodeSplice(content_, from, items, joinLeft, joinRight)) return false;
  contentLenRefresh();
  return true;
}

Content VxeLine::delMany(int pos, int count, bool arrange) {
  Content removed = styleGetAll(pos);
  int lead = contentIndex(pos);
  Content cut = cutRange(content_, pos, count, lead < 0 ? int(content_.size()) - 1 : lead);
  removed.insert(removed.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
  int n = std::clamp(count, 0, std::max(0, int(ids_.size()) - pos));
  ids_.erase(pos, n);
  if (arrange) contentArrange();
  contentLenRefresh();
  updateMts();
  return removed;
}

CNode VxeLine::del(int pos) {
  Content cut = cutRange(content_, pos, 1, int(content_.size()));
  CNode removed = cut.empty() ? CNode(QString()) : std::move(cut.front());
  if (pos < int(ids_.size()) && removed.width() > 0) ids_.erase(pos, 1);
  contentArrange();
  contentLenRefresh();
  updateMts();
  return removed;
}

void VxeLine::appendLine(const VxeLine *other, const CharIds *otherIds, bool arrange) {
  if (isEmpty()) attrReplace(other->attr());
  // No style open at the end of this line may run on into the appended text.
  Content closers = cnodeClosers(content_, other->content_);
  content_.insert(content_.end(), closers.begin(), closers.end());
  content_.insert(content_.end(), other->content_.begin(), other->content_.end());
  if (otherIds)
    ids_.insert(int(ids_.size()), *otherIds);
  else
    charIdListFill(int(ids_.size()), int(other->ids_.size()));
  if (arrange) contentArrange();
  ownLenRefresh();
}

VxeLine *VxeLine::separateLine(int pos, OptInt uid) {
  VxeLine *line = uid ? subDoc->lineKept(*uid) : nullptr;
  if (line) {
    line->snapshotRestore(Json{{"u", *uid}, {"c", Json::array()}});
    line->childrenSet({});
    line->isRemoved = false;
  } else {
    line = doc()->lineNew(subDoc, nullptr, std::optional<qint64>(uid));
  }
  parent_->childrenAdd(line, parentIndex() + 1);
  line->setIsPara(true);
  if (pos < length()) {
    Content tail = splitAt(content_, pos);
    // The new line starts in the styles of the part this line keeps. The markers that stood at
    // the split went with the rest, in their places beside the inline items there: a copy of
    // them in front would move them before those items.
    Content head = keptStyles(content_);
    // Only the markers the new line starts with and its first run or item are normalised: the
    // rest stands in the styles it stood in before and stays as this line held it, so that a
    // split does not rewrite the stored form of a line's tail, nor widen its undo window.
    auto rest = tail.begin();
    while (rest->width() == 0) ++rest;
    ++rest;
    head.insert(head.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(rest));
    cnodeArrange(head);
    head.insert(head.end(), std::make_move_iterator(rest), std::make_move_iterator(tail.end()));
    line->content_ = std::move(head);
    line->ids_ = ids_.slice(pos, int(ids_.size()));
    ids_.truncate(pos);
    line->ownLenRefresh();
    ownLenRefresh();
    updateMts();
  }
  return line;
}

void VxeLine::childrenSet(const std::vector<VxeLine *> &list) {
  if (inTree_)
    for (VxeLine *c : children()) c->treeDetach();
  const int allBefore = kids_.all();
  kids_.assign(list);
  allClimb(kids_.all() - allBefore);
  for (VxeLine *c : list) {
    c->parent_ = this;
    if (inTree_) c->treeAttach();
  }
  indexRefresh();
}

void VxeLine::childrenSetSafe(const std::optional<std::vector<VxeLine *>> &list) {
  childrenSet(list ? *list : std::vector<VxeLine *>());
}

void VxeLine::descSet(VxeLine *line) {
  if (desc() == line) return;
  if (desc() && inTree_) desc()->treeDetach();
  if (line || side_) sideEdit().desc = line;
  if (line) {
    line->parent_ = this;
    line->subDoc = subDoc;
    if (inTree_) line->treeAttach();
  }
  indexRefresh();
}

void VxeLine::nodeInsertAt(int pos, const CNode &node) {
  cnodeInsert(content_, pos, Content{node}, true);
  contentArrange();
  ownLenRefresh();
}

void VxeLine::nodeRemoveAt(int index) {
  content_.erase(content_.begin() + index);
  contentArrange();
  ownLenRefresh();
}

void VxeLine::commentAppend(VxeLine *comment) {
  auto &cmts = sideEdit().cmts;
  if (!cmts) cmts.emplace();
  cmts->push_back(comment);
  comment->parent_ = this;
  if (inTree_) comment->treeAttach();
}

void VxeLine::widgetAppend(VxeLine *floating) {
  auto &widgets = sideEdit().widgets;
  if (!widgets) widgets.emplace();
  widgets->push_back(floating);
  floating->parent_ = this;
  if (inTree_) floating->treeAttach();
}

bool VxeLine::widgetTake(VxeLine *floating) {
  if (!side().widgets) return false;
  auto &widgets = sideEdit().widgets;
  auto it = std::find(widgets->begin(), widgets->end(), floating);
  if (it == widgets->end()) return false;
  widgets->erase(it);
  if (inTree_) floating->treeDetach();
  return true;
}

// ---- tree changes without records

namespace {

// After a line moved in or out of its sub-document's tree directly: the heading list follows.
void treeChanged(VxeLine *line, VxeSubDoc *sd) {
  sd->listsRebuild();
  line->doc()->listsSettled(sd);
  line->doc()->notiLineEvent(line, LineEvent::tocChanged);
  sd->changeMark();
}

}  // namespace

void VxeLine::remove() {
  if (parent_) parent_->childrenRemove(this);
  treeChanged(this, subDoc);
}

void VxeLine::changeParent(VxeLine *parent, int pos) {
  VxeSubDoc *from = subDoc;
  if (parent_) parent_->childrenRemove(this);
  parent->childrenAdd(this, pos);
  if (from != subDoc) treeChanged(this, from);
  treeChanged(this, subDoc);
}

int VxeLine::giveChildren(VxeLine *target, int pos) {
  if (children().empty()) return 0;
  std::vector<VxeLine *> moved = children().toVector();
  for (VxeLine *c : moved) childrenRemove(c);
  for (VxeLine *c : moved) {
    target->childrenAdd(c, pos < 0 ? -1 : pos++);
    doc()->listsTouch(c, true);
  }
  return int(moved.size());
}
