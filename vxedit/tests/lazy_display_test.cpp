// Lazy display against a synthetic viewport: groups are rectangles in global coordinates.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "vxedit/views/lazy_display.h"

namespace {

class FakeGroup : public LazyGroup {
 public:
  FakeGroup(qreal top, qreal height, bool block = false) : top_(top), height_(height), block_(block) {}
  QRectF globalRect() const override { return {0, top_, 600, height_}; }
  bool shown() const override { return shown_; }
  void setShown(bool s) override {
    shown_ = s;
    ++refreshes;
  }
  void storeHeight(qreal h) override { storedHeight = h; }
  bool splittable() const override { return !block_ && (!children.empty() || !ranges.empty()); }
  std::vector<LazyRange *> childRanges() const override {
    std::vector<LazyRange *> v;
    if (shown_)
      for (LazyRange *r : ranges) v.push_back(r);
    return v;
  }
  std::vector<LazyGroup *> childGroups() const override {
    std::vector<LazyGroup *> v;
    if (shown_)  // a hidden group has no built children
      for (const auto &c : children) v.push_back(c.get());
    return v;
  }
  FakeGroup *add(qreal top, qreal height) {
    children.push_back(std::make_unique<FakeGroup>(top, height));
    return children.back().get();
  }

  std::vector<std::unique_ptr<FakeGroup>> children;
  std::vector<LazyRange *> ranges;
  int refreshes = 0;
  qreal storedHeight = -1;

 private:
  qreal top_, height_;
  bool block_;
  bool shown_ = true;
};

const QRectF kView(0, 1000, 600, 500);  // the view from y 1000 to 1500

/// Hidden groups of 100 px each, stacked from `top`.
class FakeRange : public LazyRange {
 public:
  FakeRange(qreal top, int count) : top_(top), count_(count) {}
  QRectF globalRect() const override { return {0, top_, 600, 100.0 * count_}; }
  int count() const override { return count_; }
  qreal heightOf(int) const override {
    ++measured;
    return 100;
  }
  void show(int i) override { shown.push_back(i); }
  std::vector<int> shown;
  mutable int measured = 0;

 private:
  qreal top_;
  int count_;
};

TEST(LazyDisplay, ReachIs500pxAroundTheView) {
  EXPECT_TRUE(LazyDisplay::showIs(400, 100, kView));   // bottom exactly 500 above the top
  EXPECT_FALSE(LazyDisplay::showIs(399, 100, kView));  // 501 above
  EXPECT_TRUE(LazyDisplay::showIs(2000, 100, kView));  // top exactly 500 below the bottom
  EXPECT_FALSE(LazyDisplay::showIs(2001, 100, kView));
}

TEST(LazyDisplay, AGroupOutOfReachIsHiddenKeepingItsHeightAndComesBack) {
  FakeGroup g(2600, 300);
  LazyDisplay::showUpdate(g, kView);
  EXPECT_FALSE(g.shown());
  EXPECT_EQ(g.storedHeight, 300);
  EXPECT_EQ(g.refreshes, 1);
  LazyDisplay::showUpdate(g, kView);  // stays hidden, no rebuild
  EXPECT_EQ(g.refreshes, 1);
  LazyDisplay::showUpdate(g, QRectF(0, 2200, 600, 500));
  EXPECT_TRUE(g.shown());
  EXPECT_EQ(g.refreshes, 2);
}

TEST(LazyDisplay, ATallListKeepsItsNearChildrenAndHidesTheFarOnes) {
  FakeGroup list(900, 1500);
  std::vector<FakeGroup *> items;
  for (int i = 0; i < 15; ++i) items.push_back(list.add(900 + i * 100, 100));
  LazyDisplay::showUpdate(list, QRectF(0, 900, 600, 300));  // the first items on screen
  EXPECT_TRUE(list.shown());
  for (int i = 0; i < 15; ++i) {
    // within reach while the item's top is at most 1200 + 500
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->shown(), 900 + i * 100 <= 1700);
  }
}

TEST(LazyDisplay, The1000pxThresholdSplitsAnd999DoesNot) {
  for (qreal h : {1000.0, 999.0}) {
    FakeGroup g(0, h);
    FakeGroup *far = g.add(h - 100, 100);
    LazyDisplay::showUpdate(g, QRectF(0, -600, 600, 100));  // reach ends at y 0 .. covers g's top
    SCOPED_TRACE(h);
    EXPECT_TRUE(g.shown());
    EXPECT_EQ(far->shown(), h < 1000);  // reached only by the split
  }
}

TEST(LazyDisplay, ABlockIsDecidedWhole) {
  FakeGroup grid(0, 2000, /*block*/ true);
  FakeGroup *far = grid.add(1900, 100);
  LazyDisplay::showUpdate(grid, QRectF(0, -600, 600, 100));
  EXPECT_TRUE(grid.shown());
  EXPECT_TRUE(far->shown());
  EXPECT_EQ(far->refreshes, 0);
}

