#include "vxedit/blocks/grid/grid2_div.h"

#include "vxdoc/blocks/grid2_width.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/blocks/grid/grid2_drags.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/views/error_text.h"

namespace {

VxeLineUi *divUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

/// Fixed along the node's axis: a height in a stacked node, a width side by side.
std::unique_ptr<RenderBox> fixedAlong(std::unique_ptr<RenderBox> child, qreal size, bool stacked,
                                      bool atLeast) {
  if (stacked && atLeast) return std::make_unique<GridMinHeight>(std::move(child), size);
  const BoxConstraints c =
      stacked ? BoxConstraints::tightFor(std::nullopt, size) : BoxConstraints::tightFor(size, std::nullopt);
  return std::make_unique<RenderConstrainedBox>(c, std::move(child));
}

}  // namespace

VxeGridDivNode::VxeGridDivNode(VxeGrid2 *block, VxeLineUi *line, VxeLineKey *key)
    : block_(block), line_(line), key_(key) {
  key_->attach(this);
  build();
}

VxeGridDivNode::~VxeGridDivNode() {
  key_->detach(this);
}

void VxeGridDivNode::uiRefresh() {
  build();
  markNeedsLayout();
}

bool VxeGridDivNode::stacked() const {
  return line_->attrGetStr(LineAttr::gridTy) == u"h";
}

void VxeGridDivNode::build() {
  try {
    const auto &parts = line_->children();
    if (parts.size() < 2) throw std::runtime_error("a division node without two parts");
    const bool h = stacked();
    VxeLineUi *first = divUi(parts[0]), *second = divUi(parts[1]);
    const int s1 = grid2DivSize(first), s2 = grid2DivSize(second);
    std::unique_ptr<RenderBox> one = block_->nodeWidget(first, true, nullptr);
    std::unique_ptr<RenderBox> two = block_->nodeWidget(second, true, nullptr);
    const bool sepOn = line_->attrGetBool(h ? LineAttr::gridSepH : LineAttr::gridSepV);
    auto divider = block_->handle(h, block_->showFor(sepOn));
    VxeGrid2 *block = block_;
    VxeLineUi *div = line_;
    divider->onDragStart = [block, div](const GestureDetails &d) {
      block->dragBegin(grid2DividerDrag(block, div, d.position));
    };
    divider->onSecondaryClick = [block, first, h](QPointF at) { block->clickDivide(first, h, at); };
    auto box =
        gridFlex(h ? RenderFlex::Axis::vertical : RenderFlex::Axis::horizontal, RenderFlex::MainSize::max);
    if (s1 < 0 && s2 < 0) {
      box->addChild(std::move(one), std::max(kGrid2MinWidth, -s1));
      box->addChild(std::move(divider));
      box->addChild(std::move(two), std::max(kGrid2MinWidth, -s2));
    } else if (s1 < 0 && s2 > 0) {
      box->addChild(std::move(one), 1);
      box->addChild(std::move(divider));
      box->addChild(fixedAlong(std::move(two), qreal(s2), h, false));
    } else {
      if (s1 > 0 && s2 > 0) logger_.w(QStringLiteral("both size is positive"));
      box->addChild(fixedAlong(std::move(one), qreal(std::max(0, s1)), h, true));
      box->addChild(std::move(divider));
      box->addChild(std::move(two), 1);
    }
    setChild(std::move(box));
  } catch (const std::exception &e) {
    logger_.ex(QStringLiteral("broken division node"), e);
    setChild(std::make_unique<ErrorTextWidget>(QStringLiteral("BROKEN DIVISION NODE")));
  }
}
