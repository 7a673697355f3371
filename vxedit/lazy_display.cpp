#include "vxedit/lazy_display.h"

#include <QtGlobal>
#include <algorithm>

void LazyHeights::measured(int i, qreal height, qreal estimate) {
  Q_ASSERT(i >= 0 && i < count_);
  if (delta_.empty()) {
    fen_.assign(size_t(count_), 0);
    delta_.assign(size_t(count_), 0);
  }
  const qreal change = height - estimate - delta_[size_t(i)];
  delta_[size_t(i)] += change;
  for (int k = i + 1; k <= count_; k += k & -k) fen_[size_t(k - 1)] += change;
}

qreal LazyHeights::prefix(int n) const {
  qreal sum = 0;
  for (int k = std::min(n, int(fen_.size())); k > 0; k -= k & -k) sum += fen_[size_t(k - 1)];
  return sum;
}

qreal LazyHeights::correction(int from, int to) const { return fen_.empty() ? 0 : prefix(to) - prefix(from); }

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
  qreal y = r.top();
  // The count is asked each time: a range may learn on the way that it ends sooner.
  for (int i = 0; i < range.count() && y <= view.bottom() + reach; ++i) {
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

bool showUpdate(LazyGroup &group, const QRectF &view, qreal showReach) {
  const QRectF r = group.globalRect();
  group.storeHeight(r.height());
  const bool within = showIs(r.top(), r.height(), view);
  if (!within || !group.shown()) {
    // Hidden: nothing below is looked at. Shown just now: its children are built by its rebuild
    // and reached by the pass after the next layout.
    const bool show = within && showIs(r.top(), r.height(), view, showReach);
    if (group.shown() == show) return false;
    group.setShown(show);
    return true;
  }
  if (r.height() < kSplitPx || !group.splittable()) return showWhole(group);
  bool changed = false;
  for (LazyRange *range : group.childRanges()) changed = showWithin(*range, view, showReach) || changed;
  for (LazyGroup *child : group.childGroups()) changed = showUpdate(*child, view, showReach) || changed;
  return changed;
}

}  // namespace LazyDisplay
