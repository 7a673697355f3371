#include "render/render_flex.h"

#include <algorithm>
#include <cmath>

void RenderFlex::setupParentData(RenderBox &child) const {
  if (!dynamic_cast<FlexParentData *>(child.parentData()))
    setParentData(child, std::make_unique<FlexParentData>());
}

int RenderFlex::flexOf(const RenderBox &child) {
  auto *d = dynamic_cast<const FlexParentData *>(child.parentData());
  return d ? d->flex : 0;
}

void RenderFlex::setFlex(RenderBox *child, int flex) {
  Q_ASSERT(child && child->parent() == this);
  auto *d = static_cast<FlexParentData *>(child->parentData());
  if (d->flex == flex) return;
  d->flex = flex;
  markNeedsLayout();
}

void RenderFlex::setCross(Cross c) {
  if (cross_ == c) return;
  cross_ = c;
  markNeedsLayout();
}

void RenderFlex::setMainSize(MainSize m) {
  if (mainSize_ == m) return;
  mainSize_ = m;
  markNeedsLayout();
}

RenderFlex::Sizes RenderFlex::computeSizes(const BoxConstraints &c, const LayoutFn &layoutChild,
                                           std::vector<QSizeF> *sizes) const {
  const bool horizontal = axis_ == Axis::horizontal;
  const qreal maxMain = horizontal ? c.maxWidth : c.maxHeight;
  const qreal maxCross = horizontal ? c.maxHeight : c.maxWidth;
  const bool bounded = maxMain < kInfinity;
  const qreal crossMin = cross_ == Cross::stretch && maxCross < kInfinity ? maxCross : 0;
  auto along = [&](qreal minMain, qreal maxMainC) {
    return horizontal ? BoxConstraints{minMain, maxMainC, crossMin, maxCross}
                      : BoxConstraints{crossMin, maxCross, minMain, maxMainC};
  };
  const auto &cs = children();
  std::vector<QSizeF> local(cs.size());
  std::vector<QSizeF> &out = sizes ? *sizes : local;
  out.assign(cs.size(), QSizeF());
  Sizes s;
  int totalFlex = 0;
  auto take = [&](size_t i, const BoxConstraints &cc) {
    out[i] = layoutChild(*cs[i], cc);
    s.main += mainOf(out[i]);
    s.cross = std::max(s.cross, crossOf(out[i]));
  };
  for (size_t i = 0; i < cs.size(); ++i) {
    if (flexOf(*cs[i]) > 0 && bounded)
      totalFlex += flexOf(*cs[i]);
    else
      take(i, along(0, kInfinity));
  }
  if (totalFlex > 0) {
    const qreal perFlex = std::max<qreal>(0, maxMain - s.main) / totalFlex;
    for (size_t i = 0; i < cs.size(); ++i)
      if (flexOf(*cs[i]) > 0) take(i, along(perFlex * flexOf(*cs[i]), perFlex * flexOf(*cs[i])));
  }
  if (mainSize_ == MainSize::max && bounded) s.main = maxMain;
  s.main = horizontal ? c.constrainWidth(s.main) : c.constrainHeight(s.main);
  if (cross_ == Cross::stretch && maxCross < kInfinity) s.cross = maxCross;
  s.cross = horizontal ? c.constrainHeight(s.cross) : c.constrainWidth(s.cross);
  return s;
}

void RenderFlex::performLayout() {
  std::vector<QSizeF> sizes;
  const Sizes s = computeSizes(
      constraints(),
      [](RenderBox &child, const BoxConstraints &c) {
        child.layout(c);
        return child.size();
      },
      &sizes);
  const bool horizontal = axis_ == Axis::horizontal;
  qreal at = 0;
  overflow_ = 0;
  for (size_t i = 0; i < children().size(); ++i) {
    RenderBox &c = *children()[i];
    const qreal free = s.cross - crossOf(sizes[i]);
    const qreal across = cross_ == Cross::center ? free / 2 : cross_ == Cross::end ? free : 0;
    c.setOffset(horizontal ? QPointF(at, across) : QPointF(across, at));
    at += mainOf(sizes[i]);
    const QMarginsF o = c.overflow();
    overflow_ = std::max({overflow_, horizontal ? o.left() : o.top(), horizontal ? o.right() : o.bottom()});
  }
  setSize(horizontal ? QSizeF(s.main, s.cross) : QSizeF(s.cross, s.main));
}

