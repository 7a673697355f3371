#include "vxdoc/core/sub_doc.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <unordered_set>

#include "cobase/clock.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/stored/json_depth.h"

VxeSubDoc::VxeSubDoc(qint64 id, VxeDoc *doc) : doc(doc), id(id) {
  static const Json kRoot = Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})");
  rootTake(doc->lineNew(this, &kRoot));
  uidCnt = 1;
}

void VxeSubDoc::rootTake(VxeLine *r) {
  // Lines of another tree (a root set from ready-made lines) are counted into this one anew.
  size_t mine = 0;
  VxeLine::subtreeEach(r, [&](VxeLine *l) {
    l->inTree_ = false;
    mine += l->subDoc == this;
    return true;
  });
  rootAttach(r, mine);
}

void VxeSubDoc::rootReset(VxeLine *r, [[maybe_unused]] size_t lines) {
  root = r;
  root->setTextCounted(false);
  root->indexRefresh();  // a root is not a visited line
#ifndef NDEBUG
  size_t mine = 0;
  VxeLine::subtreeEach(root, [&](VxeLine *l) {
    assert(!l->inTree_);
    mine += l->subDoc == this;
    return true;
  });
  assert(mine == lines);
#endif
  uidMap_.clear();
  uidMap_.reserve(lines);
  uidDups_ = 0;
  uidStale_ = false;
}

void VxeSubDoc::rootAttach(VxeLine *r, size_t lines) {
  rootReset(r, lines);
  root->treeAttach();
}

void VxeSubDoc::rootAttachRead(VxeLine *r, const std::vector<VxeLine *> &lines) {
  rootReset(r, lines.size());
  // What treeAttach does line by line, over the reader's list instead of a walk of the tree:
  // the list follows the lines' order in memory, where a walk jumps between them, and the
  // table's groups, which the uids spread at random, are asked for some lines ahead. The order
  // the uid map takes the lines in matters only for repeated uids, and with those the load's
  // repairs give them fresh ones and build the map again.
  constexpr size_t kAhead = 16;
  for (size_t i = 0, n = lines.size(); i < n; ++i) {
    if (i + kAhead < n) uidMap_.prefetch(lines[i + kAhead]->uid);
    VxeLine *l = lines[i];
    l->inTree_ = true;
    l->subDoc->uidMapAdd(l);
    if (l->mayBeListed()) doc->listsTouch(l, true);
  }
}

VxeSubDoc::~VxeSubDoc() = default;

qint64 VxeSubDoc::genUid() {
  // Past the reader's range a saved note would never open again: the edit is refused instead.
  if (uidCnt >= kMaxId) throw std::runtime_error("no line uids are left in this note");
  return ++uidCnt;
}

VxeLine *VxeSubDoc::lineGen(const Json *map) {
  return doc->lineNew(this, map);
}

void VxeSubDoc::initRoot(const Json &rootMap, bool useEnd) {
  initRootLine(doc->lineNew(this, &rootMap), useEnd);
}

void VxeSubDoc::initRootLine(VxeLine *r, bool useEnd, const TreeReadFacts *facts) {
  useEndLine = useEnd;
  // A tree one reader made: its lines are fresh, in no tree, and the reader counted them.
  if (facts)
    rootAttachRead(r, facts->lines);
  else
    rootTake(r);
  root->attrErase(std::string(LineAttr::i.key));
  root->setIsPara(true);
  postRoot(facts);
}

Json VxeSubDoc::jsonGetRoot() {
  correctUnique();
  return root->jsonGet({.withChildren = true});
}

std::vector<std::pair<qint64, qint64>> VxeSubDoc::correctUnique() {
  // The uid map holds every line of the tree but those whose uid another line holds: with none
  // of those, the uids are unique already. Sound as long as no uid changes in place unseen by
  // the map (a restore that changes one rebuilds it; see uid_table.h).
  std::vector<std::pair<qint64, qint64>> renamed;
  if (uidDups_ == 0) return renamed;
  std::unordered_set<qint64> met;
  // Every line a record may address, in the order the map takes them.
  VxeLine::subtreeEach(root, [&](VxeLine *l) {
    // Lines of an extra sub-document hanging in the tree count their uids apart.
    if (l->subDoc != this) return true;
    if (!met.insert(l->uid).second) {
      qint64 fresh = genUid();
      renamed.emplace_back(l->uid, fresh);
      l->uid = fresh;
      met.insert(fresh);
    }
    return true;
  });
  if (!renamed.empty()) uidMapRebuild();
  return renamed;
}

