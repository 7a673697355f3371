// Document diff and the three-way merge of two versions of a note against their base.
#include "vxdoc/interchange/note_merge.h"

#include <algorithm>
#include <unordered_set>

#include "cobase/coCollect.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/lines2root.h"

namespace {

[[noreturn]] void fail(const std::string &what) {
  throw MergeError(MergeError::Kind::failure, "merge: " + what);
}

// The lines in visiting order: pre-order, children of folded lines included, the root only
// when asked.
std::vector<VxeLine *> walk(VxeDoc &doc, bool withRoot) {
  std::vector<VxeLine *> out;
  doc.root()->lineVisit(
      [&](VxeLine *l) {
        out.push_back(l);
        return true;
      },
      {.includeRoot = withRoot});
  return out;
}

// `lineSame`, quicker for the lines a diff mostly meets: equal content lists need no deep
// comparison of their maps, and lines without club study states none of those.
bool sameLine(const VxeLine &a, const VxeLine &b) {
  if (a.side().clubQna || b.side().clubQna || !(a.content() == b.content())) return a.lineSame(b);
  return mapCompare(a.attr(), b.attr());
}

bool contentSame(const Content &a, const Content &b) {
  return listCompare(contentToJson(a), contentToJson(b));
}

// The attributes of remote line `r` after the local change from `o` to `g`.
void attrsMerge(VxeLine *r, const VxeLine *o, const VxeLine *g) {
  Json ra = r->attr(), oa = o->attr(), ga = g->attr();
  if (mapCompare(ra, ga)) return;
  if (mapCompare(ra, oa)) {
    for (auto it = ga.begin(); it != ga.end(); ++it) ra[it.key()] = *it;
  } else {
    for (auto it = oa.begin(); it != oa.end(); ++it)
      if (!ga.contains(it.key())) ra.erase(it.key());
    for (auto it = ga.begin(); it != ga.end(); ++it) {
      auto was = oa.find(it.key());
      if (was == oa.end() || !mapCompare(Json{{"v", *was}}, Json{{"v", *it}})) ra[it.key()] = *it;
    }
  }
  r->attrReplace(std::move(ra));
}

// A club study state of the local line replaces the remote one when the remote has none under
// its key or an older one.
void clubQnaMerge(VxeLine *r, const VxeLine *g) {
  if (!g->side().clubQna) return;
  if (!r->side().clubQna) {
    r->sideEdit().clubQna = *g->side().clubQna;
    return;
  }
  auto &states = *r->sideEdit().clubQna;
  for (const auto &entry : *g->side().clubQna) {
    auto it =
        std::find_if(states.begin(), states.end(), [&](const auto &e) { return e.first == entry.first; });
    if (it == states.end())
      states.push_back(entry);
    else if (it->second.mtsMs < entry.second.mtsMs)
      it->second = entry.second;
  }
}

}  // namespace

std::unique_ptr<VxeDoc> json2doc(const Json &note) {
  auto doc = std::make_unique<VxeDoc>();
  if (note.is_object() && note.contains("lines"))
    doc->initRoot(lines2root(note["lines"]), true);
  else if (note.is_object() && note.contains("root") && note["root"].is_object())
    doc->initRoot(note["root"], true);
  else
    fail("the version has neither \"root\" nor \"lines\"");
  return doc;
}

