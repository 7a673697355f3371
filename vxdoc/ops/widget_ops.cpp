// Floating objects: lines held in their host line's `widgets` list, outside the positions.
// Creating, removing and duplicating one is an addLine or delLine record of the floating kind,
// applied without an undo entry of its own, so that peers and the replay twin see it; the
// widgetAdd or widgetRemove entry it leaves is undone through the same records. A copy is built
// complete before it is added, so the one record carries all of it.
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"

namespace {

VxeLine *floatingAdd(VxeLine *host, Json map, OptInt caret, OptInt undoUid) {
  if (!map.contains("u")) map["u"] = host->subDoc->genUid();
  if (!map.contains("c")) map["c"] = Json::array();
  Json &a = map["a"];
  if (!a.is_object()) a = Json::object();
  a[std::string(LineAttr::p.key)] = 1;
  CharOp op =
      CharOp::addLine(host->subDoc->id, OptInt(), -1, host->uid, -1, true, std::move(map), LineType::widget);
  VxeLine *w = host->doc()->charOpDo(OpFrom::local(), op, caret, 0).addedLine;
  host->doc()->undoWidgetAdd(host, caret, w, undoUid);
  return w;
}

}  // namespace

VxeLine *VxeLine::widgetGen(OptInt caret, OptInt undoUid, Json attrs) {
  Json map = Json::object();
  if (!attrs.empty()) map["a"] = std::move(attrs);
  return floatingAdd(this, std::move(map), caret, undoUid);
}

void VxeLine::widgetRemove(OptInt caret, VxeLine *floating) {
  doc()->undoWidgetRemove(this, caret, floating);
  CharOp op = CharOp::delLine(subDoc->id, floating->uid, true, LineType::widget);
  doc()->charOpDo(OpFrom::local(), op, caret, 0);
}

VxeLine *VxeLine::widgetDuplicate(OptInt caret) {
  Json map = jsonGet();
  map["u"] = subDoc->genUid();
  Json &a = map["a"];
  if (!a.is_object()) a = Json::object();
  for (const LineAttr *k : {&LineAttr::ptX, &LineAttr::ptY}) {
    qint64 v = attrGetInt(*k) + 15;
    if (v == 0)
      a.erase(std::string(k->key));
    else
      a[std::string(k->key)] = v;
  }
  return floatingAdd(parent_, std::move(map), caret, OptInt());
}