VxeLine *VxeSubDoc::lineByUid(qint64 uid) const {
  if (root->uid == uid) return root;
  if (uidStale_) const_cast<VxeSubDoc *>(this)->uidMapRebuild();
  if (uidDups_ > 0) {
    // Repeated uids (a note saved by an older version): the walk's first one, as ever.
    VxeLine *found = nullptr;
    root->lineVisit([&](VxeLine *l) {
      if (l->uid == uid && l->subDoc == this) found = l;
      return !found;
    });
    if (found) return found;
  }
  return uidMap_.find(uid);
}

void VxeSubDoc::lineKeep(VxeLine *line) {
  std::vector<VxeLine *> todo{line};
  while (!todo.empty()) {
    VxeLine *l = todo.back();
    todo.pop_back();
    if (l->subDoc != this) continue;
    kept_[l->uid] = l;
    todo.insert(todo.end(), l->children().rbegin(), l->children().rend());
  }
}

VxeLine *VxeSubDoc::lineKept(qint64 uid) {
  auto it = kept_.find(uid);
  if (it == kept_.end()) return nullptr;
  VxeLine *l = it->second;
  kept_.erase(it);
  // A kept line that is back in the tree by another way, or holds another uid now, is not one.
  return l->inTree() || l->uid != uid ? nullptr : l;
}

void VxeSubDoc::uidMapAdd(VxeLine *line) {
  auto [held, added] = uidMap_.emplace(line->uid, line);
  if (!added && held != line) ++uidDups_;
}

void VxeSubDoc::uidMapRemove(VxeLine *line) {
  if (uidMap_.erase(line->uid, line)) {
    // Another line may hold the uid too; which one is left is found by counting again.
    if (uidDups_ > 0) uidStale_ = true;
  } else if (uidDups_ > 0) {
    --uidDups_;
  }
}

void VxeSubDoc::uidMapRebuild() {
  uidMap_.clear();
  uidDups_ = 0;
  uidStale_ = false;
  // Every line that hangs in the tree, with its description, comment and floating-object lines.
  VxeLine::subtreeEach(root, [&](VxeLine *l) {
    if (l->subDoc == this && l->inTree()) uidMapAdd(l);
    return true;
  });
}

std::string VxeSubDoc::uidMapCheck() const {
  std::string error;
  size_t mine = 0;
  VxeLine::subtreeEach(root, [&](VxeLine *l) {
    if (!error.empty() || l->subDoc != this) return true;
    ++mine;
    if (!l->inTree())
      error = "line[" + std::to_string(l->uid) + "] hangs in the tree but is not in the uid map";
    else if (!lineByUid(l->uid))
      error = "line[" + std::to_string(l->uid) + "] is not found by its uid";
    return true;
  });
  if (error.empty() && uidMap_.size() + uidDups_ != mine)
    error = "the uid map holds " + std::to_string(uidMap_.size() + uidDups_) + " lines, the tree " +
            std::to_string(mine);
  return error;
}

int VxeSubDoc::lineCountEmpty() const {
  bool blank = true;
  root->lineVisit([&](VxeLine *l) {
    blank = l->text().trimmed().isEmpty();
    return blank;
  });
  return blank ? 0 : root->lineCount();
}

void VxeSubDoc::commentLineAdd(VxeLine *line) {
  if (std::find(commentLines.begin(), commentLines.end(), line) == commentLines.end())
    commentLines.push_back(line);
}

namespace {}  // namespace

// With none of the three keys every value is its default and the line stays out; this is asked
// of every line a tree walk meets, and most lines set none of them.
bool VxeSubDoc::mayBeInToc(const AttrMap &attr) {
  bool found = false;
  attr.forEachKey([&](std::string_view k) {
    // The common one-letter keys ("p", "m", "f", "i") are none of them.
    if (k.size() >= 2 && (k == LineAttr::toc.key || k == LineAttr::alarmMark.key || k == LineAttr::lc.key))
      found = true;
  });
  return found;
}

namespace {

// The full test, apart so that the quick answer above costs no more than its own loop. It only
// reads: the lists are settled after every step and rebuilt after undo and redo, and a write here
// would change the note outside any record, unseen by the save marks, the peers and undo.
[[gnu::noinline]] bool tocAccepts(const VxeLine *line) {
  if (line->attrGetInt(LineAttr::toc) >= 0) return true;
  if (line->attrGetBool(LineAttr::alarmMark)) {
    QDateTime now = CoClock::now();
    for (const LineItemAlarm &a : line->alarmList())
      if (a.at > now) return true;
  }
  return line->attrGetInt(LineAttr::lc) == 2;
}

}  // namespace

bool VxeSubDoc::tocCheck(const VxeLine *line) const {
  return mayBeInToc(line->attr_) && tocAccepts(line);
}

bool VxeSubDoc::changeMark() {
  return changeMark(CoClock::nowMs());
}

bool VxeSubDoc::changeMark(qint64 nowMs) {
  bool wasClean = !changeTime.has_value();
  changeTime = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
  return wasClean;
}
