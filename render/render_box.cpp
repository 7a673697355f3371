#include "render/render_box.h"

#include <algorithm>

#include "render/render_host.h"

RenderBox::~RenderBox() {
  if (anchor_) *anchor_ = nullptr;
}

std::shared_ptr<RenderBox *> &RenderBox::anchor() {
  if (!anchor_) anchor_ = std::make_shared<RenderBox *>(this);
  return anchor_;
}

RenderBox *RenderBox::insertChild(std::unique_ptr<RenderBox> child, size_t index) {
  RenderBox *c = child.get();
  Q_ASSERT(c && !c->parent_);
  c->parent_ = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + qsizetype(index), std::move(child));
  if (host_) c->attach(host_, depth_ + 1);
  markNeedsLayout();
  return c;
}

std::unique_ptr<RenderBox> RenderBox::removeChild(RenderBox *child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto &c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<RenderBox> out = std::move(*it);
  children_.erase(it);
  if (out->host_) out->detach();
  out->parent_ = nullptr;
  markNeedsLayout();
  return out;
}

void RenderBox::clearChildren() {
  if (children_.empty()) return;
  // Detaching runs callbacks (a drag handle ends its drag) that may rebuild this box again: the
  // old children are out of the list and alive until all of them are detached.
  std::vector<std::unique_ptr<RenderBox>> old = std::move(children_);
  children_.clear();
  for (auto &c : old) {
    if (c->host_) c->detach();
    c->parent_ = nullptr;
  }
  markNeedsLayout();
}

void RenderBox::attach(RenderHost *host, int depth) {
  host_ = host;
  depth_ = depth;
  for (auto &c : children_) c->attach(host, depth + 1);
  attached();
}

void RenderBox::detach() {
  detached();
  for (auto &c : children_) c->detach();
  host_ = nullptr;
}

void RenderBox::layout(const BoxConstraints &c, bool parentUsesSize) {
  const bool boundary = !parentUsesSize || c.isTight() || !parent_;
  const bool same = !needsLayout_ && c == constraints_;
  relayoutBoundary_ = boundary;
  if (same) return;
  constraints_ = c;
  performLayout();
  needsLayout_ = false;
}

void RenderBox::setFlex(int f) {
  if (flex_ == f) return;
  flex_ = f;
  if (parent_) parent_->markNeedsLayout();
}

void RenderBox::markNeedsLayout() {
  if (needsLayout_) return;
  needsLayout_ = true;
  if (parent_ && !relayoutBoundary_) {
    parent_->markNeedsLayout();
    return;
  }
  if (host_) host_->scheduleLayout(this);
}

void RenderBox::markNeedsPaint() {
  if (host_) host_->scheduleFrame();
}

void RenderBox::performLayout() {
  QSizeF s(0, 0);
  for (auto &c : children_) {
    c->layout(constraints_.loosen());
    c->setOffset({0, 0});
    s = s.expandedTo(c->size());
  }
  setSize(constraints_.constrain(s));
}

QSizeF RenderBox::computeDryLayout(const BoxConstraints &c) const {
  QSizeF s(0, 0);
  for (auto &ch : children_) s = s.expandedTo(ch->dryLayout(c.loosen()));
  return c.constrain(s);
}

qreal RenderBox::computeIntrinsic(Intrinsic which, qreal extent) const {
  qreal v = 0;
  for (auto &c : children_) v = std::max(v, c->intrinsic(which, extent));
  return v;
}

void RenderBox::paint(QPainter &p, QPointF offset) {
  for (auto &c : children_) paintChild(p, *c, offset + c->offset());
}

void RenderBox::paintChild(QPainter &p, RenderBox &child, QPointF offset) {
  if (!child.repaintBoundary_) {
    child.paint(p, offset);
    return;
  }
  p.save();
  p.translate(offset);
  child.paint(p, {0, 0});
  p.restore();
}

bool RenderBox::hitTest(HitTestResult &result, QPointF local) {
  if (!contains(local)) return false;
  const bool hit = hitTestChildren(result, local) || hitTestSelf(local);
  if (hit || behavior_ == HitBehavior::translucent) result.add(this, local);
  return hit;
}

bool RenderBox::hitTestChildren(HitTestResult &result, QPointF local) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->hitTest(result, local - (*it)->offset())) return true;
  return false;
}

QPointF RenderBox::localToHost(QPointF local) const {
  for (const RenderBox *b = this; b; b = b->parent_) local += b->offset_;
  return local;
}

QVariant RenderBox::inputMethodQuery(Qt::InputMethodQuery q) const {
  (void)q;
  return {};
}
