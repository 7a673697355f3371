// The position index: each line keeps the positions and the visited lines of its subtree, the
// leaf of its parent's child index that holds it, and that index over its own children (a
// counted B-tree, child_index.h), so that positions cost the depth of a line times the logarithm
// of its sibling count, whatever the size of the note, and a child inserted or removed among
// many siblings costs the same logarithm.
//
// Only the primitives change the fields the index depends on (content, fold attribute, counted
// flag, children, description line); each calls `indexRefresh`, which recomputes the line and
// climbs while the totals change. `indexCheck` compares the whole index with a fresh computation.
#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

void VxeLine::setTextCounted(bool v) {
  if (textCounted_ == v) return;
  textCounted_ = v;
  indexRefresh();
}

bool VxeLine::isSubDocRoot() const {
  return subDoc->root == this;
}

// The break its parent adds for it is taken back by a line without text of its own, so a
// structural line without children takes nothing.
int VxeLine::lenCompute() const {
  int sum = textCounted_ ? ownLen_ : 0;
  if (!folded_) {
    sum += kids_.len();
    // The walk reaches a description line only through its owner's children.
    if (desc() && !children().empty()) sum += desc()->len_ + 1;
  }
  if (!textCounted_) sum -= 1;
  return sum;
}

int VxeLine::cntCompute() const {
  int n = isSubDocRoot() ? 0 : 1;
  if (!folded_ && !children().empty()) n += kids_.cnt() + (desc() ? desc()->cnt_ : 0);
  return n;
}

void VxeLine::ownLenRefresh() {
  folded_ = isFoldedValue(attr_);
  contentLenRefresh();
}

void VxeLine::contentLenRefresh() {
  ownLen_ = cnodeLength(content_);
  indexRefresh();
}

void VxeLine::indexRefresh() {
  // This line is recomputed from its fields; above it only the change travels, so the climb
  // reads no more of an ancestor than its totals, its fold flag and its place in its parent.
  int dLen = lenCompute() - len_, dCnt = cntCompute() - cnt_;
  for (VxeLine *l = this; dLen != 0 || dCnt != 0;) {
    l->len_ += dLen;
    l->cnt_ += dCnt;
    assert(l->len_ == l->lenCompute() && l->cnt_ == l->cntCompute());
    VxeLine *p = l->parent_;
    if (!p) return;
    // A child is told by its leaf, so the parent's side record is read only for a line that
    // is not one.
    if (l->place_) {
      p->kids_.add(l, dLen, dCnt);
      // The children's sums reach the parent's totals as they are, unless it is folded.
      if (p->folded_) return;
    } else if (p->desc() == l) {
      // A description line counts only under an unfolded owner with children.
      dLen = p->lenCompute() - p->len_;
      dCnt = p->cntCompute() - p->cnt_;
    } else {
      return;  // floating, removed
    }
    l = p;
  }
}

void VxeLine::prefetchForEdit() const {
  constexpr size_t kCacheLine = 64;
  auto ask = [](const void *p, size_t bytes) {
    const char *c = static_cast<const char *>(p);
    for (size_t off = 0; off < bytes; off += kCacheLine) __builtin_prefetch(c + off);
    __builtin_prefetch(c + bytes - 1);
  };
  ask(this, sizeof(VxeLine));
  // What hangs from the line: requested together once its fields are read.
  if (!content_.empty())
    ask(content_.data(), std::min<size_t>(content_.size() * sizeof(CNode), 4 * kCacheLine));
  // The climb reads and writes an ancestor's fields from cnt_ to place_, most of the object.
  if (parent_) ask(parent_, sizeof(VxeLine));
  if (place_) __builtin_prefetch(place_);
  // The texts' characters, once the content list is there.
  for (const CNode &n : content_)
    if (n.isText() && !n.isPieced()) __builtin_prefetch(n.text().constData());
  // The climb also writes each parent's sums and reads the grandparents. They are followed here,
  // while the texts are on their way, so that each level's miss overlaps them instead of coming
  // after the edit, one level after another.
  for (const VxeLine *child = this, *a = parent_; a; child = a, a = a->parent_) {
    a->kids_.prefetchForAdd(child);
    if (a->parent_) ask(a->parent_, sizeof(VxeLine));
  }
}

std::pair<int, int> VxeLine::childrenBefore(int index) const {
  ChildIndex::Sums s = kids_.prefix(index);
  return {s.len, s.cnt};
}

VxeLine::ChildAt VxeLine::childAt(int rel) const {
  if (rel >= kids_.len()) return {};
  ChildIndex::Found f = kids_.findPos(rel);
  return {f.child, f.before.len, f.before.cnt};
}

