#include "vxedit/blocks/block_scroll.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

BlockHScroll::BlockHScroll(std::unique_ptr<RenderBox> child, bool dark, qreal *position)
    : RenderProxyBox(std::move(child)), dark_(dark), scroll_(position ? position : &own_) {
  setRepaintBoundary(true);  // nothing of the paper is drawn outside the window
  drag_.onStart = [this](const GestureDetails &) {
    if (onScrollStart) onScrollStart();
  };
  drag_.onUpdate = [this](const GestureDetails &d) {
    const QRectF t = thumbRect();
    if (t.isEmpty() || t.width() >= size().width()) return;
    // The thumb follows the pointer: its free travel stands for the content's.
    setScroll(*scroll_ + d.delta.x() * maxScroll() / (size().width() - t.width()));
  };
}

qreal BlockHScroll::maxScroll() const {
  const RenderBox *c = child();
  return c ? std::max<qreal>(0, c->size().width() - size().width()) : 0;
}

void BlockHScroll::setScroll(qreal x) {
  const qreal next = std::clamp<qreal>(x, 0, maxScroll());
  if (next == *scroll_) return;
  *scroll_ = next;
  if (RenderBox *c = child()) c->setOffset({-next, 0});
  markNeedsPaint();
}

QRectF BlockHScroll::thumbRect() const {
  const RenderBox *c = child();
  if (!c || c->size().width() <= 0 || maxScroll() <= 0) return {};
  const qreal w = size().width() * size().width() / c->size().width();
  const qreal x = (size().width() - w) * *scroll_ / maxScroll();
  return {x, size().height() - kThumb, w, kThumb};
}

void BlockHScroll::performLayout() {
  RenderBox *c = child();
  const BoxConstraints &k = constraints();
  if (!c) {
    setSize(k.smallest());
    return;
  }
  const bool bounded = std::isfinite(k.maxWidth);
  const BoxConstraints own{0, kInfinity, k.minHeight, k.maxHeight};  // its own width
  const BoxConstraints whole{k.maxWidth, k.maxWidth, k.minHeight, k.maxHeight};
  if (!fitsWhole || !bounded) {
    c->layout(own);
    scrolling_ = bounded && c->size().width() > k.maxWidth;
  } else if (scrolling_) {
    c->layout(own);
    if (c->size().width() <= k.maxWidth) {
      c->layout(whole);
      scrolling_ = false;
    }
  } else {
    c->layout(whole);
    if (c->overflow().right() > 0) {
      c->layout(own);
      scrolling_ = true;
    }
  }
  if (onScrolls) onScrolls(scrolling_);
  setSize(k.constrain({bounded ? k.maxWidth : c->size().width(), c->size().height()}));
  *scroll_ = std::clamp<qreal>(*scroll_, 0, maxScroll());
  c->setOffset({-*scroll_, 0});
}

void BlockHScroll::paint(QPainter &p, QPointF offset) {
  RenderBox *c = child();
  if (!c) return;
  if (maxScroll() <= 0) {  // nothing hidden: what stands beyond the edges shows
    paintChild(p, *c, offset + c->offset());
    return;
  }
  p.save();
  p.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
  paintChild(p, *c, offset + c->offset());
  const QRectF t = thumbRect();
  if (!t.isEmpty()) {
    QColor color = QColor::fromRgba(kThumbColor);
    color.setAlpha(dark_ ? 30 : 70);
    QPainterPath path;
    const qreal r = std::min(kThumbRadius, kThumb / 2);
    path.addRoundedRect(t.translated(offset), r, r);
    p.fillPath(path, color);
  }
  p.restore();
}

bool BlockHScroll::hitTest(HitTestResult &result, QPointF local) {
  if (maxScroll() <= 0) return RenderProxyBox::hitTest(result, local);
  if (!contains(local)) return false;  // what the window hides is not there for the pointer
  if (thumbRect().contains(local)) {
    result.add(this, local);
    return true;
  }
  return RenderProxyBox::hitTest(result, local);
}

void BlockHScroll::handleEvent(const PointerEvent &e) {
  if (e.isDown() && thumbRect().contains(e.localPosition)) drag_.addPointer(e);
}