QSizeF RenderFlex::computeDryLayout(const BoxConstraints &c) const {
  const Sizes s = computeSizes(
      c, [](RenderBox &child, const BoxConstraints &cc) { return child.dryLayout(cc); }, nullptr);
  return axis_ == Axis::horizontal ? QSizeF(s.main, s.cross) : QSizeF(s.cross, s.main);
}

qreal RenderFlex::computeIntrinsic(Intrinsic which, qreal extent) const {
  const bool horizontal = axis_ == Axis::horizontal;
  int totalFlex = 0;
  qreal inflexible = 0;
  if (isWidth(which) == horizontal) {  // along: the inflexible sum, plus the most demanding flex share
    qreal maxFraction = 0;
    for (auto &c : children()) {
      const qreal v = c->intrinsic(which, extent);
      if (flexOf(*c) > 0) {
        totalFlex += flexOf(*c);
        maxFraction = std::max(maxFraction, v / flexOf(*c));
      } else {
        inflexible += v;
      }
    }
    return maxFraction * totalFlex + inflexible;
  }
  // Across: inflexible children at their natural length, flex children at their share of the rest.
  const Intrinsic natural = horizontal ? Intrinsic::maxWidth : Intrinsic::maxHeight;
  qreal result = 0;
  for (auto &c : children()) {
    if (flexOf(*c) > 0) {
      totalFlex += flexOf(*c);
      continue;
    }
    const qreal length = c->intrinsic(natural, kInfinity);
    inflexible += length;
    result = std::max(result, c->intrinsic(which, length));
  }
  const qreal perFlex =
      extent < kInfinity && totalFlex ? std::max<qreal>(0, extent - inflexible) / totalFlex : kInfinity;
  for (auto &c : children())
    if (flexOf(*c) > 0) result = std::max(result, c->intrinsic(which, perFlex * flexOf(*c)));
  return result;
}

std::pair<size_t, size_t> RenderFlex::childrenAlong(qreal from, qreal to) const {
  const auto &cs = children();
  auto first = std::partition_point(cs.begin(), cs.end(), [&](const std::unique_ptr<RenderBox> &c) {
    return mainOf(c->offset()) + mainOf(c->size()) + overflow_ <= from;
  });
  auto last = std::partition_point(first, cs.end(), [&](const std::unique_ptr<RenderBox> &c) {
    return mainOf(c->offset()) - overflow_ < to;
  });
  return {size_t(first - cs.begin()), size_t(last - cs.begin())};
}

bool RenderFlex::hitTestChildren(HitTestResult &result, QPointF local) {
  const qreal at = mainOf(local);
  const auto [first, last] = childrenAlong(at, std::nextafter(at, kInfinity));
  for (size_t i = last; i-- > first;) {
    RenderBox &c = *children()[i];
    if (c.hitTest(result, local - c.offset())) return true;
  }
  return false;
}

void RenderFlex::paint(QPainter &p, QPointF offset) {
  size_t first = 0, last = children().size();
  if (p.hasClipping()) {
    const QRectF clip = p.clipBoundingRect().translated(-offset);
    const bool horizontal = axis_ == Axis::horizontal;
    std::tie(first, last) =
        childrenAlong(horizontal ? clip.left() : clip.top(), horizontal ? clip.right() : clip.bottom());
  }
  for (size_t i = first; i < last; ++i) {
    RenderBox &c = *children()[i];
    paintChild(p, c, offset + c.offset());
  }
}
