#include "vxedit/lazy_display.h"

namespace LazyDisplay {

bool showIs(qreal top, qreal height, const QRectF &view) {
  return top <= view.bottom() + kReachPx && top + height >= view.top() - kReachPx;
}

void showUpdate(LazyGroup &group, const QRectF &view) {
  const QRectF r = group.globalRect();
  group.storeHeight(r.height());
  const bool within = showIs(r.top(), r.height(), view);
  if (group.shown() && !within) {
    group.setShown(false);
    return;
  }
  if (!group.shown() && within) group.setShown(true);
  if (r.height() < kSplitPx || !group.splittable()) return;
  // A group switched to shown just now has no built children yet; the next pass reaches them.
  for (LazyGroup *child : group.childGroups()) showUpdate(*child, view);
}

}  // namespace LazyDisplay
