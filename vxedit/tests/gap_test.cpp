// Gaps: fixed sizes, hits that pass on, retry points; the tree painter's lines.
#include <gtest/gtest.h>

#include "render/render_flex.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/group_painters.h"

namespace {

class Opaque : public RenderBox {
 public:
  Opaque() { setHitBehavior(HitBehavior::opaque); }

 protected:
  void performLayout() override { setSize(constraints().constrain({constraints().maxWidth, 20})); }
};

TEST(Gap, AGivenSizeHoldsWhateverTheParentAllows) {
  RenderVxeGap both(30, 10, 0, -5);
  both.layout(BoxConstraints{0, 500, 0, 500});
  EXPECT_EQ(both.size(), QSizeF(30, 10));
  RenderVxeGap tall(std::nullopt, 15, 0, 5);
  tall.layout(BoxConstraints{200, 200, 0, kInfinity});
  EXPECT_EQ(tall.size(), QSizeF(200, 15));
  EXPECT_EQ(tall.maxIntrinsicHeight(100), 15);
}

TEST(Gap, AHitInsideIsRecordedButPassesOn) {
  RenderFlex row(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch, RenderFlex::MainSize::min);
  Opaque *above = row.addChild(std::make_unique<Opaque>());
  RenderVxeGap *gap = row.addChild(std::make_unique<RenderVxeGap>(std::nullopt, 10, 0, -5));
  Opaque *below = row.addChild(std::make_unique<Opaque>());
  row.layout(BoxConstraints{300, 300, 0, kInfinity});
  HitTestResult r({50, 25});
  EXPECT_FALSE(gap->hitTest(r, {50, 5}));
  ASSERT_EQ(r.path().size(), 1u);
  EXPECT_FALSE(gap->hitTest(r, {50, 12}));  // outside: nothing recorded
  EXPECT_EQ(r.path().size(), 1u);

  // A click 5 px into the gap is retried 5 px above it; in a top margin (+5 down) 5 px below it.
  EXPECT_EQ(gap->retryPoint({50, 25}), QPointF(50, 15));
  RenderVxeGap margin(std::nullopt, 15, 0, 5);
  margin.layout(BoxConstraints{300, 300, 0, kInfinity});
  EXPECT_EQ(margin.retryPoint({40, 3}), QPointF(40, 20));
  // A left margin (+5 across, 0 down) moves right of itself and keeps the click's height.
  RenderVxeGap left(22, std::nullopt, 5, 0);
  left.layout(BoxConstraints{0, 300, 100, 100});
  EXPECT_EQ(left.retryPoint({10, 60}), QPointF(37, 60));

  const auto editable = [&](RenderBox *b) { return b == above || b == below; };
  HitTestResult inGap({50, 25});
  row.hitTest(inGap, {50, 25});
  EXPECT_EQ(gapRetryPoint(inGap, editable), QPointF(50, 15));
  HitTestResult onLine({50, 35});
  row.hitTest(onLine, {50, 35});
  EXPECT_FALSE(gapRetryPoint(onLine, editable));
}

TEST(TreePainter, LinesOfARun) {
  TreeRunGeometry g;
  g.group = {4, 0};
  g.firstPara = {20, 10};
  g.firstHeight = 20;
  g.lastPara = {20, 90};
  g.lastHeight = 30;
  auto lines = treeRunLines(g);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QLineF(4, 20, 4, 105));
  g.parentHasParent = true;
  lines = treeRunLines(g);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], QLineF(4, 0, 4, 20));
  // One paragraph: a line of no length from its middle to its middle.
  g.lastPara = g.firstPara;
  g.lastHeight = g.firstHeight;
  EXPECT_EQ(treeRunLines(g)[0].length(), 0);
  // A "box" block as the run's first line starts at the group's top plus the paragraph height.
  g.firstIsBox = true;
  EXPECT_EQ(treeRunLines(g)[0].p1(), QPointF(4, 20));
  g.firstPara = {20, 30};
  EXPECT_EQ(treeRunLines(g)[0].p1(), QPointF(4, 20));
}

}  // namespace
