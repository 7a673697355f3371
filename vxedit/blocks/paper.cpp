#include "vxedit/blocks/paper.h"

#include <cmath>
#include <functional>

#include "coui/measure_size.h"
#include "coui/my_container.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/block_place.h"
#include "vxedit/blocks/block_scroll.h"
#include "vxedit/blocks/handles/block_handles.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/widget_stack.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/text_hit.h"

namespace {

const LineAttr &sizeAttr() {
  return LineAttr::paperSize;
}

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

QString typeOf(const VxeLine *l) {
  return l->attrGetStr(LineAttr::paperTy);
}

std::unique_ptr<RenderFlex> flex(RenderFlex::Axis axis) {
  return std::make_unique<RenderFlex>(axis, RenderFlex::Cross::stretch, RenderFlex::MainSize::max);
}

/// Fixed along the axis of a node: width for a row, height for a column.
std::unique_ptr<RenderBox> fixed(std::unique_ptr<RenderBox> child, qreal size, bool vertical) {
  const BoxConstraints c =
      vertical ? BoxConstraints::tightFor(std::nullopt, size) : BoxConstraints::tightFor(size, std::nullopt);
  return std::make_unique<RenderConstrainedBox>(c, std::move(child));
}

/// Lays its child out exactly as high as the larger of `minHeight` and the child's own height,
/// so the parts stretch over the whole paper; or exactly `height` when given.
class PaperSize : public RenderProxyBox {
 public:
  PaperSize(std::unique_ptr<RenderBox> child, std::optional<qreal> width, qreal minHeight,
            std::optional<qreal> height)
      : RenderProxyBox(std::move(child)), width_(width), minHeight_(minHeight), height_(height) {}

 protected:
  void performLayout() override {
    const BoxConstraints &c = constraints();
    const qreal w = c.constrainWidth(width_.value_or(c.maxWidth));
    RenderBox *ch = child();
    const qreal h = c.constrainHeight(height_ ? *height_ : std::max(minHeight_, ch->maxIntrinsicHeight(w)));
    ch->layout(BoxConstraints::tightFor(w, h));
    setSize(ch->size());
  }

 private:
  std::optional<qreal> width_;
  qreal minHeight_;
  std::optional<qreal> height_;
};

/// A paper cell's view, on the cell line's block key: floating objects pinned to the cell find
/// its place through it.
class PaperCellView : public RenderProxyBox, public VxePaperCellState {
 public:
  PaperCellView(VxeLineUi *cell, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), cell_(cell) {
    cell_->blockKey->attach(this);
  }
  ~PaperCellView() override { cell_->blockKey->detach(this); }
  RenderBox *renderBox() const override { return const_cast<PaperCellView *>(this); }
  void uiRefresh() override {
    if (auto *paper = dynamic_cast<VxePaper *>(ui(paperGetRoot(cell_))->blockKey->current()))
      paper->uiRefresh();
  }

 private:
  VxeLineUi *cell_;
};

/// The height of the editor's text view; none before it has one.
std::optional<qreal> textViewHeight(const VxeScope *scope) {
  const auto *view = dynamic_cast<const VxeEditableText *>(scope ? scope->textKey.current() : nullptr);
  if (!view || view->host()->height() <= 0) return std::nullopt;
  return qreal(view->host()->height());
}

}  // namespace

VxePaper::VxePaper(VxeLineUi *line, const VxeGroupEnv &env) : line_(line), env_(env) {
  build();
}

VxePaper::~VxePaper() = default;

void VxePaper::paddingToggle() {
  if (!paddingBarCtrl_)
    paddingBarCtrl_ = std::make_unique<PaddingBarCtrl>(
        env_.scope, this, [](VxeLine *l) { return paperCellGet(l); },
        [this](VxeLine *cell) {
          const auto it = partBoxes_.find(cell);
          return it == partBoxes_.end() ? nullptr : it->second;
        });
  paddingBarCtrl_->toggle();
}

void VxePaper::uiRefresh() {
  build();
  markNeedsLayout();
}

void VxePaper::setHoverCell(qint64 cellUid) {
  if (cellUid == hoverCell_) return;
  hoverCell_ = cellUid;
  uiRefresh();
}

int VxePaper::caret() const {
  VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
  return c ? c->selection().extent : 0;
}

ShowDivider VxePaper::showFor(const VxeLineUi *owner) const {
  if (dragging() || owner->dividerHover) return ShowDivider::drag;
  return VxeTunnel::g().isDesignMode() ? ShowDivider::show : ShowDivider::no;
}

