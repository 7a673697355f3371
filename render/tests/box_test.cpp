#include <gtest/gtest.h>

#include "render/render_box.h"
#include "test_boxes.h"

namespace {

std::vector<RenderBox *> pathOf(const HitTestResult &r) {
  std::vector<RenderBox *> out;
  for (auto &e : r.path()) out.push_back(e.box.get());
  return out;
}

TEST(BoxConstraints, DeflateConstrainAndBiggest) {
  const BoxConstraints c{10, 100, 0, kInfinity};
  const BoxConstraints d = c.deflate(QMarginsF(5, 3, 5, 3));
  EXPECT_EQ(d, (BoxConstraints{0, 90, 0, kInfinity}));
  EXPECT_EQ(c.constrain({200, 7}), QSizeF(100, 7));
  EXPECT_EQ(c.constrain({1, 7}), QSizeF(10, 7));
  EXPECT_EQ(c.biggest(), QSizeF(100, 0));
  EXPECT_TRUE(BoxConstraints::tight({3, 4}).isTight());
  EXPECT_FALSE(BoxConstraints::loose({3, 4}).isTight());
}

TEST(EdgeInsets, DirectionalInsetsFollowTheTextDirection) {
  const EdgeInsets d = EdgeInsets::fromStart(1, 2, 3, 4);
  EXPECT_EQ(d.resolve(Qt::LeftToRight), QMarginsF(1, 2, 3, 4));
  EXPECT_EQ(d.resolve(Qt::RightToLeft), QMarginsF(3, 2, 1, 4));
  EXPECT_EQ(EdgeInsets::ltrb(1, 2, 3, 4).resolve(Qt::RightToLeft), QMarginsF(1, 2, 3, 4));
}

// A stack of two siblings over a parent: which behaviour lets the point reach what.
struct HitCase {
  HitBehavior top;
  bool topOnPath, bottomOnPath, hit;
};

class HitBehaviours : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitBehaviours, DecideWhatBeneathIsTested) {
  const HitCase c = GetParam();
  FixedBox parent({100, 100});
  auto *bottom = parent.addChild(std::make_unique<FixedBox>(QSizeF(100, 100), HitBehavior::opaque));
  auto *top = parent.addChild(std::make_unique<FixedBox>(QSizeF(50, 50), c.top));
  parent.layout(BoxConstraints::loose({100, 100}));
  HitTestResult r({10, 10});
  EXPECT_EQ(parent.hitTest(r, {10, 10}), c.hit);
  const auto path = pathOf(r);
  EXPECT_EQ(std::count(path.begin(), path.end(), top) == 1, c.topOnPath);
  EXPECT_EQ(std::count(path.begin(), path.end(), bottom) == 1, c.bottomOnPath);
}

INSTANTIATE_TEST_SUITE_P(Render, HitBehaviours,
                         ::testing::Values(HitCase{HitBehavior::opaque, true, false, true},
                                           HitCase{HitBehavior::translucent, true, true, true},
                                           HitCase{HitBehavior::deferToChild, false, true, true}));

TEST(HitTest, PathIsInnermostFirstWithLocalPositions) {
  FixedBox outer({200, 200});
  auto *mid = outer.addChild(std::make_unique<FixedBox>(QSizeF(100, 100), HitBehavior::translucent));
  auto *inner = mid->addChild(std::make_unique<FixedBox>(QSizeF(20, 20), HitBehavior::opaque));
  outer.layout(BoxConstraints::loose({200, 200}));
  mid->setOffset({50, 50});
  inner->setOffset({10, 10});
  HitTestResult r({65, 70});
  ASSERT_TRUE(outer.hitTest(r, {65, 70}));
  // The outer box defers to its children and is on the path because one was hit.
  EXPECT_EQ(pathOf(r), (std::vector<RenderBox *>{inner, mid, &outer}));
  EXPECT_EQ(r.path()[0].localPosition, QPointF(5, 10));
  EXPECT_EQ(r.path()[0].origin, QPointF(60, 60));
  EXPECT_EQ(r.find<FixedBox>(), inner);
  EXPECT_EQ(inner->localToHost({1, 1}), QPointF(61, 61));
}

TEST(HitTest, RightAndBottomEdgesAreOutside) {
  FixedBox b({10, 10}, HitBehavior::opaque);
  b.layout(BoxConstraints::loose({10, 10}));
  HitTestResult r;
  EXPECT_TRUE(b.hitTest(r, {0, 0}));
  EXPECT_FALSE(b.hitTest(r, {10, 5}));
  EXPECT_FALSE(b.hitTest(r, {5, 10}));
}

TEST(Layout, SkipsWhenNothingChangedAndRedoesWhenMarked) {
  FixedBox parent({100, 100});
  auto *child = parent.addChild(std::make_unique<FixedBox>(QSizeF(10, 10)));
  parent.layout(BoxConstraints::loose({100, 100}));
  parent.layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(parent.layouts, 1);
  EXPECT_EQ(child->layouts, 1);
  child->markNeedsLayout();  // the parent uses the child's size: it is dirty too
  EXPECT_TRUE(parent.needsLayout());
  parent.layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(parent.layouts, 2);
  EXPECT_EQ(child->layouts, 2);
}

TEST(BoxPtr, ReadsNullOnceTheBoxIsDestroyed) {
  auto parent = std::make_unique<FixedBox>(QSizeF(1, 1));
  BoxPtr<FixedBox> child = parent->addChild(std::make_unique<FixedBox>(QSizeF(1, 1)));
  BoxPtr<FixedBox> p = parent.get();
  EXPECT_TRUE(child);
  auto taken = parent->removeChild(child.get());
  EXPECT_TRUE(child);  // alive, just not in the tree
  taken.reset();
  EXPECT_FALSE(child);
  parent.reset();
  EXPECT_EQ(p.get(), nullptr);
}

TEST(Paint, RepaintBoundaryChildrenSeeOffsetsFromTheBoundary) {
  FixedBox root({100, 100});
  auto *boundary = root.addChild(std::make_unique<FixedBox>(QSizeF(50, 50)));
  auto *leaf =
      boundary->addChild(std::make_unique<FixedBox>(QSizeF(10, 10), HitBehavior::deferToChild, Qt::red));
  root.layout(BoxConstraints::loose({100, 100}));
  boundary->setOffset({20, 30});
  leaf->setOffset({5, 5});
  boundary->setRepaintBoundary(true);
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  root.paint(p, {0, 0});
  p.end();
  EXPECT_EQ(leaf->paintOffsets.back(), QPointF(5, 5));
  EXPECT_EQ(img.pixelColor(25, 35), QColor(Qt::red));  // but it lands where it belongs
  EXPECT_EQ(img.pixelColor(24, 35), QColor(Qt::white));
}

}  // namespace
