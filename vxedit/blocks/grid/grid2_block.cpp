#include "vxedit/blocks/grid/grid2_block.h"

#include <QWidget>

#include "cobase/ml.h"
#include "coui/co_colored_box.h"
#include "coui/measure_size.h"
#include "render/render_host.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid2_div.h"
#include "vxedit/blocks/grid/grid2_table.h"
#include "vxedit/blocks/grid/grid_boxes.h"
#include "vxedit/blocks/grid/grid_cell.h"
#include "vxedit/blocks/grid/grid_place.h"
#include "vxedit/blocks/grid/grid_unwrap.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/floating/widget_stack.h"
#include "vxedit/views/error_text.h"

namespace {

VxeLineUi *blockUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

}  // namespace

VxeGrid2::VxeGrid2(VxeLineUi *line, const VxeGroupEnv &env)
    : line_(line),
      env_(env),
      marginBarCtrl_(env.scope, this, [this] { return box_.get(); }),
      paddingBarCtrl_(env.scope, this, [](VxeLine *l) { return grid2CellGet(l); }) {
  build();
}

VxeGrid2::~VxeGrid2() = default;

bool VxeGrid2::canEdit() const {
  return env_.scope && env_.scope->editMode().canEdit;
}

int VxeGrid2::caret() const {
  VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
  return c ? c->selection().extent : 0;
}

ShowDivider VxeGrid2::showFor(bool sepOn) const {
  if (dragging()) return ShowDivider::drag;
  return VxeTunnel::g().isDesignMode() || sepOn ? ShowDivider::show : ShowDivider::no;
}

std::unique_ptr<ExpandResizer> VxeGrid2::handle(bool horizontal, ShowDivider show) const {
  auto h = std::make_unique<ExpandResizer>();
  h->horizontal = horizontal;
  h->hitPadding = horizontal ? QMarginsF(0, 5, 0, 5) : QMarginsF(5, 0, 5, 0);
  h->cursorShape = horizontal ? Qt::SplitVCursor : Qt::SplitHCursor;
  h->disabled = !canEdit();
  h->setShowDivider(show);
  return h;
}

void VxeGrid2::uiRefresh() {
  build();
  markNeedsLayout();
}

RenderBox *VxeGrid2::rootBox() const {
  VxeLineViewState *s = rootKey_.current();
  return s ? s->renderBox() : nullptr;
}

VxeGridTableState *VxeGrid2::rootState() const {
  return dynamic_cast<VxeGridTableState *>(rootKey_.current());
}

void VxeGrid2::setHiPart(const VxeLine *part) {
  if (part == hiPart_) return;
  hiPart_ = part;
  uiRefresh();
}

// ---- nodes

std::unique_ptr<RenderBox> VxeGrid2::nodeWidget(VxeLineUi *node, bool expand, VxeGridTable *table,
                                                std::optional<qreal> minHeight) {
  VxeLineKey *key = node == line_ ? &rootKey_ : node->blockKey.get();
  const QString ty = node->attrGetStr(LineAttr::gridTy);
  std::unique_ptr<RenderBox> view;
  if (ty == u"c") {
    const bool lineTop = dragging() || VxeTunnel::g().isDesignMode() || grid2cellLineTop(node);
    view = std::make_unique<VxeGridCell>(GridCellArgs{.line = node,
                                                      .env = env_,
                                                      .key = key,
                                                      .minHeight = minHeight,
                                                      .selected = table && table->isSelected(node),
                                                      .lineTop = lineTop});
    minHeight.reset();
  } else if (ty == u"h" || ty == u"v") {
    view = std::make_unique<VxeGridDivNode>(this, node, key);
  } else if (ty == u"t") {
    view = std::make_unique<VxeGridTable>(this, node, expand, key);
  } else {
    Cl::g().w(QStringLiteral("grid2"), "unknown grid node[" + ty + "]");
    return std::make_unique<ErrorTextWidget>("Unknown node type[" + ty + "]");
  }
  if (minHeight) view = std::make_unique<GridMinHeight>(std::move(view), *minHeight);
  if ((table && node == table->hiLine()) || (node == hiPart_ && node != line_))
    view = std::make_unique<CoColoredBox>(QColor::fromRgba(VxeGridTable::kHighlight), QMarginsF(1, 1, 1, 1),
                                          std::move(view));
  return view;
}

int VxeGrid2::blockWidth() const {
  qint64 w = line_->attrGetInt(LineAttr::cellW);
  if (w < 0) w = 300;
  if (line_->attrGetStr(LineAttr::gridTy) == u"t" && !line_->children().empty()) {
    qint64 sum = 0;
    for (const VxeLine *c : line_->children().front()->children()) {
      const qint64 cw = c->attrGetInt(LineAttr::cellW);
      if (c->attrGetBool(LineAttr::colShow))
        sum += cw < 1 ? 20 : cw;
      else if (cw > 0)
        w -= cw;
    }
    w = std::max(w, sum);
  }
  return int(w);
}

std::unique_ptr<ExpandResizer> VxeGrid2::sizeHandle(bool right) {
  auto h = handle(!right, showFor(false));
  h->onDragStart = [this, right](const GestureDetails &d) {
    dragBegin(grid2SizeDrag(this, right, d.position));
  };
  h->onSecondaryClick = [this, right](QPointF at) { clickDivide(line_, !right, at); };
  return h;
}