DocDiffResult::DocDiffResult(VxeDoc &base, VxeDoc &local, bool includeSubLine)
    : origDoc(&base), localDoc(&local) {
  base.rootSubDoc()->endLineRemove();
  local.rootSubDoc()->endLineRemove();

  std::unordered_set<qint64> addedUids;
  for (VxeLine *l : walk(local, false)) {
    if (base.lineByUid(l->uid)) continue;
    if (!includeSubLine) {
      bool under = false;
      for (const VxeLine *a = l; a && !under; a = a->parent()) under = addedUids.count(a->uid) > 0;
      if (under) continue;
    }
    added.push_back(l);
    addedUids.insert(l->uid);
  }
  for (VxeLine *l : walk(base, false)) {
    if (local.lineByUid(l->uid)) continue;
    if (!includeSubLine && (!l->parent() || !local.lineByUid(l->parent()->uid))) continue;
    removed.push_back(l);
  }
  addedRemoved = added;
  addedRemoved.insert(addedRemoved.end(), removed.begin(), removed.end());
  for (VxeLine *l : walk(local, true)) {
    VxeLine *twin = base.lineByUid(l->uid);
    if (!twin) continue;
    if (!sameLine(*l, *twin)) {
      changed.push_back(l);
      changedOrig.push_back(twin);
    }
    if (l->parent() && !l->linePosSameSp(*twin, addedRemoved)) moved.push_back(l);
  }
}

Json noteMerge3ways(const Json &orig, const Json &local, const Json &remote) {
  std::unique_ptr<VxeDoc> o = json2doc(orig), l = json2doc(local);
  DocDiffResult d(*o, *l);
  if (!remote.is_object() || !remote.contains("root") || !remote["root"].is_object())
    fail("the remote version has no \"root\" map");
  // The remote's keys in their order; its root is copied only when nothing local changed, else
  // it is written from the merged document.
  Json result = Json::object();
  for (auto it = remote.begin(); it != remote.end(); ++it)
    result[it.key()] = it.key() == "root" ? Json() : clone(*it);
  if (d.added.empty() && d.removed.empty() && d.changed.empty()) {
    result["root"] = clone(remote["root"]);
    return result;
  }

  // The merged document is a scratch copy: every change below is made on its tree directly.
  // The remote's end line goes first, as the two sides were compared without theirs: a local
  // line may follow a line that is the remote's end line, or share its uid. A fresh one is
  // added at the end.
  VxeDoc m;
  m.initRoot(remote["root"], true);
  VxeSubDoc *sd = m.rootSubDoc();
  const size_t remoteLines = m.root()->childrenCount();
  sd->endLineRemove();
  const bool remoteHadEndLine = m.root()->childrenCount() < remoteLines;

  for (const VxeLine *gone : d.removed) {
    VxeLine *line = m.lineByUid(gone->uid);
    if (!line || !line->parent()) continue;  // the remote side removed it as well
    if (line->parent()->desc() == line)
      line->parent()->descSet(nullptr);
    else
      line->parent()->childrenRemove(line);
    sd->tocRebuild();
    sd->changeMark();
  }

  for (const VxeLine *add : d.added) {
    VxeLine *parent = add->parent() ? m.lineByUid(add->parent()->uid) : nullptr;
    if (!parent) parent = m.root();
    int pos = 0;
    if (const VxeLine *prev = add->siblingPrev()) {
      const VxeLine *there = m.lineByUid(prev->uid);
      if (!there || !there->parent()) fail("a line was added after a line the remote version no longer has");
      pos = std::min(there->parentIndex() + 1, parent->childrenCount());
    }
    Json map = add->jsonGet({.withChildren = true});
    parent->childrenAdd(m.lineNew(sd, &map), pos);
  }

  for (size_t k = 0; k < d.changed.size(); ++k) {
    const VxeLine *g = d.changed[k], *was = d.changedOrig[k];
    VxeLine *r = m.lineByUid(g->uid);
    if (!r) fail("a line changed here was deleted in the remote version");
    attrsMerge(r, was, g);
    if (!contentSame(r->content(), g->content())) {
      if (contentSame(r->content(), was->content()))
        r->contentReplace(g->content());
      else
        r->contentReplace(lineMerge(was->content(), g->content(), r->content()));
    }
    clubQnaMerge(r, g);
  }

  // An empty last line is the note's own once the end line was taken out (an Enter at the end,
  // here or there): taking it for the end line would drop it.
  if (remoteHadEndLine || !sd->endLineGet()) m.root()->lineAdd(true);
  result["root"] = m.jsonGetRoot();
  return result;
}
