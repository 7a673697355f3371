// Applying the records that replace a whole line or a whole child list (snapshot restores).
#include "vxdoc/records/char_op_applier.h"

namespace charop_apply {

Inverses Applier::lineSet() {
  VxeLine *line = need(op_.lid, "addressed");
  const std::optional<Json> &node = op_.ext().node;
  if (!node || !node->is_object()) fail("node is not a line map");
  if (node->contains("l")) fail("node holds children");
  Json map = jsonCopy(*node);
  jsonPut(map, "u", line->uid);
  checkReadable(map);
  Json old = line->jsonGet({.withCharId = true});
  try {
    line->snapshotRestore(map);
  } catch (const std::runtime_error &e) {
    fail(e.what());
  }
  change_.content.add(line);
  change_.attrs.add(line);
  event(line, LineEvent::lineChanged);
  Inverses out;
  out.push_back(CharOp::lineSet(op_.sid, line->uid, std::move(old)));
  return out;
}

Inverses Applier::childrenSet() {
  VxeLine *line = need(op_.lid, "addressed");
  const std::optional<Json> &node = op_.ext().node;
  auto list = node && node->is_object() ? node->find("l") : Json::const_iterator();
  if (!node || !node->is_object() || list == node->end() || !list->is_array())
    fail("node holds no child list");
  // The lines below `line` make way for the new ones: their uids may come back.
  std::unordered_set<qint64> leaving;
  for (VxeLine *c : line->children()) c->lineVisit([&](VxeLine *l) { return leaving.insert(l->uid), true; });
  std::unordered_set<qint64> seen;
  int height = 0;
  for (const Json &child : *list) {
    if (!child.is_object() || !child.contains("u") || !child["u"].is_number_integer())
      fail("a child of the node has no uid");
    checkNewUids(child, seen, leaving);
    checkReadable(child);
    height = std::max(height, mapHeight(child));
  }
  checkDepth(line, height);

  Json old = Json::array();
  for (VxeLine *c : line->children()) old.push_back(c->jsonGet({.withCharId = true, .withChildren = true}));
  std::vector<VxeLine *> gone = line->children().toVector();
  for (VxeLine *c : gone)
    c->lineVisit([&](VxeLine *l) { return change_.removed.add(l), event(l, LineEvent::lineDel), true; });
  line->childrenSet({});
  for (VxeLine *c : gone) {
    c->isRemoved = true;
    sd_.lineKeep(c);
  }
  std::vector<VxeLine *> made, tops;
  for (Json &child : (*op_.extMut().node)["l"])
    tops.push_back(lineFromMap(child, child["u"].get<qint64>(), made));
  line->childrenSet(tops);
  for (VxeLine *l : made) {
    l->initLine();
    change_.added.add(l);
    event(l, LineEvent::lineNew);
  }
  sd_.changeMark();
  change_.parents.add(line);
  Inverses out;
  out.push_back(CharOp::childrenSet(op_.sid, line->uid, std::move(old)));
  return out;
}

}  // namespace charop_apply
