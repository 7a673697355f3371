#pragma once
// Lazy display: in a long note only the groups near the visible part of the view stay built;
// every other group stands as an empty box of its last measured height (estimated until it was
// first built), so the scroll extent and the place of everything else stay where they were. The
// decision runs top-down from the root group: a group lower than 1000 px is shown or hidden
// whole; a taller one (not a block) hands it to its child groups. Consecutive hidden children of
// one run stand as one empty box (a LazyRange), so a note of 10,000 lines builds only the
// groups near the view, never a box for every line.
#include <QRectF>
#include <array>
#include <memory>
#include <vector>

/// Several consecutive hidden groups standing as one empty box, their heights stacked.
class LazyRange {
 public:
  virtual ~LazyRange() = default;
  /// The empty box in global coordinates (as laid out last).
  virtual QRectF globalRect() const = 0;
  virtual int count() const = 0;
  /// The height the box gives its `i`th group.
  virtual qreal heightOf(int i) const = 0;
  /// The height of its first `i` groups stacked (a range that knows it faster says so).
  virtual qreal heightBefore(int i) const;
  /// Switches its `i`th group to shown; the box is rebuilt at the next layout.
  virtual void show(int i) = 0;
};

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
  /// The empty boxes that stand for hidden child groups.
  virtual std::vector<LazyRange *> childRanges() const { return {}; }
};

/// The heights of a run of `count` groups while lazy display hides some: each is estimated (a
/// height per visited line) until measured. The corrections of the measured ones are kept per
/// bucket of 64 groups, a bucket made when one of its groups is first measured, with the buckets'
/// sums in a Fenwick tree: the height of any stretch costs O(log count + 64), and a run of
/// 100,000 groups of which a screenful was measured keeps a few buckets, not 100,000 entries.
class LazyHeights {
 public:
  LazyHeights(int count, qreal perVisit) : count_(count), perVisit_(perVisit) {}
  qreal perVisit() const { return perVisit_; }
  /// Group `i`, estimated at `estimate`, was measured `height` high.
  void measured(int i, qreal height, qreal estimate);
  /// Measured minus estimated, summed over the groups [from, to).
  qreal correction(int from, int to) const { return prefix(to) - prefix(from); }
  qreal correctionAt(int i) const;

 private:
  static constexpr int kBucket = 64;
  using Bucket = std::array<qreal, kBucket>;
  /// The corrections of the groups [0, n).
  qreal prefix(int n) const;
  int count_;
  qreal perVisit_;
  std::vector<qreal> bucketSums_;  // Fenwick tree over the buckets, made at the first measurement
  std::vector<std::unique_ptr<Bucket>> buckets_;  // null: none of its groups measured
};

namespace LazyDisplay {
inline constexpr qreal kReachPx = 500;
inline constexpr qreal kSplitPx = 1000;

/// Whether a group at `top` `height` high lies within `reach` of the view rectangle `view`.
bool showIs(qreal top, qreal height, const QRectF &view, qreal reach = kReachPx);
/// The pass for `group` and, when it is tall, its child groups; answers whether it switched any
/// group (which then needs a layout, and the pass once more after it). A group is hidden when it
/// lies beyond the reach; a hidden one is shown only within `showReach` (at most the reach), so
/// a view opening can build what its first frame shows and the rest of the reach a frame later.
/// Without `hide` a shown group stays shown wherever it is.
bool showUpdate(LazyGroup &group, const QRectF &view, qreal showReach = kReachPx, bool hide = true);
}  // namespace LazyDisplay
