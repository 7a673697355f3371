#include "render/render_box.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "render/layer_images.h"
#include "render/layout_count.h"
#include "render/render_host.h"

RenderBox::~RenderBox() {
  if (anchor_) *anchor_ = nullptr;
  layer_images::give(layer_);
}

std::shared_ptr<RenderBox *> &RenderBox::anchor() {
  if (!anchor_) anchor_ = std::make_shared<RenderBox *>(this);
  return anchor_;
}

RenderBox *RenderBox::insertChild(std::unique_ptr<RenderBox> child, size_t index) {
  RenderBox *c = child.get();
  Q_ASSERT(c && !c->parent_);
  c->parent_ = this;
  setupParentData(*c);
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
  out->parentData_.reset();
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
    c->parentData_.reset();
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

void RenderBox::setupParentData(RenderBox &child) const {
  if (!child.parentData_) child.parentData_ = std::make_unique<ParentData>();
}

void RenderBox::setParentData(RenderBox &child, std::unique_ptr<ParentData> data) {
  if (child.parentData_) data->offset = child.parentData_->offset;
  child.parentData_ = std::move(data);
}

void RenderBox::layout(const BoxConstraints &c, bool parentUsesSize) {
  const bool boundary = !parentUsesSize || c.isTight() || !parent_;
  const bool same = !needsLayout_ && c == constraints_;
  relayoutBoundary_ = boundary;
  if (same) return;
  constraints_ = c;
  const QSizeF before = size_;
  performLayout();
  needsLayout_ = false;
  Q_ASSERT_X(c.isSatisfiedBy(size_), typeid(*this).name(),
             "performLayout gave a size outside its constraints");
  // Outside every layer, what this box paints may have changed with its own layout, and a new
  // size changes what its parent paints around it: the frame repaints whole.
  if (host_ && ((ownLayout_ && !insideBoundary(true)) || (size_ != before && !insideBoundary(false))))
    host_->damageAll();
  ownLayout_ = false;
  markLayersStale();  // inside a frame already: no new one
}

bool RenderBox::dropSizeCache() const {
  if (sizeCache_.empty()) return false;
  sizeCache_.clear();
  return true;
}

void RenderBox::markNeedsLayout() {
  ownLayout_ = true;
  markNeedsLayoutUp(nullptr);
}

void RenderBox::markNeedsLayoutUp(const RenderBox *child) {
  sizesChanged(child);
  // A parent's cached intrinsic sizes were made from this box's: they go too, whatever the
  // relayout boundary says about the parent's layout.
  const bool hadCache = dropSizeCache();
  if (needsLayout_ && !hadCache) return;
  const bool wasClean = !needsLayout_;
  needsLayout_ = true;
  if (wasClean) onNeedsLayout();
  // In a host, a box whose parent is clean is laid out again first on its own, with the
  // constraints it had: the parent follows only when the box's size came out changed
  // (relayoutInPlace). Without a host, or with cached sizes the parent made answers from, the
  // parent is dirty at once.
  if (parent_ && (hadCache || (!relayoutBoundary_ && (!host_ || parent_->needsLayout_)))) {
    parent_->markNeedsLayoutUp(this);
    return;
  }
  // What the layout changes is damaged by the layout itself (see layout()).
  markLayersStale();
  if (host_) host_->scheduleLayout(this);
}

namespace {
quint64 gLayoutsDone = 0;
}  // namespace

quint64 renderLayoutsDone() {
  return gLayoutsDone;
}

void RenderBox::relayoutInPlace() {
  if (!needsLayout_) return;
  ++gLayoutsDone;
  if (relayoutBoundary_ || !parent_) {
    layout(constraints_, false);
    return;
  }
  const QSizeF size = size_;
  const QMarginsF overflowed = overflow();
  layout(constraints_);
  if (size_ != size || overflow() != overflowed) parent_->markNeedsLayoutUp(this);
}

void RenderBox::markLayersStale() {
  for (RenderBox *b = this; b; b = b->parent_) {
    if (!b->repaintBoundary_) continue;
    b->layerStale_ = true;
    if (b->host_ && !b->damageQueued_) {
      b->damageQueued_ = true;
      b->host_->damageLayer(b);
    }
  }
}

bool RenderBox::insideBoundary(bool self) const {
  for (const RenderBox *b = self ? this : parent_; b; b = b->parent_)
    if (b->repaintBoundary_) return true;
  return false;
}

QRectF RenderBox::layerHostRect() const {
  return QRectF(localToHost({}), size_).marginsAdded(overflow());
}

void RenderBox::moveTo(QPointF o) {
  parentData_->offset = o;
  // Inside a layer the parent's layout marks the layer stale; outside, the pixels move.
  if (host_ && parent_ && !parent_->insideBoundary(true)) host_->damageAll();
}

void RenderBox::markNeedsPaint() {
  markLayersStale();
  if (!host_) return;
  if (!insideBoundary(true)) host_->damageAll();
  host_->scheduleFrame();
}

void RenderBox::setRepaintBoundary(bool on) {
  if (repaintBoundary_ == on) return;
  repaintBoundary_ = on;
  layer_images::give(layer_);
  markNeedsPaint();
}

qreal RenderBox::intrinsic(Intrinsic which, qreal extent) const {
  const int kind = int(which);
  for (const CachedSize &e : sizeCache_)
    if (e.kind == kind && e.c.minWidth == extent) return e.value.width();
  const qreal v = computeIntrinsic(which, extent);
  sizeCache_.push_back({kind, {extent, 0, 0, 0}, {v, 0}});
  return v;
}

QSizeF RenderBox::dryLayout(const BoxConstraints &c) const {
  for (const CachedSize &e : sizeCache_)
    if (e.kind == -1 && e.c == c) return e.value;
  const QSizeF s = computeDryLayout(c);
  sizeCache_.push_back({-1, c, s});
  return s;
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
  child.paintLayer(p, offset);
}

void RenderBox::paintLayer(QPainter &p, QPointF offset) {
  const QRectF area = QRectF(QPointF(0, 0), size_).marginsAdded(overflow());
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QSize pixels(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
  const bool plain = p.worldTransform().type() <= QTransform::TxTranslate;
  paintedRect_ = layerHostRect();
  if (!plain || qint64(pixels.width()) * pixels.height() > kMaxLayerPixels || pixels.isEmpty()) {
    layer_images::give(layer_);
    layerStale_ = false;
    p.save();
    p.translate(offset);
    paint(p, {0, 0});
    p.restore();
    return;
  }
  if (layerStale_ && repaintedLast_ && dpr == 1.0) {
    // Stale at two paints in a row (a line being typed in): the image would not be reused, so
    // the subtree paints straight into the frame, at the pixel and inside the bounds the image
    // would have had; the image is made again at the next paint that finds it missing.
    layer_images::give(layer_);
    layerStale_ = false;
    const QPointF at = offset + area.topLeft() + p.worldTransform().map(QPointF(0, 0));
    const QPointF pixel(qRound(at.x()), qRound(at.y()));
    p.save();
    p.translate(offset + pixel - at);
    p.setClipRect(QRectF(area.topLeft(), QSizeF(pixels)), Qt::IntersectClip);
    paint(p, {0, 0});
    p.restore();
    return;
  }
  repaintedLast_ =
      layerStale_ || layer_.size() != pixels || layer_.devicePixelRatio() != dpr || layerRect_ != area;
  if (repaintedLast_) {
    layer_images::give(layer_);
    layer_ = layer_images::take(pixels);
    layer_.setDevicePixelRatio(dpr);
    layer_.fill(Qt::transparent);
    layerRect_ = area;
    QPainter lp(&layer_);
    lp.setRenderHints(p.renderHints());
    lp.translate(-area.topLeft());
    paint(lp, {0, 0});
    layerStale_ = false;
  }
  p.drawImage(offset + area.topLeft(), layer_);
}

bool RenderBox::hitTest(HitTestResult &result, QPointF local) {
  if (!contains(local)) return false;
  const bool hit = hitTestChildren(result, local) || hitTestSelf(local);
  if (hit || behavior_ == HitBehavior::translucent) result.add(this, local);
  return hit;
}

bool HitTestResult::holds(const RenderBox *box) const {
  return std::any_of(path_.begin(), path_.end(), [box](const HitTestEntry &e) { return e.box.get() == box; });
}

bool RenderBox::hitTestChildren(HitTestResult &result, QPointF local) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->hitTest(result, local - (*it)->offset())) return true;
  return false;
}

QPointF RenderBox::localToHost(QPointF local) const {
  for (const RenderBox *b = this; b; b = b->parent_) local += b->offset();
  return local;
}
