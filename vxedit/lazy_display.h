#pragma once
// Lazy display: in a long note only the groups near the visible part of the view stay built;
// every other group stands as an empty box of its last measured height, so the scroll extent and
// the place of everything else stay where they were. The decision runs top-down: a group lower
// than 1000 px is shown or hidden whole; a taller one (not a block) hands it to its child groups.
#include <QRectF>
#include <vector>

/// What the pass needs of one built group.
class LazyGroup {
 public:
  virtual ~LazyGroup() = default;
  /// The group's box in global coordinates (as laid out last).
  virtual QRectF globalRect() const = 0;
  virtual bool shown() const = 0;
  /// Switches the group and rebuilds it (a hidden group builds its empty box).
  virtual void setShown(bool shown) = 0;
  /// Keeps the measured height on the line, for the empty box and the geometry queries.
  virtual void storeHeight(qreal height) = 0;
  /// Whether the decision may go down to the children: the line has children and is no block.
  virtual bool splittable() const = 0;
  /// The child lines' groups that are built now, in order.
  virtual std::vector<LazyGroup *> childGroups() const = 0;
};

namespace LazyDisplay {
inline constexpr qreal kReachPx = 500;
inline constexpr qreal kSplitPx = 1000;

/// Whether a group at `top` `height` high lies within reach of the view rectangle `view`.
bool showIs(qreal top, qreal height, const QRectF &view);
/// The pass for `group` and, when it is tall, its child groups.
void showUpdate(LazyGroup &group, const QRectF &view);
}  // namespace LazyDisplay