void VxePaper::hoverSet(VxeLineUi *owner, bool on) {
  owner->dividerHover = on;
  for (const Handle &h : handles_)
    if (h.box) h.box->setShowDivider(showFor(h.owner));
}

void VxePaper::build() {
  partBoxes_.clear();
  handles_.clear();
  remain_ = nullptr;
  try {
    setChild(buildFrame());
  } catch (const std::exception &e) {
    // The paper's lines stay in the history; the rest of the document builds.
    logger_.ex(QStringLiteral("broken paper"), e);
    partBoxes_.clear();
    handles_.clear();
    remain_ = nullptr;
    setChild(std::make_unique<ErrorTextWidget>(
        QStringLiteral("BROKEN PAPER - you can recover it from the history page")));
  }
}

std::unique_ptr<ExpandResizer> VxePaper::handle(bool horizontal, VxeLineUi *hoverLine) {
  auto h = std::make_unique<ExpandResizer>();
  h->horizontal = horizontal;
  h->hitPadding = horizontal ? QMarginsF(0, 5, 0, 5) : QMarginsF(5, 0, 5, 0);
  h->cursorShape = horizontal ? Qt::SplitVCursor : Qt::SplitHCursor;
  h->disabled = !(env_.scope && env_.scope->editMode().canEdit);
  h->setShowDivider(showFor(hoverLine));
  h->onEnter = [this, hoverLine](const PointerEvent &) { hoverSet(hoverLine, true); };
  h->onExit = [this, hoverLine](const PointerEvent &) { hoverSet(hoverLine, false); };
  handles_.push_back({hoverLine, h.get()});
  return h;
}

std::unique_ptr<RenderBox> VxePaper::buildFrame() {
  if (line_->children().empty()) throw std::runtime_error("a paper block without parts");
  VxeLineUi *root = ui(line_->children().front());
  VxeLineUi *desc = line_->children().size() == 2 ? ui(line_->children()[1]) : nullptr;
  const bool descBelow = desc && !desc->isEmpty();
  qreal width = qreal(line_->attrGetInt(LineAttr::cellW)) + 2;
  const qreal minHeight = qreal(line_->attrGetInt(LineAttr::cellH));
  const VxeParaOpts centred{.align = Qt::AlignHCenter};
  const VxeParaOpts descOpts{.style = VxeTextStyle{.fontSize = 13, .italic = true},
                             .align = Qt::AlignHCenter};

  auto column = flex(RenderFlex::Axis::vertical);
  const bool titled = !line_->isEmpty();
  if (titled && env_.paragraph) column->addChild(env_.paragraph(line_, env_, centred));
  std::unique_ptr<RenderBox> box = blockWrapBox(partView(root), *line_, env_.scope);
  blockBox_ = box.get();
  VxeController *controller = env_.scope ? env_.scope->controller() : nullptr;
  column->addChild(vxeFloatingStack(line_, std::move(box), this, controller), 1);
  auto bottom = handle(true, line_);
  bottom->onDragStart = [this](const GestureDetails &d) { edgeDragStart(true, d.position); };
  bottom->onSecondaryClick = [this, root](QPointF at) { clickDivide(root, true, at); };
  column->addChild(std::move(bottom));
  if (descBelow && env_.paragraph) column->addChild(env_.paragraph(desc, env_, descOpts));

  auto row = flex(RenderFlex::Axis::horizontal);
  if (!titled && env_.paragraph) {
    // The empty title stays reachable at the left in a slot of its own.
    row->addChild(fixed(env_.paragraph(line_, env_, centred), 3, false));
    width += 3;
  }
  row->addChild(std::move(column), 1);
  auto right = handle(false, line_);
  right->onDragStart = [this](const GestureDetails &d) { edgeDragStart(false, d.position); };
  right->onSecondaryClick = [this, root](QPointF at) { clickDivide(root, false, at); };
  row->addChild(std::move(right));
  if (desc && !descBelow && env_.paragraph) row->addChild(env_.paragraph(desc, env_, descOpts));

  const bool fill = line_->attrGetBool(LineAttr::fillH);
  // "screenH": as high as the editor's view, or at least 1 before the view has a size.
  const bool screen = line_->attrGetBool(LineAttr::screenH);
  const std::optional<qreal> screenHeight = screen ? textViewHeight(env_.scope) : std::nullopt;
  auto paper = std::make_unique<PaperSize>(std::move(row), fill ? std::nullopt : std::optional<qreal>(width),
                                           screen ? 1 : minHeight, screenHeight);
  std::unique_ptr<RenderBox> placed;
  if (fill) {
    auto place = flex(RenderFlex::Axis::horizontal);
    place->addChild(std::move(paper), 1);
    placed = std::move(place);
  } else if (viewSize_.width() > 0 && viewSize_.width() < width) {
    placed = std::make_unique<BlockHScroll>(std::move(paper), VxeTunnel::g().isDark(), &hScroll_);
  } else {
    auto remain = std::make_unique<BlockTapArea>([this](const BlockTapArea &, QPointF at, bool secondary) {
      if (!secondary) remainTap(at);
    });
    remain_ = remain.get();
    placed = std::make_unique<BlockPlace>(std::move(paper), BlockPlace::Side{},
                                          BlockPlace::Side{.area = std::move(remain)});
  }
  // The place decides between scrolling and the tap area: a new size builds again.
  return std::make_unique<MeasureSize>(
      [this, alive = link_.alive()](QSizeF s) {
        if (!*alive || s == viewSize_) return;
        viewSize_ = s;
        uiRefresh();
      },
      std::move(placed));
}

