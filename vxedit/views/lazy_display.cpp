#include "vxedit/views/lazy_display.h"

#include <QtGlobal>
#include <algorithm>

void LazyHeights::measured(int i, qreal height, qreal estimate) {
  Q_ASSERT(i >= 0 && i < count_);
  const int nb = (count_ + kBucket - 1) / kBucket;
  if (buckets_.empty()) {
    bucketSums_.assign(size_t(nb), 0);
    buckets_.resize(size_t(nb));
  }
  std::unique_ptr<Bucket> &bucket = buckets_[size_t(i / kBucket)];
  if (!bucket) bucket = std::make_unique<Bucket>(Bucket{});
  qreal &delta = (*bucket)[size_t(i % kBucket)];
  const qreal change = height - estimate - delta;
  delta += change;
  for (int k = i / kBucket + 1; k <= nb; k += k & -k) bucketSums_[size_t(k - 1)] += change;
}

qreal LazyHeights::correctionAt(int i) const {
  if (buckets_.empty()) return 0;
  const Bucket *bucket = buckets_[size_t(i / kBucket)].get();
  return bucket ? (*bucket)[size_t(i % kBucket)] : 0;
}

qreal LazyHeights::prefix(int n) const {
  if (buckets_.empty()) return 0;
  n = std::clamp(n, 0, count_);
  qreal sum = 0;
  for (int k = n / kBucket; k > 0; k -= k & -k) sum += bucketSums_[size_t(k - 1)];
  if (n % kBucket)
    if (const Bucket *bucket = buckets_[size_t(n / kBucket)].get())
      for (int j = 0; j < n % kBucket; ++j) sum += (*bucket)[size_t(j)];
  return sum;
}

qreal LazyRange::heightBefore(int i) const {
  qreal sum = 0;
  for (int j = 0; j < i; ++j) sum += heightOf(j);
  return sum;
}

namespace LazyDisplay {

bool showIs(qreal top, qreal height, const QRectF &view, qreal reach) {
  return top <= view.bottom() + reach && top + height >= view.top() - reach;
}

namespace {
/// Shows the groups of `range` within `reach`; only a range that reaches the view is walked, and
/// only down to the end of the reach.
bool showWithin(LazyRange &range, const QRectF &view, qreal reach) {
  const QRectF r = range.globalRect();
  if (!showIs(r.top(), r.height(), view, reach)) return false;
  bool changed = false;
  // The groups that end above the reach are passed by a search over the stacked heights, so a
  // view far down a long range does not walk every group above it.
  int i = 0;
  if (r.top() < view.top() - reach) {
    int lo = 0, hi = range.count();  // the first group whose bottom reaches the reach's top
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (r.top() + range.heightBefore(mid + 1) < view.top() - reach)
        lo = mid + 1;
      else
        hi = mid;
    }
    i = lo;
  }
  qreal y = r.top() + (i > 0 ? range.heightBefore(i) : 0);
  // The count is asked each time: a range may learn on the way that it ends sooner.
  for (; i < range.count() && y <= view.bottom() + reach; ++i) {
    const qreal h = range.heightOf(i);
    if (showIs(y, h, view, reach)) {
      range.show(i);
      changed = true;
    }
    y += h;
  }
  return changed;
}

/// Shows everything below a group decided whole: child groups start hidden in their runs, so a
/// group shown whole shows them (and the next pass their own children, once they are built).
bool showWhole(LazyGroup &group) {
  bool changed = false;
  for (LazyRange *range : group.childRanges()) {
    for (int i = 0, n = range->count(); i < n; ++i) range->show(i);
    changed = changed || range->count() > 0;
  }
  for (LazyGroup *child : group.childGroups()) {
    if (child->shown()) {
      changed = showWhole(*child) || changed;
    } else {
      child->setShown(true);
      changed = true;
    }
  }
  return changed;
}
}  // namespace

bool showUpdate(LazyGroup &group, const QRectF &view, qreal showReach, bool hide) {
  const QRectF r = group.globalRect();
  group.storeHeight(r.height());
  const bool within = showIs(r.top(), r.height(), view);
  if (!within || !group.shown()) {
    // Hidden: nothing below is looked at. Shown just now: its children are built by its rebuild
    // and reached by the pass after the next layout.
    const bool show = within && showIs(r.top(), r.height(), view, showReach);
    if (group.shown() == show || (!show && !hide)) return false;
    group.setShown(show);
    return true;
  }
  if (r.height() < kSplitPx || !group.splittable()) return showWhole(group);
  bool changed = false;
  for (LazyRange *range : group.childRanges()) changed = showWithin(*range, view, showReach) || changed;
  for (LazyGroup *child : group.childGroups()) changed = showUpdate(*child, view, showReach, hide) || changed;
  return changed;
}

}  // namespace LazyDisplay
