// Applying the attribute records.
#include "vxdoc/records/char_op_applier.h"

namespace charop_apply {

Inverses Applier::attrSet() {
  const CharOpExt &x = op_.ext();
  VxeLine *line = need(op_.lid, "addressed");
  if (!x.attrSet) fail("no attribute key");
  const LineAttr &a = LineAttr::fromStr(*x.attrSet);
  Json dflt = a.defaultValue ? *a.defaultValue : Json();
  Json val = x.attrVal ? *x.attrVal : dflt;
  checkAttr(a.key, val);
  std::string key(a.key);
  const Json *it = line->attrFind(key);
  Json cur = it ? *it : dflt;
  if (cur == val) return {};
  line->attrSetValue(a, val);
  change_.attrs.add(line);
  Inverses out;
  out.push_back(CharOp::attrSet(op_.sid, op_.lid, -1, a, std::move(cur)));
  return out;
}

Inverses Applier::attrSetFull() {
  VxeLine *line = need(op_.lid, "addressed");
  const std::optional<Json> &node = op_.ext().node;
  if (!node || !node->is_object()) fail("node is not an attribute map");
  checkAttrMap(*node);
  Json old = line->attr();
  line->attrReplace(*node);
  change_.attrs.add(line);
  event(line, LineEvent::lineChanged);
  Inverses out;
  out.push_back(CharOp::attrSetFull(op_.sid, op_.lid, -1, std::move(old)));
  return out;
}

}  // namespace charop_apply