void VxePaper::remainTap(QPointF global) {
  VxeController *c = env_.scope ? env_.scope->controller() : nullptr;
  if (!c || !host()) return;
  if (!remain_) return;
  const QPointF probe(remain_->localToHost({}).x() - 10, global.y());
  if (const std::optional<TextPosition> at = vxeTextPositionAt(*host(), probe))
    c->updateSelection(TextSelection::collapsed(at->offset, at->affinity));
}

std::unique_ptr<RenderBox> VxePaper::partView(VxeLineUi *part) {
  const QString ty = typeOf(part);
  std::unique_ptr<RenderBox> view;
  if (ty == u"c")
    view = cellView(part);
  else if (ty == u"h" || ty == u"v")
    view = nodeView(part);
  else
    throw std::runtime_error(("invalid paper cell type[" + ty + "]").toStdString());
  partBoxes_[part] = view.get();
  return view;
}

std::unique_ptr<RenderBox> VxePaper::cellView(VxeLineUi *cell) {
  CoContainer inner;
  inner.padding = EdgeInsets::ltrb(
      qreal(cell->attrGetInt(LineAttr::cellPadL)), qreal(cell->attrGetInt(LineAttr::cellPadT)),
      qreal(cell->attrGetInt(LineAttr::cellPadR)), qreal(cell->attrGetInt(LineAttr::cellPadB)));
  inner.child = std::make_unique<VxeGroup>(env_, VxeGroupArgs{.line = cell});
  CoContainer outer;
  outer.padding = EdgeInsets::ltrb(5, 3, 5, 3);
  outer.color = cell->uid == hoverCell_ ? QColor::fromRgba(kHoverCell) : cellColor(*cell);
  outer.child = std::move(inner).build();
  return std::make_unique<PaperCellView>(cell, std::move(outer).build());
}

std::unique_ptr<RenderBox> VxePaper::nodeView(VxeLineUi *node) {
  const auto &parts = node->children();
  if (parts.size() < 2) throw std::runtime_error("a paper node without two parts");
  const bool vertical = typeOf(node) == u"h";  // parts stacked: sizes are heights
  VxeLineUi *first = ui(parts[0]), *second = ui(parts[1]);
  const qint64 a = first->attrGetInt(sizeAttr()), b = second->attrGetInt(sizeAttr());
  auto box = flex(vertical ? RenderFlex::Axis::vertical : RenderFlex::Axis::horizontal);
  auto weight = [](const VxeLine *p) {
    const qint64 f = p->attrGetInt(LineAttr::paperFlex);
    return int(f > 0 ? f : kFlexDefault);
  };
  std::unique_ptr<RenderBox> one = partView(first), two = partView(second);
  auto divider = handle(vertical, node);
  divider->onDragStart = [this, node](const GestureDetails &d) { dividerDragStart(node, d.position); };
  divider->onSecondaryClick = [this, first, vertical](QPointF at) { clickDivide(first, vertical, at); };
  if (a == 0 && b == 0) {
    box->addChild(std::move(one), weight(first));
    box->addChild(std::move(divider));
    box->addChild(std::move(two), weight(second));
  } else if (a == 0 && b > 0) {
    box->addChild(std::move(one), 1);
    box->addChild(std::move(divider));
    box->addChild(fixed(std::move(two), qreal(b), vertical));
  } else {
    box->addChild(fixed(std::move(one), qreal(std::max<qint64>(0, a)), vertical));
    box->addChild(std::move(divider));
    box->addChild(std::move(two), 1);
  }
  return box;
}

