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
  const bool bounded = maxMain < kInfinity;
  const BoxConstraints loose = childConstraints(c);
  auto along = [&](qreal minMain, qreal maxMainC) {
    return horizontal ? BoxConstraints{minMain, maxMainC, loose.minHeight, loose.maxHeight}
                      : BoxConstraints{loose.minWidth, loose.maxWidth, minMain, maxMainC};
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
  return finish(s, c);
}

BoxConstraints RenderFlex::childConstraints(const BoxConstraints &c) const {
  const bool horizontal = axis_ == Axis::horizontal;
  const qreal maxCross = horizontal ? c.maxHeight : c.maxWidth;
  const qreal crossMin = cross_ == Cross::stretch && maxCross < kInfinity ? maxCross : 0;
  return horizontal ? BoxConstraints{0, kInfinity, crossMin, maxCross}
                    : BoxConstraints{crossMin, maxCross, 0, kInfinity};
}

RenderFlex::Sizes RenderFlex::finish(Sizes s, const BoxConstraints &c) const {
  const bool horizontal = axis_ == Axis::horizontal;
  const qreal maxMain = horizontal ? c.maxWidth : c.maxHeight;
  const qreal maxCross = horizontal ? c.maxHeight : c.maxWidth;
  if (mainSize_ == MainSize::max && maxMain < kInfinity) s.main = maxMain;
  s.main = horizontal ? c.constrainWidth(s.main) : c.constrainHeight(s.main);
  if (cross_ == Cross::stretch && maxCross < kInfinity) s.cross = maxCross;
  s.cross = horizontal ? c.constrainHeight(s.cross) : c.constrainWidth(s.cross);
  return s;
}

bool RenderFlex::relayoutChanged() {
  const auto &cs = children();
  // Across, every child sits at 0 only at the start or stretched; centred or at the end it
  // would move with the widest.
  if (relayoutAll_ || !(constraints() == laidFor_) || sizes_.size() != cs.size() || !keeps() ||
      (cross_ != Cross::start && cross_ != Cross::stretch))
    return false;
  const bool horizontal = axis_ == Axis::horizontal;
  const BoxConstraints cc = childConstraints(constraints());
  std::sort(changed_.begin(), changed_.end());
  changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
  size_t firstMoved = cs.size();
  for (const size_t i : changed_) {
    RenderBox &c = *cs[i];
    c.layout(cc);
    if (mainOf(c.size()) != mainOf(sizes_[i])) firstMoved = std::min(firstMoved, i);
    sizes_[i] = c.size();
    const QMarginsF o = c.overflow();
    overflow_ = std::max({overflow_, horizontal ? o.left() : o.top(), horizontal ? o.right() : o.bottom()});
  }
  changed_.clear();
  // The children after the first whose length changed move; the others stay where they are.
  if (firstMoved < cs.size()) {
    qreal at = mainOf(cs[firstMoved]->offset()) + mainOf(sizes_[firstMoved]);
    for (size_t i = firstMoved + 1; i < cs.size(); ++i) {
      cs[i]->setOffset(horizontal ? QPointF(at, 0) : QPointF(0, at));
      at += mainOf(sizes_[i]);
    }
  }
  Sizes s;
  for (const QSizeF &size : sizes_) {
    s.main += mainOf(size);
    s.cross = std::max(s.cross, crossOf(size));
  }
  s = finish(s, constraints());
  setSize(horizontal ? QSizeF(s.main, s.cross) : QSizeF(s.cross, s.main));
  return true;
}

void RenderFlex::performLayout() {
  if (relayoutChanged()) return;
  relayoutAll_ = false;
  changed_.clear();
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
  sizes_ = std::move(sizes);
  laidFor_ = constraints();
}

QSizeF RenderFlex::computeDryLayout(const BoxConstraints &c) const {
  const Sizes s = computeSizes(
      c, [](RenderBox &child, const BoxConstraints &cc) { return child.dryLayout(cc); }, nullptr);
  return axis_ == Axis::horizontal ? QSizeF(s.main, s.cross) : QSizeF(s.cross, s.main);
}

void RenderFlex::sizesChanged(const RenderBox *child) {
  if (!child) {  // the flex itself changed: its children, or their weights
    answers_.clear();
    numbered_ = false;
    weightless_.reset();
    relayoutAll_ = true;
    changed_.clear();
    return;
  }
  if (children().size() < kKeptFrom || (relayoutAll_ && answers_.empty())) return;
  const size_t i = indexOf(*child);
  // Visiting every child again is the cheaper way once many changed.
  const size_t many = children().size() / 8;
  if (!relayoutAll_) {
    changed_.push_back(i);
    if (changed_.size() > many) relayoutAll_ = true;
  }
  for (auto a = answers_.begin(); a != answers_.end();) {
    a->stale.push_back(i);
    a = a->stale.size() > many ? answers_.erase(a) : a + 1;
  }
}

bool RenderFlex::keeps() const {
  const auto &cs = children();
  if (cs.size() < kKeptFrom) return false;
  if (!weightless_)
    weightless_ = std::none_of(cs.begin(), cs.end(), [](const auto &c) { return flexOf(*c) > 0; });
  return *weightless_;
}

size_t RenderFlex::indexOf(const RenderBox &child) const {
  const auto &cs = children();
  if (!numbered_) {
    for (size_t i = 0; i < cs.size(); ++i) static_cast<FlexParentData *>(cs[i]->parentData())->index = i;
    numbered_ = true;
  }
  return static_cast<const FlexParentData *>(child.parentData())->index;
}

qreal RenderFlex::childAnswer(const RenderBox &child, Intrinsic which, qreal extent) const {
  if (alongMain(which)) return child.intrinsic(which, extent);
  const Intrinsic natural = axis_ == Axis::horizontal ? Intrinsic::maxWidth : Intrinsic::maxHeight;
  return child.intrinsic(which, child.intrinsic(natural, kInfinity));
}

std::optional<qreal> RenderFlex::keptIntrinsic(Intrinsic which, qreal extent) const {
  const auto &cs = children();
  if (!keeps()) return std::nullopt;
  auto a = std::find_if(answers_.begin(), answers_.end(),
                        [&](const Answers &x) { return x.which == which && x.extent == extent; });
  if (a == answers_.end()) {
    if (answers_.size() >= kKeptQuestions) answers_.erase(answers_.begin());
    Answers fresh{which, extent, std::vector<qreal>(cs.size()), {}};
    for (size_t i = 0; i < cs.size(); ++i) fresh.values[i] = childAnswer(*cs[i], which, extent);
    answers_.push_back(std::move(fresh));
    a = answers_.end() - 1;
  } else {
    for (const size_t i : a->stale) a->values[i] = childAnswer(*cs[i], which, extent);
    a->stale.clear();
  }
  // In the order computeIntrinsic adds them, so both give the same answer to the last bit.
  qreal result = 0;
  for (const qreal v : a->values) result = alongMain(which) ? result + v : std::max(result, v);
  return result;
}

qreal RenderFlex::computeIntrinsic(Intrinsic which, qreal extent) const {
  if (const std::optional<qreal> kept = keptIntrinsic(which, extent)) return *kept;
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
