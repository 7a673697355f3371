// The heading, comment and tag lists of each sub-document, kept up to date from the lines that
// changed: the primitives and the line notices mark a line as touched, and `listsUpdate` decides
// for each touched line whether it belongs in each list. The full rebuild over the tree stays as
// the check the replay self-check runs (`listsCheck`), so any line the marks miss is reported.
#include <algorithm>
#include <climits>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

bool hasTags(const VxeLine *l) {
  const Json *it = l->attrFind(LineAttr::cls.key);
  return it && it->is_array() && !it->empty();
}

// The place of a line in visiting order, as the indices from the root down (a description line
// after every child of its owner).
std::vector<int> orderKey(const VxeLine *l) {
  std::vector<int> key;
  for (; l->parent() && l != l->subDoc->root; l = l->parent())
    key.push_back(l->parent()->desc() == l ? INT_MAX : l->parentIndex());
  std::reverse(key.begin(), key.end());
  return key;
}

void sortByOrder(std::vector<VxeLine *> &list) {
  if (list.size() < 2) return;
  std::vector<std::pair<std::vector<int>, VxeLine *>> keyed;
  keyed.reserve(list.size());
  for (VxeLine *l : list) keyed.emplace_back(orderKey(l), l);
  std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// Puts the line in or out of the list; true when that changed the list.
bool setMember(std::vector<VxeLine *> &list, VxeLine *l, bool in) {
  auto it = std::find(list.begin(), list.end(), l);
  if (in == (it != list.end())) return false;
  if (in)
    list.push_back(l);
  else
    list.erase(it);
  return true;
}

// The lines the lists are made of: the tree of the sub-document through children and
// description lines, in visiting order (comment and floating-object lines are outside).
// A list of lines still to visit, the next on top, not recursion: a note nests as deep as the
// reader accepts.
template <class Fn>
void forEachListed(VxeSubDoc *sd, VxeLine *top, Fn &fn) {
  std::vector<VxeLine *> todo{top};
  while (!todo.empty()) {
    VxeLine *l = todo.back();
    todo.pop_back();
    if (l->subDoc != sd) continue;  // an extra sub-document hanging in the tree keeps its own lists
    if (l != sd->root) fn(l);
    if (l->desc()) todo.push_back(l->desc());
    todo.insert(todo.end(), l->children().rbegin(), l->children().rend());
  }
}

}  // namespace

bool VxeLine::inListedTree() const {
  if (!inTree_) return false;
  for (const VxeLine *l = this; l != l->subDoc->root; l = l->parent_)
    if (!l->parent_ || l->isFloating) return false;
  return true;
}

bool VxeLine::mayBeListed() const {
  return side().cmts || (attr_.hasLongKey() && (hasTags(this) || VxeSubDoc::mayBeInToc(attr_)));
}

void VxeDoc::listsTouch(VxeLine *line, bool moved) {
  listTouched_.push_back(line);
  if (moved) listOrderDirty_ = true;
}

void VxeDoc::listsSettled(VxeSubDoc *sd) {
  std::erase_if(listTouched_, [&](const VxeLine *l) { return l->subDoc == sd; });
}

void VxeDoc::listsUpdate() {
  if (listTouched_.empty()) return;
  std::vector<VxeLine *> touched;
  touched.swap(listTouched_);
  // The list goes back with its room once settled, so that a keystroke's mark allocates nothing.
  struct GiveBack {
    std::vector<VxeLine *> &list, &to;
    ~GiveBack() {
      list.clear();
      if (to.empty()) to.swap(list);
    }
  } giveBack{touched, listTouched_};
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  std::vector<VxeSubDoc *> changed;
  for (VxeLine *l : touched) {
    VxeSubDoc *sd = l->subDoc;
    bool listed = l->inListedTree();
    bool any = setMember(sd->tocLines, l, listed && sd->tocCheck(l));
    any |= setMember(sd->commentLines, l, listed && l->side().cmts);
    any |= setMember(sd->clsLines, l, listed && hasTags(l));
    if ((any || listOrderDirty_) && std::find(changed.begin(), changed.end(), sd) == changed.end())
      changed.push_back(sd);
  }
  listOrderDirty_ = false;
  for (VxeSubDoc *sd : changed)
    for (auto *list : {&sd->tocLines, &sd->commentLines, &sd->clsLines}) sortByOrder(*list);
}

void VxeSubDoc::listsAdd(VxeLine *l) {
  const bool longKey = l->attrMap().hasLongKey();
  if (longKey && tocCheck(l)) tocLines.push_back(l);
  if (l->side().cmts) commentLines.push_back(l);
  if (longKey && hasTags(l)) clsLines.push_back(l);
}

void VxeSubDoc::listsRebuild() {
  tocLines.clear();
  commentLines.clear();
  clsLines.clear();
  auto add = [&](VxeLine *l) { listsAdd(l); };
  forEachListed(this, root, add);
}

std::string VxeSubDoc::listsCheck() {
  std::vector<VxeLine *> toc = std::move(tocLines), comments = std::move(commentLines),
                         tags = std::move(clsLines);
  listsRebuild();
  auto differs = [](const std::vector<VxeLine *> &kept, const std::vector<VxeLine *> &fresh) {
    std::string d;
    if (kept == fresh) return d;
    for (const auto *list : {&kept, &fresh}) {
      d += d.empty() ? "kept [" : "], fresh [";
      for (const VxeLine *l : *list) d += std::to_string(l->uid) + " ";
    }
    return d + "]";
  };
  std::string error;
  if (std::string d = differs(toc, tocLines); !d.empty())
    error = "headings: " + d;
  else if (std::string d = differs(comments, commentLines); !d.empty())
    error = "comment lines: " + d;
  else if (std::string d = differs(tags, clsLines); !d.empty())
    error = "tagged lines: " + d;
  return error;
}
