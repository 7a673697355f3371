#include "vxedit/views/gap.h"

RenderVxeGap::RenderVxeGap(std::optional<qreal> width, std::optional<qreal> height, int retryAcross,
                           int retryDown)
    : extra_(BoxConstraints::tightFor(width, height)), retryAcross_(retryAcross), retryDown_(retryDown) {}

void RenderVxeGap::update(std::optional<qreal> width, std::optional<qreal> height, int retryAcross,
                          int retryDown) {
  const BoxConstraints c = BoxConstraints::tightFor(width, height);
  retryAcross_ = retryAcross;
  retryDown_ = retryDown;
  if (c.minWidth == extra_.minWidth && c.maxWidth == extra_.maxWidth && c.minHeight == extra_.minHeight &&
      c.maxHeight == extra_.maxHeight)
    return;
  extra_ = c;
  markNeedsLayout();
}

QSizeF RenderVxeGap::computeDryLayout(const BoxConstraints &c) const {
  // A given size holds whatever the parent allows; a free axis takes the parent's least.
  const BoxConstraints mine = extra_;
  return {mine.hasBoundedWidth() ? mine.maxWidth : c.constrainWidth(0),
          mine.hasBoundedHeight() ? mine.maxHeight : c.constrainHeight(0)};
}

void RenderVxeGap::performLayout() {
  setSize(computeDryLayout(constraints()));
}

qreal RenderVxeGap::computeIntrinsic(Intrinsic which, qreal) const {
  if (isWidth(which)) return extra_.hasBoundedWidth() ? extra_.maxWidth : 0;
  return extra_.hasBoundedHeight() ? extra_.maxHeight : 0;
}

bool RenderVxeGap::hitTest(HitTestResult &result, QPointF local) {
  if (!contains(local)) return false;
  result.add(this, local);
  return false;
}

QPointF RenderVxeGap::retryPoint(QPointF hostPoint) const {
  const QPointF topLeft = localToHost({});
  const qreal x =
      retryAcross_ > 0 ? hostPoint.x() + size().width() + retryAcross_ : hostPoint.x() + retryAcross_;
  // Without a vertical retry the click keeps its own height: a gap beside the lines (a left
  // margin) moves it across only, onto the line beside it, not onto the first line of the run.
  const qreal y = retryDown_ > 0   ? topLeft.y() + size().height() + retryDown_
                  : retryDown_ < 0 ? topLeft.y() + retryDown_
                                   : hostPoint.y();
  return {x, y};
}

std::optional<QPointF> gapRetryPoint(const HitTestResult &hit,
                                     const std::function<bool(RenderBox *)> &isClickable) {
  for (const HitTestEntry &e : hit.path()) {
    RenderBox *b = e.box.get();
    if (!b) continue;
    if (auto *gap = dynamic_cast<RenderVxeGap *>(b)) return gap->retryPoint(hit.position());
    if (isClickable(b)) return std::nullopt;
  }
  return std::nullopt;
}
