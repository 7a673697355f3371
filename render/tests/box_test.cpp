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

// Counts how often its intrinsic sizes and dry layouts are computed.
struct CountingBox : FixedBox {
  using FixedBox::FixedBox;
  mutable int computed = 0;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override {
    ++computed;
    return (isWidth(which) ? want.width() : want.height()) + RenderBox::computeIntrinsic(which, extent);
  }
  QSizeF computeDryLayout(const BoxConstraints &c) const override {
    ++computed;
    return FixedBox::computeDryLayout(c);
  }
};

TEST(IntrinsicCache, AnswersAreReusedUntilMarkNeedsLayoutDropsThemUpTheTree) {
  CountingBox parent({0, 0});
  auto *child = parent.addChild(std::make_unique<CountingBox>(QSizeF(30, 10)));
  parent.layout(BoxConstraints::tight({100, 100}));  // tight: the child's layout can't move it
  EXPECT_EQ(parent.maxIntrinsicWidth(kInfinity), 30);
  EXPECT_EQ(parent.maxIntrinsicWidth(kInfinity), 30);
  EXPECT_EQ(parent.minIntrinsicHeight(50), 10);
  EXPECT_EQ(parent.dryLayout(BoxConstraints::loose({5, 5})), QSizeF(0, 0));
  EXPECT_EQ(parent.dryLayout(BoxConstraints::loose({5, 5})), QSizeF(0, 0));
  EXPECT_EQ(parent.computed, 3);  // one per distinct question
  EXPECT_EQ(child->computed, 2);
  child->want = {45, 10};
  child->markNeedsLayout();
  // The parent was a relayout boundary, but its cached answers came from the child's.
  EXPECT_TRUE(parent.needsLayout());
  EXPECT_EQ(parent.maxIntrinsicWidth(kInfinity), 45);
  EXPECT_EQ(parent.computed, 4);
}

// Paints its own fill and counts how often it is painted.
struct PaintCounter : FixedBox {
  using FixedBox::FixedBox;
  int paints = 0;
  void paint(QPainter &p, QPointF offset) override {
    ++paints;
    FixedBox::paint(p, offset);
  }
};

QImage paintRoot(RenderBox &root) {
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  root.paint(p, {0, 0});
  return img;
}

TEST(RepaintBoundary, PaintsIntoALayerReusedWhileOnlyItsAncestorsRepaint) {
  FixedBox root({100, 100});
  auto *boundary = root.addChild(std::make_unique<PaintCounter>(QSizeF(40, 40)));
  auto *leaf =
      boundary->addChild(std::make_unique<PaintCounter>(QSizeF(10, 10), HitBehavior::opaque, Qt::red));
  root.layout(BoxConstraints::loose({100, 100}));
  boundary->setOffset({20, 30});
  leaf->setOffset({5, 5});
  boundary->setRepaintBoundary(true);
  paintRoot(root);
  const QImage again = paintRoot(root);
  EXPECT_EQ(leaf->paints, 1);  // the second frame drew the layer
  EXPECT_EQ(again.pixelColor(25, 35), QColor(Qt::red));
  EXPECT_EQ(again.pixelColor(24, 35), QColor(Qt::white));
  leaf->fill = Qt::blue;
  leaf->markNeedsPaint();
  EXPECT_TRUE(boundary->layerStale());
  EXPECT_EQ(paintRoot(root).pixelColor(25, 35), QColor(Qt::blue));
  EXPECT_EQ(leaf->paints, 2);
  leaf->want = {20, 20};
  leaf->markNeedsLayout();
  root.layout(BoxConstraints::loose({100, 100}));  // a layout inside the boundary stales it too
  EXPECT_EQ(paintRoot(root).pixelColor(40, 50), QColor(Qt::blue));
  EXPECT_EQ(leaf->paints, 3);
}

TEST(RepaintBoundary, AScalingPainterPaintsTheSubtreeDirectly) {
  FixedBox root({100, 100});
  auto *boundary =
      root.addChild(std::make_unique<PaintCounter>(QSizeF(40, 40), HitBehavior::opaque, Qt::red));
  root.layout(BoxConstraints::loose({100, 100}));
  boundary->setRepaintBoundary(true);
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(2, 2);
  root.paint(p, {0, 0});
  root.paint(p, {0, 0});
  p.end();
  EXPECT_EQ(boundary->paints, 2);
  EXPECT_EQ(img.pixelColor(79, 79), QColor(Qt::red));
}

TEST(Constraints, SatisfiedBySizesInsideThemOnly) {
  const BoxConstraints c{10, 20, 0, 5};
  EXPECT_TRUE(c.isSatisfiedBy({10, 0}));
  EXPECT_TRUE(c.isSatisfiedBy({20, 5}));
  EXPECT_FALSE(c.isSatisfiedBy({21, 5}));
  EXPECT_FALSE(c.isSatisfiedBy({15, -1}));
  EXPECT_FALSE(BoxConstraints{}.isSatisfiedBy({kInfinity, 0}));
}

#ifndef QT_NO_DEBUG
TEST(ConstraintsDeathTest, ADebugBuildStopsAtASizeOutsideTheConstraints) {
  struct Rogue : FixedBox {
    using FixedBox::FixedBox;
    void performLayout() override { setSize({500, 500}); }
  };
  Rogue r({1, 1});
  EXPECT_DEATH(r.layout(BoxConstraints::loose({10, 10})), "outside its constraints");
}
#endif

}  // namespace
