// Floating objects: lines held in their host line's `widgets` list, outside the positions.
// Creating, removing and duplicating one changes the tree directly and leaves a snapshot entry
// on the undo list; a copy is built complete before it is added, so the one entry undoes it.
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/line_attr.h"
#include "vxdoc/sub_doc.h"

namespace {

VxeLine *floatingAdd(VxeLine *host, const Json *map, OptInt caret, OptInt undoUid) {
  VxeLine *w = host->subDoc->lineGen(map);
  w->setTextCounted(false);
  w->attrSetInt(LineAttr::p, 1);
  w->isFloating = true;
  host->widgetAppend(w);
  host->doc()->undoWidgetAdd(host, caret, w, undoUid);
  host->subDoc->changeMark();
  return w;
}

}  // namespace

VxeLine *VxeLine::widgetGen(OptInt caret, OptInt undoUid) { return floatingAdd(this, nullptr, caret, undoUid); }

void VxeLine::widgetRemove(OptInt caret, VxeLine *floating) {
  doc()->undoWidgetRemove(this, caret, floating);
  widgetTake(floating);
}

VxeLine *VxeLine::widgetDuplicate(OptInt caret) {
  VxeLine *host = parent_;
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
  return floatingAdd(host, &map, caret, OptInt());
}
