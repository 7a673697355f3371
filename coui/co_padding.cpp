#include "coui/co_padding.h"

#include <algorithm>

#include "render/render_host.h"

CoPadding::CoPadding(EdgeInsets padding, std::optional<EdgeInsets> hitPadding,
                     std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), padding_(padding), hitPadding_(hitPadding) {
  setHitBehavior(HitBehavior::opaque);
}

void CoPadding::setPadding(const EdgeInsets &p) {
  if (padding_ == p) return;
  padding_ = p;
  markNeedsLayout();
}

void CoPadding::setHitPadding(const std::optional<EdgeInsets> &p) {
  if (hitPadding_ == p) return;
  hitPadding_ = p;
  markNeedsLayout();
}

void CoPadding::setTextDirection(std::optional<Qt::LayoutDirection> d) {
  if (textDirection_ == d) return;
  textDirection_ = d;
  markNeedsLayout();
}

Qt::LayoutDirection CoPadding::direction() const {
  if (textDirection_) return *textDirection_;
  return host() ? host()->layoutDirection() : Qt::LeftToRight;
}

QMarginsF CoPadding::resolvedPadding() const {
  return padding_.resolve(direction());
}

void CoPadding::performLayout() {
  const QMarginsF m = resolvedPadding();
  const QSizeF pad(m.left() + m.right(), m.top() + m.bottom());
  RenderBox *c = child();
  if (!c) {
    setSize(constraints().constrain(pad));
    return;
  }
  c->layout(constraints().deflate(m));
  c->setOffset({m.left(), m.top()});
  setSize(constraints().constrain(c->size() + pad));
}

QSizeF CoPadding::computeDryLayout(const BoxConstraints &c) const {
  const QMarginsF m = resolvedPadding();
  const QSizeF pad(m.left() + m.right(), m.top() + m.bottom());
  return c.constrain(child() ? child()->dryLayout(c.deflate(m)) + pad : pad);
}

qreal CoPadding::computeIntrinsic(Intrinsic which, qreal extent) const {
  const QMarginsF m = resolvedPadding();
  const qreal horizontal = m.left() + m.right(), vertical = m.top() + m.bottom();
  const qreal along = isWidth(which) ? horizontal : vertical;
  const qreal across = isWidth(which) ? vertical : horizontal;
  if (!child()) return along;
  return child()->intrinsic(which, std::max<qreal>(0, extent - across)) + along;
}

bool CoPadding::hitTestSelf(QPointF local) {
  if (!contains(local)) return false;
  return !hitPadding_ || local.x() >= hitPadding_->resolve(direction()).left();
}