qreal VxePaper::partExtent(const VxeLine *part, bool vertical) const {
  const auto it = partBoxes_.find(part);
  if (it == partBoxes_.end() || it->second->needsLayout()) return -1;
  return vertical ? it->second->size().height() : it->second->size().width();
}

// ---- drags: raw writes while the pointer moves, records at the end

namespace {

/// One drag of an edge or a divider: `move` writes the sizes for the pointer at a point, and the
/// end records the net change of `lines` under one undo id (one undo returns to the start, and
/// joint editors receive the final sizes).
class PaperDrag : public GridDrag {
 public:
  PaperDrag(VxePaper *paper, const std::vector<VxeLine *> &lines, std::function<void(QPointF)> move)
      : paper_(paper), line_(paper->line()), recorder_(lines), move_(std::move(move)) {}
  void update(QPointF global) override {
    move_(global);
    paper_->uiRefresh();
  }
  void end() override {
    if (recorder_.record()) line_->subDoc->changeMark();
  }

 private:
  VxePaper *paper_;
  VxeLine *line_;
  GridAttrRecorder recorder_;
  std::function<void(QPointF)> move_;
};

}  // namespace

void VxePaper::edgeDragStart(bool bottom, QPointF global) {
  const LineAttr &attr = bottom ? LineAttr::cellH : LineAttr::cellW;
  const int start = int(line_->attrGetInt(attr));
  dragBegin(std::make_unique<PaperDrag>(this, std::vector<VxeLine *>{line_}, [=, this](QPointF at) {
    const qreal moved = bottom ? at.y() - global.y() : at.x() - global.x();
    line_->attrSetInt(attr, std::max(kMinSize, start + int(moved)));
  }));
}

void VxePaper::dividerDragStart(VxeLineUi *node, QPointF global) {
  VxeLine *first = node->children().front(), *second = node->children().back();
  const bool vertical = typeOf(node) == u"h";
  const qint64 a = first->attrGetInt(sizeAttr()), b = second->attrGetInt(sizeAttr());
  // Flexible parts: the weights become the parts' pixel sizes, out of the room both have now.
  const int start =
      a != 0 || b != 0 ? int(a >= 1 ? a : b) : int(std::max<qreal>(0, partExtent(first, vertical)));
  const int total =
      int(std::max<qreal>(0, partExtent(first, vertical)) + std::max<qreal>(0, partExtent(second, vertical)));
  dragBegin(std::make_unique<PaperDrag>(this, std::vector<VxeLine *>{first, second}, [=](QPointF at) {
    const qreal d = vertical ? at.y() - global.y() : at.x() - global.x();
    if (a != 0 || b != 0) {
      // The fixed part is the second one when only it is fixed: it shrinks as the divider nears
      // it.
      const int f = std::max(kMinSize, int(a > 0 ? start + d : start - d));
      (a == 0 && b > 0 ? second : first)->attrSetInt(sizeAttr(), f);
      return;
    }
    // Both weights stay at least the minimum, so neither reaches 0 or below however far the
    // divider goes.
    int f = std::max(kMinSize, start + int(d));
    if (total >= 2 * kMinSize) f = std::min(f, total - kMinSize);
    first->attrSetInt(LineAttr::paperFlex, f);
    second->attrSetInt(LineAttr::paperFlex, std::max(kMinSize, total - f));
  }));
}

// ---- division by click

void VxePaper::clickDivide(VxeLineUi *start, bool alongBottom, QPointF global) {
  VxeLine *l = start;
  while (l) {
    const QString ty = typeOf(l);
    if (ty == u"c") {
      const qreal extent = partExtent(l, alongBottom);
      if (extent < 0) return;
      if (alongBottom)
        paperDivH(l, caret(), int(extent) / 2);
      else
        paperDivV(l, caret(), int(extent) / 2);
      uiRefresh();
      return;
    }
    if ((ty != u"h" && ty != u"v") || l->children().size() < 2) return;
    VxeLine *first = l->children().front(), *second = l->children().back();
    const bool across = alongBottom ? ty == u"v" : ty == u"h";
    if (!across) {
      l = second;  // the edge runs along the second part
      continue;
    }
    const auto it = partBoxes_.find(first);
    if (it == partBoxes_.end() || it->second->needsLayout()) return;
    const QPointF end = it->second->localToHost({it->second->size().width(), it->second->size().height()});
    const bool inFirst = alongBottom ? global.x() < end.x() : global.y() < end.y();
    l = inFirst ? first : second;
  }
}

std::unique_ptr<RenderBox> vxePaper(VxeLineUi *line, const VxeGroupEnv &env) {
  return std::make_unique<VxePaper>(line, env);
}
