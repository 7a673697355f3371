#include <gtest/gtest.h>

#include "coui/co_colored_box.h"
#include "coui/co_padding.h"
#include "coui/expand_resizer.h"
#include "coui/measure_size.h"
#include "render/render_flex.h"
#include "render/render_host.h"

namespace {

/// A leaf of a fixed size that is hit anywhere when opaque.
class Leaf : public RenderBox {
 public:
  explicit Leaf(QSizeF s, HitBehavior b = HitBehavior::deferToChild) : want(s) { setHitBehavior(b); }
  QSizeF want;
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? want.width() : want.height();
  }

 protected:
  void performLayout() override { setSize(constraints().constrain(want)); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(want); }
};

bool onPath(const HitTestResult &r, const RenderBox *b) {
  return std::any_of(r.path().begin(), r.path().end(), [&](auto &e) { return e.box.get() == b; });
}

TEST(CoPaddingTest, EmptyPaddingTakesThePaddingAsItsSize) {
  CoPadding pad(EdgeInsets::ltrb(5, 3, 5, 3));
  pad.layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(pad.size(), QSizeF(10, 6));
  EXPECT_EQ(pad.dryLayout(BoxConstraints::loose({100, 100})), QSizeF(10, 6));
  EXPECT_EQ(pad.minIntrinsicWidth(kInfinity), 10);
}

TEST(CoPaddingTest, ChildIsPlacedInsideAndIntrinsicsAddThePadding) {
  CoPadding pad(EdgeInsets::ltrb(5, 3, 7, 1), std::nullopt, std::make_unique<Leaf>(QSizeF(20, 10)));
  pad.layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(pad.size(), QSizeF(32, 14));
  EXPECT_EQ(pad.child()->offset(), QPointF(5, 3));
  EXPECT_EQ(pad.maxIntrinsicWidth(50), 32);
  EXPECT_EQ(pad.minIntrinsicHeight(1), 14);  // the extent less the padding stops at 0
  pad.layout(BoxConstraints::tight({20, 20}));
  EXPECT_EQ(pad.child()->size(), QSizeF(8, 16));  // constraints shrink by the padding
}

TEST(CoPaddingTest, DirectionalPaddingFollowsTheTextDirection) {
  CoPadding pad(EdgeInsets::fromStart(8, 0, 2, 0), std::nullopt, std::make_unique<Leaf>(QSizeF(10, 10)));
  pad.setTextDirection(Qt::RightToLeft);
  pad.layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(pad.child()->offset(), QPointF(2, 0));
}

TEST(CoPaddingTest, LeftHitStripLetsPointersThroughAndTheRestIsHit) {
  struct Case {
    qreal x;
    bool hit;
  };
  for (const Case c : {Case{4, false}, Case{4.99, false}, Case{5, true}, Case{9, true}}) {
    CoPadding pad(EdgeInsets::ltrb(5, 3, 5, 3), EdgeInsets::ltrb(5, 0, 0, 0));
    pad.layout(BoxConstraints::loose({100, 100}));
    HitTestResult r;
    EXPECT_EQ(pad.hitTest(r, {c.x, 2}), c.hit) << c.x;
    EXPECT_EQ(onPath(r, &pad), c.hit) << c.x;
  }
  CoPadding whole(EdgeInsets::ltrb(5, 3, 5, 3));  // no strip: the padding catches everywhere
  whole.layout(BoxConstraints::loose({100, 100}));
  HitTestResult r;
  EXPECT_TRUE(whole.hitTest(r, {0, 0}));
}

TEST(CoColoredBoxTest, LetsPointersThroughToTheBoxBeneath) {
  RenderBox stack;
  auto *beneath = stack.addChild(std::make_unique<Leaf>(QSizeF(50, 50), HitBehavior::opaque));
  auto *colored = stack.addChild(
      std::make_unique<CoColoredBox>(Qt::red, std::nullopt, std::make_unique<Leaf>(QSizeF(50, 50))));
  stack.layout(BoxConstraints::tight({50, 50}));
  HitTestResult r;
  EXPECT_TRUE(stack.hitTest(r, {10, 10}));
  EXPECT_EQ(r.path()[0].box.get(), colored);  // on the path, yet not the end of it
  EXPECT_TRUE(onPath(r, beneath));
}

QImage paintOf(RenderBox &b, QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  b.paint(p, {2, 2});
  return img;
}

TEST(CoColoredBoxTest, LeftAndTopInsetsShiftTheFillBeyondTheBox) {
  CoColoredBox box(Qt::red, QMarginsF(1, 1, 0, 0));
  box.layout(BoxConstraints::tight({10, 10}));
  const QImage img = paintOf(box, {20, 20});  // the box covers (2,2)..(11,11)
  EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(12, 12), QColor(Qt::red));  // one pixel beyond the right and bottom
  EXPECT_EQ(img.pixelColor(13, 12), QColor(Qt::white));
  EXPECT_EQ(box.overflow(), QMarginsF(0, 0, 1, 1));
}

