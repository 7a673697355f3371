// Walking the tree, levels and relations, and document positions.
#include <algorithm>

#include "cobase/coCollect.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

bool VxeLine::lineVisit(const std::function<bool(VxeLine *)> &visitor, const VisitOpt &opt) {
  return lineVisitWith(visitor, opt);
}

VxeLine *VxeLine::lineNext(bool skipFolding, bool skipPrintLine) const {
  VxeLine *mainRoot = doc()->root();
  // The line after `from` in the walk's order.
  auto after = [&](const VxeLine *from) -> const VxeLine * {
    if (!from->children().empty() && (!skipFolding || !from->isFolded())) return from->children().front();
    const VxeLine *l = from;
    while (true) {
      while (l->parent_ && l->parent_->desc() == l) l = l->parent_;
      if (VxeLine *next = l->siblingNext()) return next;
      VxeLine *p = l->parent_;
      if (!p || p == mainRoot) return nullptr;
      if (p->desc() && p->desc() != l) return p->desc();
      if (!p->parent_) return nullptr;
      l = p;
    }
  };
  const VxeLine *candidate = after(this);
  if (!candidate) return nullptr;
  // Lines without text of their own are passed; the last of them when nothing follows.
  while (skipPrintLine && !candidate->textCounted_) {
    const VxeLine *further = after(candidate);
    if (!further) break;
    candidate = further;
  }
  return const_cast<VxeLine *>(candidate);
}

VxeLine *VxeLine::linePrevious(bool skipFolding, bool skipPrintLine) const {
  for (const VxeLine *l = this;; l = l->parent_) {
    if (VxeLine *prev = l->siblingPrev()) {
      while (!prev->children().empty() && !(skipFolding && prev->isFolded())) prev = prev->children().back();
      return prev;
    }
    VxeLine *p = l->parent_;
    if (!p || p == doc()->root()) return nullptr;
    if (!skipPrintLine || p->textCounted_) return p;
  }
}

VxeLine *VxeLine::lineLast() {
  VxeLine *l = this;
  while (!l->children().empty()) l = l->children().back();
  return l;
}

VxeLine *VxeLine::siblingPrev() const {
  int i = parentIndex();
  return i > 0 ? parent_->children()[i - 1] : nullptr;
}

VxeLine *VxeLine::siblingNext() const {
  int i = parentIndex();
  return i >= 0 && i + 1 < int(parent_->children().size()) ? parent_->children()[i + 1] : nullptr;
}

VxeLine *VxeLine::siblingPrevSpList(const std::vector<VxeLine *> &except) const {
  for (VxeLine *s = siblingPrev(); s; s = s->siblingPrev()) {
    bool excluded =
        std::any_of(except.begin(), except.end(), [&](const VxeLine *e) { return e->uid == s->uid; });
    if (!excluded) return s;
  }
  return nullptr;
}

int VxeLine::levelRaw() const {
  if (!parent_) return -1;
  int n = 0;
  for (const VxeLine *a = parent_; a && a != subDoc->root; a = a->parent_) ++n;
  return n;
}

int VxeLine::levelIndent() const {
  if (!parent_) return -1;
  int n = 0;
  for (const VxeLine *a = parent_; a && a != subDoc->root; a = a->parent_)
    if (a->isPara()) ++n;
  return n;
}

bool VxeLine::checkDescendant(const VxeLine *other) const {
  for (const VxeLine *l = other; l; l = l->parent_)
    if (l == this) return true;
  return false;
}

int VxeLine::lineCount() const {
  return (parent_ ? 1 : 0) + childrenCountAll();
}

namespace {

// Club uid to state maps, equal whatever the order of their entries.
bool clubQnaSame(const HeapOptional<std::vector<std::pair<std::string, VxeQnaSt>>> &a,
                 const HeapOptional<std::vector<std::pair<std::string, VxeQnaSt>>> &b) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  return std::all_of(a->begin(), a->end(),
                     [&](const auto &entry) { return std::find(b->begin(), b->end(), entry) != b->end(); });
}

}  // namespace

// Maps compare by keys and values, not by the order their keys were set in: an attribute
// removed and set again moves to the end of the map without the line having changed.
bool VxeLine::lineSame(const VxeLine &o) const {
  return mapCompare(attr(), o.attr()) && listCompare(contentToJson(content_), contentToJson(o.content_)) &&
         clubQnaSame(side().clubQna, o.side().clubQna);
}

bool VxeLine::linePosSameSp(const VxeLine &o, const std::vector<VxeLine *> &except) const {
  if ((parent_ == nullptr) != (o.parent_ == nullptr)) return false;
  if (parent_ && parent_->uid != o.parent_->uid) return false;
  const VxeLine *a = siblingPrevSpList(except), *b = o.siblingPrevSpList(except);
  if (!a || !b) return a == b;
  return a->uid == b->uid;
}

bool VxeLine::isEndLine() const {
  return subDoc->endLineGet() == this;
}

bool VxeLine::isLastLine() const {
  if (VxeLine *end = subDoc->endLineGet()) {
    if (end == this) return false;
    return lineNext() == end;
  }
  if (!children().empty()) return false;
  for (const VxeLine *l = this; l && l != subDoc->root; l = l->parent_)
    if (l->siblingNext()) return false;
  return true;
}

int VxeLine::trailingCnt() const {
  int n = 0;
  if (const Json *it = attr_.find("cls"); it && it->is_array()) n += int(it->size());
  if (const Json *it = attr_.find("f");
      it && !it->is_null() && !(it->is_number_integer() && it->get<qint64>() == -1))
    ++n;
  auto isQna = [](const VxeLine *l) {
    const Json *it = l->attr_.find("qna");
    return it && it->is_boolean() && it->get<bool>();
  };
  if (parent_ && isQna(parent_)) {
    // A club document keeps its own state per club; the line's plain state is not its.
    const VxeQnaSt *st = nullptr;
    if (!doc()->clubUid) {
      if (parent_->side().qna) st = &*parent_->side().qna;
    } else if (parent_->side().clubQna) {
      for (const auto &[club, s] : *parent_->side().clubQna)
        if (QString::fromStdString(club) == *doc()->clubUid) st = &s;
    }
    if (st && st->showA) ++n;
  }
  if (isQna(this)) ++n;
  return n;
}

int VxeLine::lineNum() const {
  // The lines before this one under each line on the way up, and those lines themselves, from
  // the index's sums: the depth times the logarithm of the sibling counts. A line that is no
  // child of its parent (a description or removed line) comes after all of them.
  int n = 0;
  for (const VxeLine *l = this; l->parent_; l = l->parent_) {
    const ChildIndex &siblings = l->parent_->kids_;
    n += l->place_ ? siblings.before(l).all : siblings.all();
    if (l->parent_ == l->subDoc->root) break;
    ++n;
  }
  return n;
}
