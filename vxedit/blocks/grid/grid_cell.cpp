#include "vxedit/blocks/grid/grid_cell.h"

#include <cassert>

#include "coui/co_colored_box.h"
#include "coui/co_padding.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/views/error_text.h"

void gridCellLangInit(VxeLineUi *cell) {
  langInit(*cell);
}

VxeGridCell::VxeGridCell(GridCellArgs a) : a_(std::move(a)) {
  assert(a_.line);
  if (!a_.key) a_.key = a_.line->blockKey.get();
  a_.key->attach(this);
  build();
}

VxeGridCell::~VxeGridCell() {
  a_.key->detach(this);
}

void VxeGridCell::uiRefresh() {
  build();
  markNeedsLayout();
}

std::unique_ptr<RenderBox> VxeGridCell::content() const {
  VxeLineUi *cell = a_.line;
  if (cell->attrGetStr(LineAttr::blk).isEmpty())
    return std::make_unique<VxeGroup>(a_.env, VxeGroupArgs{.line = cell});
  // The block line is its own root cell: its paragraph is the block's title, shown by the
  // block, so the cell shows only its children.
  auto col = gridFlex(RenderFlex::Axis::vertical);
  for (VxeLine *l : cell->children())
    col->addChild(std::make_unique<VxeGroup>(a_.env, VxeGroupArgs{.line = static_cast<VxeLineUi *>(l)}));
  return col;
}

void VxeGridCell::build() {
  VxeLineUi *cell = a_.line;
  try {
    gridCellLangInit(cell);
    const qreal t = qreal(cell->attrGetInt(LineAttr::cellPadT)),
                b = qreal(cell->attrGetInt(LineAttr::cellPadB));
    padV_ = t + b + 6;
    auto inner = std::make_unique<CoPadding>(EdgeInsets::ltrb(qreal(cell->attrGetInt(LineAttr::cellPadL)), t,
                                                              qreal(cell->attrGetInt(LineAttr::cellPadR)), b),
                                             std::nullopt, content());
    // The left 5 px stay with the column separator beneath.
    auto box = std::make_unique<CoPadding>(EdgeInsets::ltrb(5, 3, 5, 3), EdgeInsets::ltrb(5, 0, 0, 0),
                                           std::move(inner));
    std::unique_ptr<RenderBox> view = std::make_unique<GridValign>(
        std::move(box), cell->attrGetStr(LineAttr::va), a_.minHeight.value_or(0));
    std::optional<QColor> fill = a_.selected ? QColor::fromRgba(kSelected) : cellColor(*cell);
    if (fill)  // inset so the grid's lines stay visible
      view = std::make_unique<CoColoredBox>(*fill, QMarginsF(1, a_.lineTop ? 1 : 0, 0, 0), std::move(view));
    setChild(std::move(view));
  } catch (const std::exception &e) {
    logger_.ex(QStringLiteral("broken gridCell"), e);
    setChild(std::make_unique<ErrorTextWidget>(QStringLiteral("BROKEN GRID-CELL")));
  }
}