void VxeLine::allClimb(int d) {
  for (VxeLine *l = this; d != 0 && l->parent_ && l->place_; l = l->parent_) l->parent_->kids_.addAll(l, d);
}

int VxeLine::parentIndex() const {
  if (!parent_ || !place_) return -1;
  const auto &kids = parent_->children();
  int i = parent_->kids_.before(this).size;
  return i < int(kids.size()) && kids[i] == this ? i : -1;
}

int VxeLine::totalLength() const {
  return len_;
}

int VxeLine::docOffset() const {
  // The positions before each line on the way up, summed; a removed line starts at nothing.
  int off = 0;
  for (const VxeLine *l = this; l->parent_ && !l->isRemoved; l = l->parent_) {
    const VxeLine *p = l->parent_;
    // The description line and its own children close the owner's positions.
    if (p->desc() == l) {
      off += p->len_ - l->len_;
      continue;
    }
    if (!l->place_) break;  // floating: its place starts at nothing
    if (p->textCounted_) off += p->ownLen_ + 1;
    off += p->kids_.before(l).len;
  }
  return off;
}

void VxeLine::treeAttach() {
  subtreeEach(this, [](VxeLine *l) {
    if (l->inTree_) return false;
    l->inTree_ = true;
    l->subDoc->uidMapAdd(l);
    if (l->mayBeListed()) l->doc()->listsTouch(l, true);
    return true;
  });
}

void VxeLine::treeDetach() {
  // An extra sub-document's root stays in its own tree when its host lets it go.
  subtreeEach(this, [](VxeLine *l) {
    if (!l->inTree_ || l->isSubDocRoot()) return false;
    l->inTree_ = false;
    l->subDoc->uidMapRemove(l);
    if (l->mayBeListed()) l->doc()->listsTouch(l, true);
    return true;
  });
}

std::string VxeLine::indexCheck() const {
  auto where = [](const VxeLine *l, const std::string &what) {
    return "line[" + std::to_string(l->uid) + "]: " + what;
  };
  // What one line keeps of its children and its own content.
  auto own = [&](const VxeLine *l) -> std::string {
    int sumLen = 0, sumCnt = 0;
    for (int i = 0; i < l->childrenCount(); ++i) {
      const VxeLine *c = l->children()[i];
      if (c->parentIndex() != i)
        return where(c, "index in parent " + std::to_string(c->parentIndex()) + ", is " + std::to_string(i));
      if (c->parent_ != l) return where(c, "parent is not the line holding it");
      if (l->inTree_ && !c->inTree_ && !c->isSubDocRoot()) return where(c, "not in the uid map");
      auto [len, cnt] = l->childrenBefore(i);
      if (len != sumLen || cnt != sumCnt) return where(l, "prefix sums before child " + std::to_string(i));
      sumLen += c->len_ + 1;
      sumCnt += c->cnt_;
    }
    if (l->desc() && l->desc()->parent_ != l) return where(l->desc(), "parent is not the line it describes");
    if (l->desc() && l->inTree_ && !l->desc()->inTree_)
      return where(l->desc(), "description line not in the uid map");
    if (sumLen != l->kids_.len() || sumCnt != l->kids_.cnt()) return where(l, "children sums");
    if (std::string e = l->kids_.check(); !e.empty()) return where(l, e);
    if (l->ownLen_ != cnodeLength(l->content_)) return where(l, "content length");
    if (l->folded_ != isFoldedValue(l->attr_)) return where(l, "fold flag");
    if (l->len_ != l->lenCompute()) return where(l, "positions " + std::to_string(l->len_));
    if (l->cnt_ != l->cntCompute()) return where(l, "visited lines " + std::to_string(l->cnt_));
    if (l->inTree_ && l->subDoc->lineByUid(l->uid) == nullptr) return where(l, "not found by uid");
    return {};
  };
  // Every line under this one (children and description lines), level by level; then checked
  // from the deepest level up, as a fault shows first where it began. A list, not recursion: a
  // note nests as deep as the reader accepts. A child that does not point back at its line is
  // reported, not entered, so a broken tree cannot hold the walk in a cycle.
  std::vector<const VxeLine *> lines{this};
  for (size_t i = 0; i < lines.size(); ++i) {
    const VxeLine *l = lines[i];
    for (const VxeLine *c : l->children())
      if (c->parent_ == l) lines.push_back(c);
    if (l->desc() && l->desc()->parent_ == l) lines.push_back(l->desc());
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (std::string e = own(*it); !e.empty()) return e;
  return {};
}
