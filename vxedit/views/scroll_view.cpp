#include "vxedit/views/scroll_view.h"

#include <algorithm>

VxeScrollView::VxeScrollView(std::unique_ptr<RenderBox> child) {
  if (child) insertChild(std::move(child));
}

void VxeScrollView::setContent(std::unique_ptr<RenderBox> content) {
  clearChildren();
  if (content) insertChild(std::move(content));
  markNeedsLayout();
}

qreal VxeScrollView::maxScrollExtent() const {
  const RenderBox *c = content();
  return c ? std::max<qreal>(0, c->size().height() - size().height()) : 0;
}

qreal VxeScrollView::setScrollOffset(qreal offset) {
  const qreal clamped = std::clamp<qreal>(offset, 0, maxScrollExtent());
  if (clamped == offset_) return offset_;
  offset_ = clamped;
  if (RenderBox *child = content()) child->setOffset({0, -offset_});
  markNeedsPaint();
  if (onScroll) onScroll(offset_);
  return offset_;
}

void VxeScrollView::performLayout() {
  const BoxConstraints &c = constraints();
  setSize(c.biggest());
  if (RenderBox *child = content())
    child->layout(BoxConstraints{size().width(), size().width(), 0, kInfinity});
  // Content that shrank below the window takes the offset with it.
  const qreal before = offset_;
  offset_ = std::clamp<qreal>(offset_, 0, maxScrollExtent());
  if (RenderBox *child = content()) child->setOffset({0, -offset_});
  if (onMetrics) onMetrics(content() ? content()->size().height() : 0, size().height());
  if (offset_ != before && onScroll) onScroll(offset_);
}

void VxeScrollView::paint(QPainter &p, QPointF offset) {
  RenderBox *child = content();
  if (!child) return;
  p.save();
  p.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
  paintChild(p, *child, offset + child->offset());
  p.restore();
}

qreal VxeScrollView::computeIntrinsic(Intrinsic which, qreal extent) const {
  // A scrolling window asks no height of its own: any height shows the content.
  if (!isWidth(which)) return 0;
  return RenderBox::computeIntrinsic(which, extent);
}
