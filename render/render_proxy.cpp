#include "render/render_proxy.h"

RenderBox *RenderProxyBox::setChild(std::unique_ptr<RenderBox> c) {
  clearChildren();
  return c ? insertChild(std::move(c)) : nullptr;
}

void RenderProxyBox::performLayout() {
  layoutChildWith(constraints());
}

QSizeF RenderProxyBox::computeDryLayout(const BoxConstraints &c) const {
  return dryLayoutWith(c);
}

void RenderProxyBox::layoutChildWith(const BoxConstraints &c) {
  RenderBox *ch = child();
  if (!ch) {
    setSize(c.smallest());
    return;
  }
  ch->layout(c);
  ch->setOffset({0, 0});
  setSize(ch->size());
}

QSizeF RenderProxyBox::dryLayoutWith(const BoxConstraints &c) const {
  return child() ? child()->dryLayout(c) : c.smallest();
}

void RenderConstrainedBox::setExtra(const BoxConstraints &c) {
  if (extra_ == c) return;
  extra_ = c;
  markNeedsLayout();
}

void RenderConstrainedBox::performLayout() {
  layoutChildWith(extra_.enforce(constraints()));
}

QSizeF RenderConstrainedBox::computeDryLayout(const BoxConstraints &c) const {
  return dryLayoutWith(extra_.enforce(c));
}

// An intrinsic size stays inside the box's own limits along the measured axis.
qreal RenderConstrainedBox::computeIntrinsic(Intrinsic which, qreal extent) const {
  // A fixed length is the answer whatever the child says: a fixed-width cell of thousands of
  // lines is not asked to measure each of them unwrapped.
  const bool width = isWidth(which);
  if (width ? extra_.minWidth >= extra_.maxWidth : extra_.minHeight >= extra_.maxHeight)
    return width ? extra_.minWidth : extra_.minHeight;
  const qreal v = RenderProxyBox::computeIntrinsic(which, extent);
  return isWidth(which) ? extra_.constrainWidth(v) : extra_.constrainHeight(v);
}
