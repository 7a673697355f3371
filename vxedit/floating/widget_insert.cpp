#include "vxedit/floating/widget_insert.h"

#include "vxdoc/blocks/block_cells.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/lines/doc_ui.h"

VxeLine *vxeFloatingBlockOf(VxeLine *line) {
  VxeLine *block = line ? blockGetRoot(line) : nullptr;
  if (!block || !(blockIs(block, BlockType::paper) || blockIs(block, BlockType::grid))) return nullptr;
  return block;
}

VxeLine *widgetInsertImg(VxeLineUi *block, int caret, const QString &fileId, int origW, int origH,
                         double scale) {
  const qint64 undo = block->doc()->genUndoUid();
  VxeLine *widget = block->widgetAdd(caret, undo);
  Json attrs = widget->attr();
  attrs[std::string(LineAttr::widgetType.key)] = "img";
  attrs["imgClip"] = true;
  attrs["fit"] = "contain";
  attrs["imgId"] = fileId.toStdString();
  attrs["origW"] = origW;
  attrs["origH"] = origH;
  attrs["cellW"] = int(origW * scale);
  attrs["cellH"] = int(origH * scale);
  widget->opAttrSetFull(std::move(attrs), caret, undo);
  block->subDoc->changeMark();
  return widget;
}
