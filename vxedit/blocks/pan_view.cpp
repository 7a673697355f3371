#include "vxedit/blocks/pan_view.h"

#include <QPainter>

#include "render/press_stamp.h"

VxePanView::VxePanView(std::unique_ptr<RenderBox> child) : RenderProxyBox(std::move(child)) {
  setHitBehavior(HitBehavior::opaque);
  // Its own layer is the size of the window, so nothing of the child is drawn outside it.
  setRepaintBoundary(true);
  // A pan is no selection drag: the document's drag selection leaves the moves it took.
  drag_.onStart = [](const GestureDetails &d) { PressStamp::take(d.timeStampUs); };
  drag_.onUpdate = [this](const GestureDetails &d) {
    PressStamp::take(d.timeStampUs);
    setPan(pan_ - d.delta);
  };
}

QPointF VxePanView::clamped(QPointF pan) const {
  const RenderBox *c = child();
  if (!c) return {};
  const qreal maxX = std::max<qreal>(0, c->size().width() - size().width());
  const qreal maxY = std::max<qreal>(0, c->size().height() - size().height());
  return {std::clamp<qreal>(pan.x(), 0, maxX), std::clamp<qreal>(pan.y(), 0, maxY)};
}

void VxePanView::setPan(QPointF pan) {
  const QPointF next = clamped(pan);
  if (next == pan_) return;
  pan_ = next;
  if (RenderBox *c = child()) c->setOffset(-pan_);
  markNeedsPaint();
}

void VxePanView::performLayout() {
  RenderBox *c = child();
  setSize(constraints().biggest());
  if (!c) return;
  c->layout(BoxConstraints{});  // its own size, whatever the frame's
  pan_ = clamped(pan_);
  c->setOffset(-pan_);
}

void VxePanView::paint(QPainter &p, QPointF offset) {
  RenderBox *c = child();
  if (!c) return;
  p.save();
  p.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
  paintChild(p, *c, offset + c->offset());
  p.restore();
}

bool VxePanView::hitTest(HitTestResult &result, QPointF local) {
  // What the window hides is not there for the pointer.
  return contains(local) && RenderProxyBox::hitTest(result, local);
}

void VxePanView::handleEvent(const PointerEvent &e) {
  if (e.isDown()) drag_.addPointer(e);
}
