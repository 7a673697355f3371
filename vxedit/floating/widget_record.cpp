#include "vxedit/floating/widget_record.h"

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/lines/doc_ui.h"

FloatingDragRecord::FloatingDragRecord(VxeLineUi *line) : line_(line), start_(line->attr()) {}

bool FloatingDragRecord::commit(OptInt caret, OptInt undoUid) {
  if (!line_->inTree()) return false;
  // Shapes change in place while they are dragged: the record carries them as stored.
  if (line_->widgetSvg && line_->attrGetStr(LineAttr::widgetType) == u"vxv") {
    line_->widgetSvgRead = line_->widgetSvg->toJson();
    line_->attrSetValue(LineAttr::widgetSvg, line_->widgetSvgRead);
  }
  Json now = line_->attr();
  if (now == start_) return false;
  line_->attrReplace(start_);
  line_->opAttrSetFull(std::move(now), caret, undoUid ? undoUid : OptInt(line_->doc()->genUndoUid()));
  line_->subDoc->changeMark();
  return true;
}
