#include "render/layer_link.h"

RenderBox *LayerLink::target() const {
  RenderBox *t = target_.get();
  return t && t->host() && !t->needsLayout() ? t : nullptr;
}

std::optional<QRectF> LayerLink::targetRect() const {
  const RenderBox *t = target();
  if (!t) return std::nullopt;
  return QRectF(t->localToHost({}), t->size());
}

LayerLinkTarget::LayerLinkTarget(std::shared_ptr<LayerLink> link, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), link_(std::move(link)) {
  Q_ASSERT(link_);
}

LayerLinkTarget::~LayerLinkTarget() = default;

void LayerLinkTarget::attached() {
  link_->target_ = this;
}

void LayerLinkTarget::detached() {
  if (link_->target_.get() == this) link_->target_ = BoxPtr<RenderBox>();
}

LayerLinkFollower::LayerLinkFollower(std::shared_ptr<LayerLink> link, QPointF offset,
                                     std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), link_(std::move(link)), offset_(offset) {
  Q_ASSERT(link_);
}

void LayerLinkFollower::setOffsetFromTarget(QPointF offset) {
  if (offset == offset_) return;
  offset_ = offset;
  markNeedsPaint();
}

std::optional<QPointF> LayerLinkFollower::childOrigin() const {
  const RenderBox *t = link_->target();
  if (!t || t->host() != host() || !child()) return std::nullopt;
  return t->localToHost({}) + offset_ - localToHost({});
}

void LayerLinkFollower::performLayout() {
  RenderBox *c = child();
  if (!c) {
    setSize(constraints().smallest());
    return;
  }
  c->layout(constraints().loosen());
  setSize(constraints().constrain(c->size()));
}

bool LayerLinkFollower::place() {
  const std::optional<QPointF> at = childOrigin();
  // The child's offset is where it is shown, so its boxes' host coordinates are right too.
  if (at) child()->setOffset(*at);
  return at.has_value();
}

void LayerLinkFollower::paint(QPainter &p, QPointF offset) {
  if (place()) paintChild(p, *child(), offset + child()->offset());
}

bool LayerLinkFollower::hitTest(HitTestResult &result, QPointF local) {
  // The child stands wherever the target is, inside this box or not.
  if (!place()) return false;
  const bool hit = child()->hitTest(result, local - child()->offset());
  if (hit) result.add(this, local);
  return hit;
}