TEST(LazyDisplay, AGroupDecidedWholeShowsTheHiddenGroupsBelowIt) {
  // A short note: its root is under 1000 px, its lines stand hidden in an empty box and one
  // child group is hidden; all of them are shown, and a second pass finds nothing to switch.
  FakeGroup root(1000, 900);
  FakeRange lines(1000, 5);
  root.ranges = {&lines};
  FakeGroup *hidden = root.add(1500, 100);
  hidden->setShown(false);
  FakeGroup *shown = root.add(1600, 100);
  EXPECT_TRUE(LazyDisplay::showUpdate(root, kView));
  EXPECT_EQ(lines.shown, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(hidden->shown());
  EXPECT_EQ(shown->refreshes, 0);
  root.ranges.clear();  // the run built them
  EXPECT_FALSE(LazyDisplay::showUpdate(root, kView));
}

TEST(LazyDisplay, AHiddenGroupIsNeverDescendedInto) {
  FakeGroup g(5000, 1500);
  FakeGroup *child = g.add(5000, 100);
  LazyDisplay::showUpdate(g, kView);
  EXPECT_FALSE(g.shown());
  EXPECT_EQ(child->storedHeight, -1);
}

TEST(LazyDisplay, AnEmptyBoxOfHiddenGroupsShowsThoseWithinReachOnly) {
  FakeGroup list(0, 5000);
  FakeRange before(0, 10), near(1000, 30), after(4000, 10);
  list.ranges = {&before, &near, &after};
  EXPECT_TRUE(LazyDisplay::showUpdate(list, kView));
  EXPECT_EQ(before.shown, (std::vector<int>{4, 5, 6, 7, 8, 9}));  // bottoms from 500 on
  std::vector<int> expected;
  for (int i = 0; i <= 10; ++i) expected.push_back(i);  // tops up to 2000
  EXPECT_EQ(near.shown, expected);
  EXPECT_LE(near.measured, 12);  // not walked past the reach
  EXPECT_TRUE(after.shown.empty());
  EXPECT_EQ(after.measured, 0);  // out of reach as a whole: never walked
  FakeRange far(3000, 5);
  FakeGroup quiet(0, 5000);
  quiet.ranges = {&far};
  EXPECT_FALSE(LazyDisplay::showUpdate(quiet, kView));  // nothing switched
}

// A view far down a range of a million groups finds its groups by a search over the stacked
// heights: only the groups near the view are measured one by one.
TEST(LazyDisplay, AViewFarDownALongRangeIsFoundWithoutWalkingTheGroupsAbove) {
  struct Stacked : FakeRange {
    using FakeRange::FakeRange;
    qreal heightBefore(int i) const override {
      ++searched;
      return 100.0 * i;
    }
    mutable int searched = 0;
  };
  Stacked lines(0, 1'000'000);  // 100 px each
  FakeGroup list(0, 1e8);
  list.ranges = {&lines};
  const QRectF view(0, 50'000'050, 600, 500);  // from group 500,000 (half way in) to 500,005
  EXPECT_TRUE(LazyDisplay::showUpdate(list, view));
  std::vector<int> expected;
  for (int i = 499'995; i <= 500'010; ++i)
    expected.push_back(i);  // bottoms from 49,999,550 on, tops up to 50,001,050
  EXPECT_EQ(lines.shown, expected);
  EXPECT_LE(lines.measured, 17);
  EXPECT_LE(lines.searched, 25);
}

// A pass that shows only within the view (a build's first frame) builds what the view shows,
// keeps what is shown within the reach and still hides what lies beyond it.
TEST(LazyDisplay, AShorterShowReachShowsLessAndHidesNoMore) {
  FakeGroup list(0, 5000);
  FakeRange lines(1000, 10);  // 100 px each, the view from y 1000 to 1500
  list.ranges = {&lines};
  FakeGroup *shownNear = list.add(1700, 100);  // below the view, within reach
  FakeGroup *hiddenNear = list.add(1800, 100);
  hiddenNear->setShown(false);
  FakeGroup *shownFar = list.add(2100, 100);  // beyond the reach
  EXPECT_TRUE(LazyDisplay::showUpdate(list, kView, /*showReach*/ 0));
  EXPECT_EQ(lines.shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // tops up to 1500
  EXPECT_TRUE(shownNear->shown());
  EXPECT_EQ(shownNear->refreshes, 0);
  EXPECT_FALSE(hiddenNear->shown());
  EXPECT_FALSE(shownFar->shown());
  // The whole reach in the next pass.
  EXPECT_TRUE(LazyDisplay::showUpdate(list, kView));
  EXPECT_TRUE(hiddenNear->shown());
}

// The heights of a run: measured corrections of any stretch equal those summed one by one, over
// runs that end inside a bucket, at one, and long ones; a group measured again replaces its own.
TEST(LazyHeights, AStretchsCorrectionIsTheSumOfItsGroups) {
  std::mt19937 rng(18);
  for (int count : {1, 63, 64, 65, 1000, 100'000}) {
    SCOPED_TRACE(count);
    LazyHeights h(count, 27);
    std::vector<qreal> delta(size_t(count), 0);
    EXPECT_EQ(h.correction(0, count), 0);  // nothing measured
    for (int m = 0; m < 300; ++m) {
      const int i = int(rng() % unsigned(count));
      const qreal height = 10 + rng() % 50, estimate = 27 * (1 + rng() % 3);
      h.measured(i, height, estimate);
      delta[size_t(i)] = height - estimate;
    }
    for (int q = 0; q < 200; ++q) {
      int from = int(rng() % unsigned(count + 1)), to = int(rng() % unsigned(count + 1));
      if (from > to) std::swap(from, to);
      qreal expected = 0;
      for (int j = from; j < to; ++j) expected += delta[size_t(j)];
      ASSERT_NEAR(h.correction(from, to), expected, 1e-6) << from << ".." << to;
      if (from < count) {
        ASSERT_EQ(h.correctionAt(from), delta[size_t(from)]);
      }
    }
  }
}

}  // namespace
