// Applying the records that add, delete, split, join and move lines.
#include "vxdoc/records/char_op_applier.h"

namespace charop_apply {

// Every uid a line map and its children would create; fails on one that repeats, or that
// exists and is not among the uids of the lines making way (`leaving`). The top map's own
// uid only with `topUid`.
void Applier::checkNewUids(const Json &top, std::unordered_set<qint64> &seen,
                           const std::unordered_set<qint64> &leaving, bool topUid) const {
  // The maps still to look at, the next on top: a list, not recursion, as line maps nest as
  // deep as the reader accepts.
  std::vector<const Json *> todo{&top};
  while (!todo.empty()) {
    const Json &map = *todo.back();
    todo.pop_back();
    if (&map != &top) {
      if (!map.is_object()) fail("a child of the node is not a map");
      if (!map.contains("u")) fail("a child of the node has no uid");
    }
    auto u = map.find("u");
    if (u != map.end() && u->is_number_integer() && (topUid || &map != &top)) {
      qint64 uid = u->get<qint64>();
      checkUid(uid);
      if (!seen.insert(uid).second) fail("line[" + std::to_string(uid) + "] repeats in the record");
      if (!leaving.count(uid)) needFree(uid);
    }
    auto l = map.find("l");
    if (l == map.end() || l->is_null()) continue;
    if (!l->is_array()) fail("\"l\" of the node is not a list");
    for (auto it = l->rbegin(); it != l->rend(); ++it) todo.push_back(&*it);
  }
}

// A map the reader refuses fails the record before anything changes: the lines it names
// again are re-read in place (kept lines, comment and floating-object lines), and could not
// be put back as they were. The map is read once in a scratch document first.
void Applier::checkReadable(const Json &lineMap) const {
  VxeDoc scratch;
  try {
    scratch.lineNew(scratch.subDocGet(0), &lineMap);
  } catch (const std::exception &e) {
    fail(std::string("node does not read: ") + e.what());
  }
}

// Makes a line from a map with its children (appended, each paragraph by its own "p"), still
// out of the tree, and writes the uids and character ids back into the maps so that a replay
// of the same record reuses them. A line a record took out comes back as the same object.
VxeLine *Applier::lineFromMap(Json &top, qint64 uid, std::vector<VxeLine *> &made) {
  auto make = [&](const Json &map, qint64 lineUid) {
    Json own = lineMapOwn(map);
    own["u"] = lineUid;
    VxeLine *line = doc_.lineNew(&sd_, &own, {}, false);
    made.push_back(line);
    return line;
  };
  // The maps whose children are being made, each with its line and its next child: a stack,
  // not recursion, as line maps nest as deep as the reader accepts.
  struct Level {
    Json *map;
    VxeLine *line;
    size_t next = 0;
  };
  std::vector<Level> levels{{&top, make(top, uid)}};
  VxeLine *first = levels.front().line;
  while (!levels.empty()) {
    Level &lv = levels.back();
    auto l = lv.map->find("l");
    if (l != lv.map->end() && l->is_array() && lv.next < l->size()) {
      Json &child = (*l)[lv.next++];
      VxeLine *line = make(child, child["u"].get<qint64>());
      levels.push_back({&child, line});
      continue;
    }
    jsonPut(*lv.map, "u", lv.line->uid);
    jsonPut(*lv.map, "ids", lv.line->ids().toVector());
    VxeLine *line = lv.line;
    levels.pop_back();
    if (!levels.empty()) levels.back().line->childrenAdd(line);
  }
  return first;
}

void Applier::attach(VxeLine *parent, VxeLine *line, int pos, LineType type) {
  if (type == LineType::desc) {
    parent->descSet(line);
  } else if (type == LineType::widget) {
    // A floating object is appended wherever it stood: its place in the list is the order
    // of adding.
    line->setTextCounted(false);
    line->setIsPara(true);
    line->isFloating = true;
    parent->widgetAppend(line);
  } else {
    parent->childrenAdd(line, pos);
  }
}

Inverses Applier::addLine() {
  const CharOpExt &x = op_.ext();
  VxeLine *parent = need(x.targetLineId, "parent");
  if (op_.lineType != LineType::widget) checkPos(x.addPos, parent->childrenCount(), "addPos");
  // A second description line would drop the first beyond the reach of undo.
  if (op_.lineType == LineType::desc && parent->desc())
    fail("line[" + std::to_string(parent->uid) + "] has a description line already");
  checkDepth(parent, x.node && x.node->is_object() ? mapHeight(*x.node) : 1);
  if (op_.lid) checkUid(*op_.lid);
  OptInt uid = op_.lid;
  if (x.node) {
    if (!x.node->is_object()) fail("node is not a line map");
    auto u = x.node->find("u");
    if (u != x.node->end() && !u->is_null()) {
      if (!u->is_number_integer()) fail("node uid is not an integer");
      uid = u->get<qint64>();
    }
    std::unordered_set<qint64> seen;
    if (uid) {
      seen.insert(*uid);
      needFree(*uid);
    }
    checkNewUids(*x.node, seen, {}, false);
    checkReadable(*x.node);
  } else if (uid) {
    needFree(*uid);
  }

  int pos = int(x.addPos.value_or(-1));
  std::vector<VxeLine *> made;
  VxeLine *line;
  if (x.node) {
    try {
      line = lineFromMap(*op_.extMut().node, uid ? *uid : sd_.genUid(), made);
    } catch (...) {
      // A malformed map below: the lines made so far stay out of the tree, so none of them
      // may stay listed as a line with comments.
      for (VxeLine *l : made) std::erase(sd_.commentLines, l);
      throw;
    }
  } else {
    line = doc_.lineNew(&sd_, nullptr, uid);
    line->setIsPara(x.addPara.value_or(false));
    made.push_back(line);
  }
  attach(parent, line, pos, op_.lineType);
  op_.lid = line->uid;
  res_.addedLine = line;
  change_.parents.add(parent);
  if (op_.lineType == LineType::widget) sd_.changeMark();
  for (VxeLine *l : made) {
    l->initLine();
    change_.added.add(l);
    if (op_.lineType != LineType::widget) event(l, LineEvent::lineNew);
  }
  Inverses out;
  out.push_back(CharOp::delLine(op_.sid, line->uid, true, op_.lineType));
  return out;
}

Inverses Applier::delLine() {
  const CharOpExt &x = op_.ext();
  VxeLine *line = need(x.targetLineId, "target");
  if (op_.lineType == LineType::widget) return widgetDel(line);
  VxeLine *parent = line->parent();
  bool isDesc = parent && parent->desc() == line;
  if (!parent || (!isDesc && line->parentIndex() < 0))
    fail("target line[" + std::to_string(*x.targetLineId) + "] has no parent");
  bool fullDel = x.fullDel.value_or(false);
  LineType type = isDesc ? LineType::desc : LineType::normal;

  Json map = line->jsonGet({.withCharId = true, .withChildren = fullDel});
  int index = line->parentIndex();
  bool wasPara = line->isPara();
  change_.parents.add(parent);
  VxeLine *cont =
      fullDel || line->children().empty()
          ? (line->siblingNext() ? line->siblingNext() : line->linePrevious())
          : (line->lineNext(true, true) ? line->lineNext(true, true) : line->linePrevious(true, true));
  if (!fullDel && !line->children().empty()) handChildrenOver(line, parent, index);
  if (fullDel) {
    std::vector<VxeLine *> below;
    for (VxeLine *c : line->children()) c->lineVisit([&](VxeLine *l) { return below.push_back(l), true; });
    for (VxeLine *l : below) lineDelNotice(l);
    for (VxeLine *l : below) change_.removed.add(l);
  }
  if (isDesc)
    parent->descSet(nullptr);
  else
    parent->childrenRemove(line);
  line->isRemoved = true;
  sd_.lineKeep(line);
  sd_.changeMark();
  lineDelNotice(line);
  change_.removed.add(line);
  if (cont) res_.continueOffset = cont->docOffset();

  Inverses out;
  out.push_back(CharOp::addLine(op_.sid, line->uid, -1, parent->uid, index, wasPara, std::move(map), type));
  return out;
}

// A floating object leaves its host's list; undo appends it again.
Inverses Applier::widgetDel(VxeLine *line) {
  VxeLine *host = line->parent();
  if (!line->isFloating || !host) fail("line[" + std::to_string(line->uid) + "] is no floating object");
  Json map = line->jsonGet({.withCharId = true, .withChildren = true});
  host->widgetTake(line);
  line->isRemoved = true;
  sd_.lineKeep(line);
  sd_.changeMark();
  change_.parents.add(host);
  change_.removed.add(line);
  Inverses out;
  out.push_back(
      CharOp::addLine(op_.sid, line->uid, -1, host->uid, -1, true, std::move(map), LineType::widget));
  return out;
}

// Before a line goes without its children: they move next to it when the sibling before it
// is folded, else under the nearest earlier paragraph sibling, else into its place.
void Applier::handChildrenOver(VxeLine *line, VxeLine *parent, int index) {
  VxeLine *prev = line->siblingPrev();
  VxeLine *group = nullptr;
  for (VxeLine *s = prev; s && !group; s = s->siblingPrev())
    if (s->isPara()) group = s;
  VxeLine *target = parent;
  OptInt pos = index;
  if (prev && prev->isFolded())
    pos = index + 1;
  else if (group)
    target = group, pos = OptInt();
  std::vector<qint64> uids = *line->childrenIds();
  nested(CharOp::giveChildren(op_.sid, line->uid, firstCharId(line), target->uid, pos, std::move(uids)));
}

// A deleted line: its parent, left without children, is unfolded; then lineDel.
void Applier::lineDelNotice(VxeLine *line) {
  VxeLine *parent = line->parent();
  if (parent && parent->children().empty() && parent->attrGetInt(LineAttr::f) != -1)
    nested(CharOp::attrSet(op_.sid, parent->uid, -1, LineAttr::f, -1));
  event(line, LineEvent::lineDel);
}

namespace {

// The window the join that undoes a split inside a run or at the end of a line carries. The
// split leaves the first part as it was but for the run it cuts, and normalises only the
// markers the new line starts with and its first run (separateLine), so the join differs from
// the line only at the split: the closing markers, the new line's first markers and the cut
// run. A window of the positions on either side of the split, with the zero-width items
// standing in and at the ends of it, puts that back. Read off the line before the split,
// nothing copied but those few positions. (Elsewhere the markers the new line starts with may
// be some that stand after the split, next to an inline item.)
RestoreWindow splitWindow(const Content &line, int at) {
  const int length = cnodeLength(line);
  int start = std::max(at - 1, 0), end = std::min(at + 1, length);
  if (start > 0 && cnodeSplitsPair(line, start)) --start;
  if (end < length && cnodeSplitsPair(line, end)) ++end;
  RestoreWindow w;
  w.lead = at - start;
  int p = 0;
  for (const CNode &n : line) {
    const int s = p, t = p + n.width();
    p = t;
    if (s > end) break;
    if (n.width() == 0) {
      if (s >= start) w.items.push_back(n);
    } else if (!n.isText()) {
      if (s >= start && t <= end) w.items.push_back(n);
    } else if (int a = std::max(s, start), b = std::min(t, end); a < b) {
      w.items.emplace_back(n.text().mid(a - s, b - a));
      w.joinLeft = w.joinLeft || s < start;
      w.joinRight = w.joinRight || end < t;
    }
  }
  return w;
}

}  // namespace

Inverses Applier::sepLine() {
  const CharOpExt &x = op_.ext();
  VxeLine *line = needChild(x.targetLineId, "target");
  if (op_.lid) needFree(*op_.lid);
  if (op_.lid) checkUid(*op_.lid);
  if (x.node && !x.node->is_object()) fail("node is not an attribute map");
  if (x.node) checkAttrMap(*x.node);
  VxeLine *newParent = x.sepParentId ? need(x.sepParentId, "new parent") : nullptr;
  if (newParent) checkPos(x.sepPos, newParent->childrenCount(), "sepPos");
  if (newParent) checkDepth(newParent, 1);
  checkWhole(line, line->charPosById(op_.cid.value_or(-1)), "position");
  checkRestore();

  const int at = line->charPosById(op_.cid.value_or(-1));
  // A plain split (one that puts back no window of its own) inside a run or at the end of a
  // line needs only the few positions around the split for its inverse, not a note of the
  // line.
  std::optional<RestoreWindow> aroundSplit;
  if (exact_ && !x.restore && !x.restoreNew && !comesBackPlain(line->content(), nullptr) &&
      (at == line->length() || cnodeInsideRun(line->content(), at)))
    aroundSplit = splitWindow(line->content(), at);
  LineBefore *noted = noteForWindow(line->content(), aroundSplit || comesBackPlain(line->content(), nullptr));
  VxeLine *nl = line->separateLine(at, op_.lid);
  op_.lid = nl->uid;
  change_.content.add(line);
  change_.parents.add(line->parent());
  change_.added.add(nl);
  res_.addedLine = nl;
  if (x.node) nl->attrReplace(*x.node);
  // The split leaves the first part as it was: a window gives back its end as before the join.
  if (windowFitsSplit(line, at))
    windowInto(line, at);
  else if (!restoresWindow())
    restoreInto(line);
  restoreInto(nl, x.restoreNew);
  if (newParent) {
    nl->parent()->childrenRemove(nl);
    newParent->childrenAdd(nl, int(x.sepPos.value_or(-1)));
    change_.parents.add(newParent);
    sd_.changeMark();
  }
  nl->initLine();
  event(line, LineEvent::lineChanged);
  event(nl, LineEvent::lineNew);
  Inverses out;
  // Joined back into a line the split left empty, the line would take the new line's
  // attributes: its own are restored after the join.
  if (line->isEmpty() && line->attr() != nl->attr())
    out.push_back(CharOp::attrSetFull(op_.sid, line->uid, -1, line->attr()));
  out.push_back(CharOp::upLine(op_.sid, nl->uid, op_.cid, line->uid));
  if (aroundSplit) {
    windowSet(out.back(), std::move(*aroundSplit));
  } else if (noted) {
    // The join that undoes the split appends the new line's content after closing markers.
    Content joined = line->content();
    Content closers = cnodeClosers(line->content(), nl->content());
    joined.insert(joined.end(), closers.begin(), closers.end());
    joined.insert(joined.end(), nl->content().begin(), nl->content().end());
    windowTo(out.back(), *noted, joined, at, QString(), 0);
  }
  if ((aroundSplit || noted) && !x.restore && !x.restoreNew) out.back().extMut().undoesSplit = true;
  return out;
}

Inverses Applier::upLine() {
  const CharOpExt &x = op_.ext();
  VxeLine *line = needChild(op_.lid, "joined");
  VxeLine *target = x.targetLineId ? need(x.targetLineId, "receiving") : line->linePrevious(false, true);
  if (!target) fail("no line before line[" + std::to_string(*op_.lid) + "] to join into");
  if (!target->parent()) fail("receiving line[" + std::to_string(target->uid) + "] has no parent");
  if (line->checkDescendant(target)) fail("the receiving line lies inside the joined line");
  // The receiving line goes into the record: a replay meets the records this one issues
  // first, and the children they move would change which line comes before.
  if (!x.targetLineId) op_.extMut().targetLineId = target->uid;

  VxeLine *oldParent = line->parent();
  int oldIndex = line->parentIndex();
  qint64 firstId = firstCharId(line);
  Json lineAttr = line->attr();
  bool targetWasEmpty = target->isEmpty();
  // Only an empty receiving line takes the joined line's attributes and needs its own noted.
  std::optional<Json> targetAttr;
  if (targetWasEmpty) targetAttr = target->attr();
  checkRestore();
  const int at = target->length();
  // Undoing a plain split, the window gives back the very line that split made the two halves
  // of: its inverse, the same split again, gives both halves back without a note of either.
  const bool resplits = x.undoesSplit && !holdsAttachedLines(line) && windowFitsJoin(target, line, at);
  // Undo splits the line again: both halves come back as they were, the receiving line's by a
  // window around the join, the joined line's whole.
  LineBefore *noted =
      noteForWindow(target->content(), resplits || (comesBackPlain(target->content(), &line->content()) &&
                                                    comesBackPlain(line->content(), nullptr)));
  std::optional<Content> lineBefore;
  if (noted) lineBefore = line->content();
  // Where the children go: an empty receiving line is a paragraph after the join when the
  // joined line is one, as it takes the joined line's attributes.
  bool targetPara = targetWasEmpty ? line->isPara() : target->isPara();
  bool toFront = !line->children().empty() && (targetPara || line->first()->isPara());
  VxeLine *to = toFront ? target : target->parent();
  // Every depth the join may exceed is checked first: a refusal leaves nothing half done.
  for (const VxeLine *c : line->children()) checkDepth(to, lineHeight(c));
  for (const auto *list : {&line->side().cmts, &line->side().widgets})
    if (*list)
      for (const VxeLine *c : **list) checkDepth(target, lineHeight(c));

  moveAttachedLines(line, target);
  Inverses out;
  // An empty receiving line takes the joined line's attributes; undo gives its own back.
  if (targetAttr && *targetAttr != lineAttr)
    out.push_back(CharOp::attrSetFull(op_.sid, target->uid, -1, std::move(*targetAttr)));

  const bool window = windowFitsJoin(target, line, at);
  target->appendLine(line, &line->ids(), !window);
  if (window)
    windowInto(target, at);
  else if (!restoresWindow())
    restoreInto(target);
  target->initLine();
  if (!line->children().empty()) {
    std::vector<qint64> uids = *line->childrenIds();
    nested(CharOp::giveChildren(op_.sid, line->uid, firstId, to->uid, toFront ? OptInt(0) : OptInt(),
                                std::move(uids)));
  }
  oldParent->childrenRemove(line);
  line->isRemoved = true;
  sd_.lineKeep(line);
  sd_.changeMark();
  // As a record of its own, so that undoing the join gives the receiving line its fold back.
  if (qint64 fold = line->attrGetInt(LineAttr::f); fold != -1)
    nested(CharOp::attrSet(op_.sid, target->uid, -1, LineAttr::f, fold));
  event(line, LineEvent::lineDel);
  event(target, LineEvent::lineChanged);
  change_.content.add(target);
  change_.removed.add(line);
  change_.parents.add(oldParent);
  out.push_back(CharOp::sepLine(op_.sid, line->uid, firstId, target->uid, std::move(lineAttr), oldParent->uid,
                                oldIndex));
  if (noted) {
    windowTo(out.back(), *noted, target->content(), at, QString(), cnodeLength(*lineBefore));
    out.back().extMut().restoreNew = std::move(lineBefore);
  }
  return out;
}

// The comment and floating-object lines of a line that is joined into another go with its
// text, as records of their own (the two lines' maps), so that undo hands them back.
bool Applier::holdsAttachedLines(const VxeLine *line) {
  return (line->side().cmts && !line->side().cmts->empty()) ||
         (line->side().widgets && !line->side().widgets->empty());
}

void Applier::moveAttachedLines(VxeLine *joined, VxeLine *target) {
  if (!holdsAttachedLines(joined)) return;
  Json from = joined->jsonGet({.withCharId = true});
  Json to = target->jsonGet({.withCharId = true});
  for (const char *key : {"cmts", "widgets"}) {
    auto moving = from.find(key);
    if (moving == from.end()) continue;
    if (!to.contains(key)) jsonPut(to, key, Json::array());
    for (Json &m : *moving) to[key].push_back(std::move(m));
    from.erase(key);
  }
  // The joined line lets them go first: their uids must be free before the target names them.
  nested(CharOp::lineSet(op_.sid, joined->uid, std::move(from)));
  nested(CharOp::lineSet(op_.sid, target->uid, std::move(to)));
}

Inverses Applier::giveChildren() {
  const CharOpExt &x = op_.ext();
  VxeLine *target = need(x.parentLineId, "new parent");
  if (!x.childrenIds || x.childrenIds->empty()) fail("no children to move");
  std::vector<VxeLine *> moved;
  int staying = target->childrenCount();
  for (qint64 uid : *x.childrenIds) {
    VxeLine *c = needChild(uid, "moved");
    if (c->checkDescendant(target)) fail("line[" + std::to_string(uid) + "] would move under itself");
    if (std::find(moved.begin(), moved.end(), c) != moved.end())
      fail("line[" + std::to_string(uid) + "] repeats in the record");
    if (c->parent() == target) --staying;
    checkDepth(target, lineHeight(c));
    moved.push_back(c);
  }
  checkPos(x.childrenPos, staying, "childrenPos");

  VxeLine *oldParent = moved.front()->parent();
  int oldIndex = moved.front()->parentIndex();
  for (VxeLine *c : moved) {
    change_.parents.add(c->parent());
    change_.moved.add(c);
    c->parent()->childrenRemove(c);
  }
  change_.parents.add(target);
  int at = x.childrenPos && *x.childrenPos != -1 ? std::min(int(*x.childrenPos), target->childrenCount())
                                                 : target->childrenCount();
  for (VxeLine *c : moved) target->childrenAdd(c, at++);
  for (VxeLine *c : moved) {
    c->updateMts();
    event(c, LineEvent::lineChanged);
  }
  Inverses out;
  out.push_back(CharOp::giveChildren(op_.sid, target->uid, firstCharId(target), oldParent->uid, oldIndex,
                                     *x.childrenIds));
  return out;
}

}  // namespace charop_apply