TEST(CoColoredBoxTest, ZeroSizedBoxPaintsNoFillButStillItsChild) {
  struct Counted : Leaf {
    using Leaf::Leaf;
    int paints = 0;
    void paint(QPainter &, QPointF) override { ++paints; }
  };
  auto child = std::make_unique<Counted>(QSizeF(10, 10));
  Counted *counted = child.get();
  CoColoredBox box(Qt::red, std::nullopt, std::move(child));
  box.layout(BoxConstraints::tight({0, 10}));
  const QImage img = paintOf(box, {20, 20});
  EXPECT_EQ(img.pixelColor(2, 5), QColor(Qt::white));
  EXPECT_EQ(counted->paints, 1);
}

TEST(CustomDrawTest, DrawsUnderTheChildWithItsOffsetAndIsOpaque) {
  QPointF seenOffset;
  QSizeF seenSize;
  CustomDraw draw([&](QPainter &p, QPointF o, RenderBox &b) {
    seenOffset = o;
    seenSize = b.size();
    p.fillRect(QRectF(o, b.size()), Qt::blue);
  });
  draw.layout(BoxConstraints::tight({5, 5}));
  const QImage img = paintOf(draw, {10, 10});
  EXPECT_EQ(seenOffset, QPointF(2, 2));
  EXPECT_EQ(seenSize, QSizeF(5, 5));
  EXPECT_EQ(img.pixelColor(6, 6), QColor(Qt::blue));
  HitTestResult r;
  EXPECT_TRUE(draw.hitTest(r, {1, 1}));
}

TEST(CoPaddingTest, RowOfCellsFindsTheDividerWithinItsHitPadding) {
  RenderFlex row(RenderFlex::Axis::horizontal, RenderFlex::Cross::stretch);
  auto cell = [] {
    return std::make_unique<CoPadding>(EdgeInsets::ltrb(5, 3, 5, 3), EdgeInsets::ltrb(5, 0, 0, 0),
                                       std::make_unique<Leaf>(QSizeF(40, 10)));
  };
  auto *left = row.addChild(cell());
  auto *divider = row.addChild(std::make_unique<ExpandResizer>());
  divider->hitPadding = QMarginsF(5, 0, 5, 0);
  auto *right = row.addChild(cell());
  row.layout(BoxConstraints::loose({200, 16}));
  ASSERT_EQ(divider->offset().x(), 50);
  for (const qreal x : {46.0, 53.0}) {  // 4 px left of the divider, 3 px into the right cell
    HitTestResult r({x, 8});
    EXPECT_TRUE(row.hitTest(r, {x, 8}) == (x < 50)) << x;  // the right cell's strip lets it through
    EXPECT_TRUE(onPath(r, divider)) << x;
    EXPECT_EQ(onPath(r, left), x < 50) << x;
    EXPECT_FALSE(onPath(r, right)) << x;
  }
}

struct InHost : ::testing::Test {
  RenderHost host;
  void SetUp() override { host.resize(100, 100); }
};

TEST_F(InHost, MeasureSizeReportsOncePerChangeAfterTheFrame) {
  std::vector<QSizeF> reports;
  auto leaf = std::make_unique<Leaf>(QSizeF(30, 10));
  Leaf *child = leaf.get();
  auto *wrapper = host.setRoot(std::make_unique<RenderBox>());  // loose constraints for the measure
  auto *measure = wrapper->addChild(
      std::make_unique<MeasureSize>([&](QSizeF s) { reports.push_back(s); }, std::move(leaf)));
  host.flushLayout();
  EXPECT_TRUE(reports.empty());  // never during layout
  host.pump();
  EXPECT_EQ(reports, (std::vector<QSizeF>{{30, 10}}));
  for (int i = 0; i < 3; ++i) {  // relayouts with the same size report nothing
    measure->markNeedsLayout();
    host.pump();
  }
  EXPECT_EQ(reports.size(), 1u);
  child->want = {40, 10};
  child->markNeedsLayout();
  host.pump();
  EXPECT_EQ(reports, (std::vector<QSizeF>{{30, 10}, {40, 10}}));
}

TEST_F(InHost, MeasureSizeDestroyedBeforeTheFrameEndsReportsNothing) {
  int reports = 0;
  auto *wrapper = host.setRoot(std::make_unique<RenderBox>());
  wrapper->addChild(
      std::make_unique<MeasureSize>([&](QSizeF) { ++reports; }, std::make_unique<Leaf>(QSizeF(1, 1))));
  host.flushLayout();
  wrapper->clearChildren();
  host.pump();
  EXPECT_EQ(reports, 0);
}

TEST_F(InHost, MeasurePosReportsOffsetsRelativeToTheRepaintBoundary) {
  std::vector<QPointF> seen;
  auto *outer = host.setRoot(std::make_unique<RenderBox>());
  auto *boundary = outer->addChild(
      std::make_unique<CoPadding>(EdgeInsets::ltrb(7, 9, 0, 0), std::nullopt,
                                  std::make_unique<MeasurePos>([&](QPointF o) { seen.push_back(o); },
                                                               std::make_unique<Leaf>(QSizeF(5, 5)))));
  host.flushLayout();
  boundary->setOffset({20, 30});
  host.pump();
  host.repaintAll();
  host.pump();  // every paint reports, changed or not
  EXPECT_EQ(seen, (std::vector<QPointF>{{27, 39}, {27, 39}}));
  boundary->setRepaintBoundary(true);
  host.pump();
  EXPECT_EQ(seen.back(), QPointF(7, 9));
}

}  // namespace
