// Groups, numbering, depth and the gaps above lines: what the line views and the group
// operations ask of the tree. Nothing here changes a line except `docSetRaw`.
#include "vxdoc/core/group_type.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"

const GroupType GroupType::general{"", "General", true}, GroupType::list{"list", "List", true},
    GroupType::num{"num", "Number", true}, GroupType::bullet{"bullet", "Bullet", true};

GroupType GroupType::fromStr(std::string_view key) {
  for (const GroupType *t : {&general, &list, &num, &bullet})
    if (t->key == key) return *t;
  return GroupType{std::string(key), "unknown", false};
}

GroupType VxeLine::groupTypeGet() const {
  return GroupType::fromStr(attrGetStr(LineAttr::t).toStdString());
}

bool VxeLine::docGet() const {
  return !attrGetStr(LineAttr::doc).isEmpty();
}

GroupType VxeLine::docType() const {
  std::string d = attrGetStr(LineAttr::doc).toStdString();
  return d == "doc" ? GroupType::general : GroupType::fromStr(d);
}

void VxeLine::docSetRaw() {
  attrSetStr(LineAttr::doc, QStringLiteral("num"));
}

int VxeLine::docLevel() const {
  int n = 0;
  for (const VxeLine *a = parent_; a; a = a->parent_) {
    ++n;
    if (!a->docGet()) return 0;
    if (a == subDoc->root) return n;
  }
  return 0;
}

bool VxeLine::tocGet() const {
  return attrGetInt(LineAttr::toc) != -1;
}

bool VxeLine::numberIs() const {
  return attrGetBool(LineAttr::pshow) &&
         (!isEmpty() || attrGetInt(LineAttr::lc) != -1 || attrGetBlock().has_value());
}

namespace {

// Paragraph siblings before `line` that are not separators and pass `counts`.
template <class Pred>
int ordinalAmongSiblings(const VxeLine *line, Pred counts) {
  const VxeLine *p = line->parent();
  if (!p) return 0;
  int n = 0;
  for (const VxeLine *s : p->children()) {
    if (s == line) break;
    if (s->isPara() && s->attrGetInt(LineAttr::sp) == -1 && counts(s)) ++n;
  }
  return n;
}

}  // namespace

int VxeLine::numberIndex() const {
  if (!numberIs() || !isPara()) return -1;
  return ordinalAmongSiblings(this, [](const VxeLine *s) { return s->numberIs(); });
}

int VxeLine::tocNumberIndex() const {
  return ordinalAmongSiblings(this, [](const VxeLine *s) { return s->tocGet(); });
}

int VxeLine::groupDepth(const GroupType &kind) const {
  int n = 0;
  for (const VxeLine *cur = this; cur->parent_; cur = cur->parent_) {
    const VxeLine *p = cur->parent_;
    GroupType t = p->docGet() && cur->tocGet() ? p->docType() : p->groupTypeGet();
    if (!(t == kind)) break;
    ++n;
  }
  return n;
}

int VxeLine::numberDepth() const {
  return groupDepth(GroupType::num);
}
int VxeLine::bulletDepth() const {
  return groupDepth(GroupType::bullet);
}

VxeLine *VxeLine::siblingNextGroup() const {
  for (VxeLine *s = siblingNext(); s; s = s->siblingNext())
    if (s->isPara()) return s;
  return nullptr;
}

VxeLine *VxeLine::siblingPrevGroup() const {
  for (VxeLine *s = siblingPrev(); s; s = s->siblingPrev())
    if (s->isPara()) return s;
  return nullptr;
}

VxeLine *VxeLine::childGroupFirst() const {
  for (VxeLine *c : children())
    if (c->isPara()) return c;
  return nullptr;
}

namespace {

// The gap tables outside and inside group parents differ only in the level they compare and in
// the gap between a paragraph and a deeper one, so one function reads both.
double gapBetween(const VxeLine *line, const VxeLine *q, int level, int levelQ, double deeperGap,
                  double plainNotShallower) {
  if (!line->isPara()) return 0;
  if (q->isPara()) {
    if (levelQ == level) return 5;
    return levelQ > level ? 10 : deeperGap;
  }
  if (level == levelQ - 1) return 5;
  return level < levelQ - 1 ? 10 : plainNotShallower;
}

}  // namespace

double VxeLine::lineGap() const {
  const VxeLine *q = linePrevious();
  if (!q) return 0;
  bool general = parent_ && parent_->groupTypeGet() == GroupType::general;
  return gapBetween(this, q, levelIndent(), q->levelIndent(), general ? 0 : 5, 0);
}

double VxeLine::paraLineGap() const {
  const VxeLine *q = linePrevious();
  if (!q) return 0;
  double gap = gapBetween(this, q, levelRaw(), q->levelRaw(), 0, 5);
  if (gap > 0 && q->parent() != parent_) gap += 5;
  return gap;
}

double VxeLine::docLineGap() const {
  double gap = paraLineGap();
  if (attrGetInt(LineAttr::toc) <= 0 || gap == 5) return gap;
  static const double kByLevel[] = {5, 15, 10, 5};
  int level = docLevel();
  return level < 4 ? gap + kByLevel[level] : gap;
}

double VxeLine::lineGapG() const {
  return parent_ && parent_->docGet() ? docLineGap() : lineGap();
}
