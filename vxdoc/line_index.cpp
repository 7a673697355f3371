// The position index: each line keeps the positions and the visited lines of its subtree, its
// index in its parent's children, and prefix sums over its own children, so that positions cost
// the depth of a line times the logarithm of its sibling count, whatever the size of the note.
//
// Only the primitives change the fields the index depends on (content, fold attribute, counted
// flag, children, description line); each calls `indexRefresh`, which recomputes the line and
// climbs while the totals change. `indexCheck` compares the whole index with a fresh computation.
#include <bit>
#include <string>

#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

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
    sum += sumLen_;
    // The walk reaches a description line only through its owner's children.
    if (desc_ && !children_.empty()) sum += desc_->len_ + 1;
  }
  if (!textCounted_) sum -= 1;
  return sum;
}

int VxeLine::cntCompute() const {
  int n = isSubDocRoot() ? 0 : 1;
  if (!folded_ && !children_.empty()) n += sumCnt_ + (desc_ ? desc_->cnt_ : 0);
  return n;
}

void VxeLine::ownLenRefresh() {
  ownLen_ = cnodeLength(content_);
  folded_ = isFoldedValue(attr_);
  indexRefresh();
}

void VxeLine::indexRefresh() {
  VxeLine *l = this;
  while (true) {
    int len = l->lenCompute(), cnt = l->cntCompute();
    int dLen = len - l->len_, dCnt = cnt - l->cnt_;
    if (dLen == 0 && dCnt == 0) return;
    l->len_ = len;
    l->cnt_ = cnt;
    VxeLine *p = l->parent_;
    if (!p) return;
    if (p->desc_ != l) {
      int i = l->parentIndex();
      if (i < 0) return;  // floating, removed
      p->sumLen_ += dLen;
      p->sumCnt_ += dCnt;
      if (p->fenValid_) {
        int n = int(p->fen_.size());
        for (int k = i + 1; k <= n; k += k & -k) {
          p->fen_[k - 1].len += dLen;
          p->fen_[k - 1].cnt += dCnt;
        }
      }
    }
    l = p;
  }
}

// A long child list (the root of a long note) pays for the shorter side only: the children
// after `pos` take the move into their own index, or those before it take the opposite one and
// the base moves.
void VxeLine::childrenShift(int pos, int delta) {
  int n = int(children_.size());
  int after = delta > 0 ? pos + 1 : pos;  // the first child whose place moved
  if (n - after <= pos) {
    for (int i = after; i < n; ++i) children_[i]->idx_ += delta;
  } else {
    idxBase_ += delta;
    for (int i = 0; i < pos; ++i) children_[i]->idx_ -= delta;
  }
  fenValid_ = false;
}

void VxeLine::fenBuild() const {
  int n = int(children_.size());
  fen_.assign(n, {});
  for (int i = 0; i < n; ++i) {
    fen_[i].len += children_[i]->len_ + 1;
    fen_[i].cnt += children_[i]->cnt_;
    int j = (i + 1) + ((i + 1) & -(i + 1));
    if (j <= n) {
      fen_[j - 1].len += fen_[i].len;
      fen_[j - 1].cnt += fen_[i].cnt;
    }
  }
  fenValid_ = true;
}

std::pair<int, int> VxeLine::childrenBefore(int index) const {
  if (!fenValid_) fenBuild();
  int len = 0, cnt = 0;
  for (int k = std::min(index, int(fen_.size())); k > 0; k -= k & -k) {
    len += fen_[k - 1].len;
    cnt += fen_[k - 1].cnt;
  }
  return {len, cnt};
}

VxeLine::ChildAt VxeLine::childAt(int rel) const {
  if (rel >= sumLen_ || children_.empty()) return {};
  if (!fenValid_) fenBuild();
  // The first child whose slots reach past `rel`; children that take no positions are passed.
  int target = std::max(rel, 0) + 1;
  int n = int(fen_.size()), at = 0, len = 0, cnt = 0;
  for (int step = int(std::bit_floor(unsigned(n))); step > 0; step >>= 1) {
    int next = at + step;
    if (next <= n && len + fen_[next - 1].len < target) {
      at = next;
      len += fen_[next - 1].len;
      cnt += fen_[next - 1].cnt;
    }
  }
  if (at >= n) return {};
  return {children_[at], len, cnt};
}

int VxeLine::parentIndex() const {
  if (!parent_ || idx_ == kNoIndex) return -1;
  const auto &kids = parent_->children_;
  int i = idx_ + parent_->idxBase_;
  return i >= 0 && i < int(kids.size()) && kids[i] == this ? i : -1;
}

int VxeLine::totalLength() const {
  return len_;
}

int VxeLine::docOffset() const {
  if (!parent_ || isRemoved) return 0;
  // The description line and its own children close the owner's positions.
  if (parent_->desc_ == this) return parent_->docOffset() + parent_->len_ - len_;
  int i = parentIndex();
  if (i < 0) return 0;
  int off = parent_->docOffset();
  if (parent_->textCounted_) off += parent_->ownLen_ + 1;
  return off + parent_->childrenBefore(i).first;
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
  auto where = [&](const VxeLine *l, const std::string &what) {
    return "line[" + std::to_string(l->uid) + "]: " + what;
  };
  int sumLen = 0, sumCnt = 0;
  for (int i = 0; i < int(children_.size()); ++i) {
    const VxeLine *c = children_[i];
    if (std::string e = c->indexCheck(); !e.empty()) return e;
    if (c->parentIndex() != i)
      return where(c, "index in parent " + std::to_string(c->idx_ + idxBase_) + ", is " + std::to_string(i));
    if (c->parent_ != this) return where(c, "parent is not the line holding it");
    if (inTree_ && !c->inTree_ && !c->isSubDocRoot()) return where(c, "not in the uid map");
    auto [len, cnt] = childrenBefore(i);
    if (len != sumLen || cnt != sumCnt) return where(this, "prefix sums before child " + std::to_string(i));
    sumLen += c->len_ + 1;
    sumCnt += c->cnt_;
  }
  if (desc_) {
    if (std::string e = desc_->indexCheck(); !e.empty()) return e;
    if (inTree_ && !desc_->inTree_) return where(desc_, "description line not in the uid map");
  }
  if (sumLen != sumLen_ || sumCnt != sumCnt_) return where(this, "children sums");
  if (ownLen_ != cnodeLength(content_)) return where(this, "content length");
  if (folded_ != isFoldedValue(attr_)) return where(this, "fold flag");
  if (len_ != lenCompute()) return where(this, "positions " + std::to_string(len_));
  if (cnt_ != cntCompute()) return where(this, "visited lines " + std::to_string(cnt_));
  if (inTree_ && subDoc->lineByUid(uid) == nullptr) return where(this, "not found by uid");
  return {};
}