std::unique_ptr<RenderBox> VxeGrid2::frame() {
  const int w = blockWidth();
  const bool fill = line_->attrGetBool(LineAttr::fillH);
  VxeLineUi *desc = line_->desc() ? blockUi(line_->desc()) : nullptr;
  const bool titled = !line_->isEmpty(), described = desc && desc->length() > 0;

  auto inner = gridFlex(RenderFlex::Axis::vertical, RenderFlex::MainSize::max);
  std::unique_ptr<RenderBox> root = nodeWidget(line_, false, nullptr);
  inner->addChild(fill ? std::move(root) : gridFixedWidth(std::move(root), qreal(w)), 1);
  inner->addChild(sizeHandle(false));
  auto row =
      gridFlex(RenderFlex::Axis::horizontal, fill ? RenderFlex::MainSize::max : RenderFlex::MainSize::min);
  // Empty title and caption stay reachable in 3 px slots of their own.
  if (!titled && env_.paragraph) row->addChild(gridFixedWidth(env_.paragraph(line_, env_, {}), 3));
  row->addChild(blockWrapBox(std::move(inner), *line_, env_.scope), fill ? 1 : 0);
  if (desc && !described && env_.paragraph) row->addChild(gridFixedWidth(env_.paragraph(desc, env_, {}), 3));
  row->addChild(sizeHandle(true));

  std::unique_ptr<RenderBox> block = std::move(row);
  if (titled || described) {
    auto col = gridFlex(RenderFlex::Axis::vertical, RenderFlex::MainSize::min);
    auto sized = [&](std::unique_ptr<RenderBox> b) {
      return fill ? std::move(b) : gridFixedWidth(std::move(b), w);
    };
    if (titled && env_.paragraph) col->addChild(sized(env_.paragraph(line_, env_, {})));
    col->addChild(std::move(block));
    if (described && env_.paragraph)
      col->addChild(
          sized(env_.paragraph(desc, env_, {.style = VxeTextStyle{.fontSize = 13, .italic = true}})));
    block = std::move(col);
  }
  if (line_->attrGetBool(LineAttr::screenH)) {
    // Exactly the editor's text view high; 1 px while that view has no size yet.
    VxeDocView *view = env_.scope ? env_.scope->textKey.current() : nullptr;
    const QWidget *w = view ? view->viewContext() : nullptr;
    const qreal h = std::max(1, w ? w->height() : 0);
    block =
        std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(std::nullopt, h), std::move(block));
  } else {
    block = std::make_unique<GridMinHeight>(std::move(block), qreal(line_->attrGetInt(LineAttr::cellH)));
  }
  box_ = block.get();
  VxeController *controller = env_.scope ? env_.scope->controller() : nullptr;
  block = vxeFloatingStack(line_, std::move(block), this, controller);

  GridPlaceArgs place{.scope = env_.scope,
                      .line = line_,
                      .desc = [line = line_] { return line->desc(); },
                      .onScrolls = [this](bool on) { hScrollOn_ = on; },
                      .scrollPos = &hScroll_};
  return std::make_unique<MeasurePos>([line = line_](QPointF p) { line->cellY = p.y(); },
                                      gridPlacement(std::move(block), place));
}

void VxeGrid2::build() {
  try {
    // A new measured size builds again when the build reads the editor's size ("screenH"); an
    // unchanged one, as every new wrapper reports first, does not.
    setChild(std::make_unique<MeasureSize>(
        [this, alive = link_.alive()](QSizeF size) {
          if (!*alive || size == viewSize_) return;
          viewSize_ = size;
          if (line_->attrGetBool(LineAttr::screenH)) uiRefresh();
        },
        frame()));
  } catch (const std::exception &e) {
    // The block's lines stay in the history; the rest of the document builds.
    logger_.ex(QStringLiteral("broken grid2"), e);
    setChild(gridBrokenMessage(env_.scope, line_));
  }
}

// ---- division by click

void VxeGrid2::clickDivide(VxeLineUi *start, bool horizontal, QPointF global) {
  std::shared_ptr<bool> alive = link_.alive();  // the edits may rebuild the block's group, and this with it
  auto tableOf = [this](VxeLine *t) {
    VxeLineKey *key = t == line_ ? &rootKey_ : blockUi(t)->blockKey.get();
    return dynamic_cast<VxeGridTable *>(key->current());
  };
  auto before = [&](VxeLine *first) {
    const RenderBox *b = blockUi(first)->cellBox();
    if (!b || b->needsLayout()) return true;
    const QPointF end = b->localToHost({b->size().width(), b->size().height()});
    return horizontal ? global.x() < end.x() : global.y() < end.y();
  };
  const int at = caret();
  for (VxeLine *l = start; l;) {
    const QString ty = l->attrGetStr(LineAttr::gridTy);
    const bool along = horizontal ? ty == u"h" : ty == u"v";
    const bool across = horizontal ? ty == u"v" : ty == u"h";
    if (ty == u"c") {
      if (horizontal)
        grid2CellDivH(l, at);
      else
        grid2CellDivV(l, at);
      break;
    }
    if ((along || across) && l->children().size() >= 2) {
      l = along || !before(l->children().front()) ? l->children().back() : l->children().front();
      continue;
    }
    if (ty == u"t" && !l->children().empty() && !l->children().front()->children().empty()) {
      if (VxeGridTable *t = tableOf(l)) {
        if (horizontal)
          t->rowAdd(l->children().back());
        else
          t->colAdd(l->children().front()->children().back());
      }
    }
    break;
  }
  if (*alive) uiRefresh();
}

std::unique_ptr<RenderBox> vxeGrid2(VxeLineUi *line, const VxeGroupEnv &env) {
  return std::make_unique<VxeGrid2>(line, env);
}
