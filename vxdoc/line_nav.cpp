// Walking the tree, levels and relations, and document positions.
#include <algorithm>

#include "cobase/coCollect.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

bool VxeLine::isSubDocRoot() const {
  return subDoc->root == this;
}

bool VxeLine::lineVisit(const std::function<bool(VxeLine *)> &visitor, const VisitOpt &opt) {
  return lineVisitWith(visitor, opt);
}

VxeLine *VxeLine::lineNext(bool skipFolding, bool skipPrintLine) const {
  const VxeLine *candidate = nullptr;
  if (!children.empty() && (!skipFolding || !isFolded())) {
    candidate = children.front();
  } else {
    const VxeLine *l = this;
    VxeLine *mainRoot = doc()->root();
    while (!candidate) {
      while (l->parent && l->parent->desc == l) l = l->parent;
      if (VxeLine *next = l->siblingNext()) {
        candidate = next;
        break;
      }
      VxeLine *p = l->parent;
      if (!p || p == mainRoot) return nullptr;
      if (p->desc && p->desc != l) return p->desc;
      if (!p->parent) return nullptr;
      l = p;
    }
  }
  if (skipPrintLine && !candidate->textCounted) {
    VxeLine *further = candidate->lineNext(skipFolding, skipPrintLine);
    return further ? further : const_cast<VxeLine *>(candidate);
  }
  return const_cast<VxeLine *>(candidate);
}

VxeLine *VxeLine::linePrevious(bool skipFolding, bool skipPrintLine) const {
  if (VxeLine *prev = siblingPrev()) {
    while (!prev->children.empty() && !(skipFolding && prev->isFolded())) prev = prev->children.back();
    return prev;
  }
  VxeLine *p = parent;
  if (!p || p == doc()->root()) return nullptr;
  if (skipPrintLine && !p->textCounted) return p->linePrevious(skipFolding, skipPrintLine);
  return p;
}

VxeLine *VxeLine::lineLast() {
  VxeLine *l = this;
  while (!l->children.empty()) l = l->children.back();
  return l;
}

int VxeLine::parentIndex() const {
  if (!parent) return -1;
  const auto &kids = parent->children;
  auto it = std::find(kids.begin(), kids.end(), this);
  return it == kids.end() ? -1 : int(it - kids.begin());
}

VxeLine *VxeLine::siblingPrev() const {
  int i = parentIndex();
  return i > 0 ? parent->children[i - 1] : nullptr;
}

VxeLine *VxeLine::siblingNext() const {
  int i = parentIndex();
  return i >= 0 && i + 1 < int(parent->children.size()) ? parent->children[i + 1] : nullptr;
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
  if (!parent) return -1;
  int n = 0;
  for (const VxeLine *a = parent; a && a != subDoc->root; a = a->parent) ++n;
  return n;
}

int VxeLine::levelIndent() const {
  if (!parent) return -1;
  int n = 0;
  for (const VxeLine *a = parent; a && a != subDoc->root; a = a->parent)
    if (a->isPara()) ++n;
  return n;
}

bool VxeLine::checkDescendant(const VxeLine *other) const {
  for (const VxeLine *l = other; l; l = l->parent)
    if (l == this) return true;
  return false;
}

int VxeLine::lineCount() const {
  int n = parent ? 1 : 0;
  for (const VxeLine *c : children) n += c->lineCount();
  return n;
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
  return mapCompare(attr, o.attr) && listCompare(contentToJson(content), contentToJson(o.content)) &&
         clubQnaSame(clubQna, o.clubQna);
}

bool VxeLine::linePosSameSp(const VxeLine &o, const std::vector<VxeLine *> &except) const {
  if ((parent == nullptr) != (o.parent == nullptr)) return false;
  if (parent && parent->uid != o.parent->uid) return false;
  const VxeLine *a = siblingPrevSpList(except), *b = o.siblingPrevSpList(except);
  if (!a || !b) return a == b;
  return a->uid == b->uid;
}

bool VxeLine::isEndLine() const {
  return subDoc->useEndLine && subDoc->root->last() == this;
}

bool VxeLine::isLastLine() const {
  if (subDoc->useEndLine) {
    VxeLine *end = subDoc->root->last();
    if (end == this) return false;
    return lineNext() == end;
  }
  if (!children.empty()) return false;
  for (const VxeLine *l = this; l && l != subDoc->root; l = l->parent)
    if (l->siblingNext()) return false;
  return true;
}

int VxeLine::trailingCnt() const {
  int n = 0;
  if (auto it = attr.find("cls"); it != attr.end() && it->is_array()) n += int(it->size());
  if (auto it = attr.find("f");
      it != attr.end() && !it->is_null() && !(it->is_number_integer() && it->get<qint64>() == -1))
    ++n;
  auto isQna = [](const VxeLine *l) {
    auto it = l->attr.find("qna");
    return it != l->attr.end() && it->is_boolean() && it->get<bool>();
  };
  if (parent && isQna(parent)) {
    // A club document keeps its own state per club; the line's plain state is not its.
    const VxeQnaSt *st = nullptr;
    if (!doc()->clubUid) {
      if (parent->qna) st = &*parent->qna;
    } else if (parent->clubQna) {
      for (const auto &[club, s] : *parent->clubQna)
        if (QString::fromStdString(club) == *doc()->clubUid) st = &s;
    }
    if (st && st->showA) ++n;
  }
  if (isQna(this)) ++n;
  return n;
}

int VxeLine::lineNum() const {
  int n = 0;
  if (parent) {
    for (const VxeLine *s : parent->children) {
      if (s == this) break;
      n += 1 + s->childrenCountAll();
    }
    if (parent != subDoc->root) n += parent->lineNum() + 1;
  }
  return n;
}

int VxeLine::totalLength() const {
  int sum = textCounted ? length() : 0;
  if (!isFolded()) {
    for (const VxeLine *c : children) sum += c->totalLength() + 1;
    // The walk reaches a description line only through its owner's children.
    if (desc && !children.empty()) sum += desc->totalLength() + 1;
  }
  // A line without text of its own takes back the break its parent adds for it; a folded one
  // too, or it would hold a position that no walk reaches.
  if (!textCounted) sum -= 1;
  return sum;
}

int VxeLine::docOffset() const {
  if (!parent || isRemoved) return 0;
  // The description line and its own children close the owner's positions.
  if (parent->desc == this) return parent->docOffset() + parent->totalLength() - totalLength();
  int i = parentIndex();
  if (i < 0) return 0;
  int off = parent->docOffset();
  if (parent->textCounted) off += parent->length() + 1;
  for (int k = 0; k < i; ++k) off += parent->children[k]->totalLength() + 1;
  return off;
}
