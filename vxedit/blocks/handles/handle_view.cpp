#include "vxedit/blocks/handles/handle_view.h"

#include <QPainter>
#include <QPainterPath>

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/items/click_guard.h"

BlockHandleLayer::BlockHandleLayer(BlockHandleCtrl *ctrl, const std::vector<MoveBarType> &types)
    : ctrl_(ctrl) {
  // Each handle sits in a guard, so the editor ignores its press as it does a control's.
  for (MoveBarType t : types) insertChild(preventEditClick(std::make_unique<BlockHandleView>(this, t)));
}

void BlockHandleLayer::orphan() {
  for (const auto &g : children())
    if (auto *h = static_cast<BlockHandleView *>(g->children().front().get())) h->dragAbort();
  ctrl_ = nullptr;
  markNeedsPaint();
}

BlockHandleView *BlockHandleLayer::handle(MoveBarType type) const {
  for (const auto &g : children()) {
    auto *h = static_cast<BlockHandleView *>(g->children().front().get());
    if (h->type() == type) return h;
  }
  return nullptr;
}

void BlockHandleLayer::performLayout() {
  const BoxConstraints loose = BoxConstraints::loose(constraints().biggest());
  for (const auto &g : children()) g->layout(loose);
  setSize(constraints().biggest());
}

bool BlockHandleLayer::place(RenderBox &guard) const {
  if (!ctrl_) return false;
  const auto *h = static_cast<const BlockHandleView *>(guard.children().front().get());
  const std::optional<QPointF> at = ctrl_->handleOrigin(h->type());
  // The guard's offset is where the handle shows, so its boxes' host coordinates are right too.
  if (at) guard.setOffset(*at - localToHost({}));
  return at.has_value();
}

void BlockHandleLayer::paint(QPainter &p, QPointF offset) {
  for (const auto &g : children())
    if (place(*g)) paintChild(p, *g, offset + g->offset());
}

bool BlockHandleLayer::hitTest(HitTestResult &result, QPointF local) {
  for (auto it = children().rbegin(); it != children().rend(); ++it) {
    if (!place(**it)) continue;
    if ((*it)->hitTest(result, local - (*it)->offset())) {
      result.add(this, local);
      return true;
    }
  }
  return false;
}

// ---- one handle

BlockHandleView::PointerHold::PointerHold(VxeController *c) : c_(c) {
  if (c_) c_->docGestures = c_->pointerOn = false;
}

BlockHandleView::PointerHold::~PointerHold() {
  if (c_) c_->docGestures = c_->pointerOn = true;
}

BlockHandleView::BlockHandleView(BlockHandleLayer *layer, MoveBarType type) : layer_(layer), type_(type) {}

BlockHandleView::~BlockHandleView() {
  dragAbort();
}

void BlockHandleView::dragAbort() {
  if (!drag_) return;
  drag_->recorder.restore();
  drag_.reset();
}

void BlockHandleView::dragEnd() {
  std::unique_ptr<Drag> d = std::move(drag_);
  BlockHandleCtrl *ctrl = layer_->ctrl();
  if (!d || !ctrl || !ctrl->line()) return;
  if (d->recorder.record()) ctrl->line()->subDoc->changeMark();
  ctrl->update();
}

void BlockHandleView::handleEvent(const PointerEvent &e) {
  BlockHandleCtrl *ctrl = layer_->ctrl();
  switch (e.kind) {
    case PointerKind::down: {
      if (!ctrl || !ctrl->line() || drag_ || !(e.buttons & Qt::LeftButton)) return;
      VxeLine *line = ctrl->line();
      const auto [h, v] = ctrl->attrs(type_);
      VxeScope *scope = ctrl->scope();
      drag_.reset(new Drag{.down = e.position,
                           .valH = line->attrGetInt(*h),
                           .valV = line->attrGetInt(*v),
                           .recorder = GridAttrRecorder(std::vector<VxeLine *>{line}),
                           .hold = PointerHold(scope ? scope->controller() : nullptr)});
      return;
    }
    case PointerKind::move:
      if (!drag_ || !ctrl || !ctrl->line()) return;
      ctrl->setVal(type_, drag_->valH, drag_->valV, handleStep(e.position.x() - drag_->down.x()),
                   handleStep(e.position.y() - drag_->down.y()));
      ctrl->update();
      return;
    case PointerKind::up:
    case PointerKind::cancel:
      // A cancelled press (a lost grab among them) ends as a release does: what the drag wrote
      // is recorded, and the editor takes taps again.
      dragEnd();
      return;
    default:
      return;
  }
}

void BlockHandleView::paint(QPainter &p, QPointF offset) {
  BlockHandleCtrl *ctrl = layer_->ctrl();
  if (!ctrl) return;
  // A 15 px arrow in the middle: towards the block's inside, down-right from the left-top
  // corner and up-left from the right-bottom one.
  const qreal side = 15;
  const QPointF o = offset + QPointF((kSize.width() - side) / 2, (kSize.height() - side) / 2);
  const bool down = type_ == MoveBarType::leftTop;
  const QPointF tip = o + (down ? QPointF(side - 2, side - 2) : QPointF(2, 2));
  const QPointF tail = o + (down ? QPointF(2, 2) : QPointF(side - 2, side - 2));
  const qreal back = down ? -6 : 6;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ctrl->iconColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(tail, tip);
  QPainterPath head;
  head.moveTo(tip + QPointF(back, 0));
  head.lineTo(tip);
  head.lineTo(tip + QPointF(0, back));
  p.drawPath(head);
  p.restore();
}
