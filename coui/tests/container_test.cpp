#include <gtest/gtest.h>

#include "coui/co_padding.h"
#include "coui/my_container.h"

namespace {

class Leaf : public RenderBox {
 public:
  explicit Leaf(QSizeF s) : want(s) {}
  QSizeF want;
  BoxConstraints seen;

 protected:
  void performLayout() override {
    seen = constraints();
    setSize(constraints().constrain(want));
  }
};

TEST(CoContainerTest, HeightWithoutWidthPutsNoLimitOnTheChild) {
  auto leaf = std::make_unique<Leaf>(QSizeF(30, 500));
  Leaf *child = leaf.get();
  auto box = CoContainer{.child = std::move(leaf), .height = 40}.build();
  box->layout(BoxConstraints::loose({300, 1000}));
  EXPECT_EQ(child->seen, BoxConstraints::loose({300, 1000}));
  EXPECT_EQ(box->size(), QSizeF(30, 500));
}

TEST(CoContainerTest, WidthFixesTheWidthAndWidthWithHeightFixBoth) {
  auto onlyWidth = CoContainer{.child = std::make_unique<Leaf>(QSizeF(30, 20)), .width = 80}.build();
  onlyWidth->layout(BoxConstraints::loose({300, 300}));
  EXPECT_EQ(onlyWidth->size(), QSizeF(80, 20));
  auto both = CoContainer{.width = 80, .height = 25}.build();
  both->layout(BoxConstraints::loose({300, 300}));
  EXPECT_EQ(both->size(), QSizeF(80, 25));
}

TEST(CoContainerTest, EmptyContainerFillsBoundedAxesOnly) {
  auto box = CoContainer{.padding = EdgeInsets::all(2)}.build();
  box->layout(BoxConstraints(0, 300, 0, kInfinity));
  EXPECT_EQ(box->size(), QSizeF(300, 4));
}

TEST(CoContainerTest, PaddingAddsTheBorderAndPaintsColourDecorationAndForeground) {
  CoBoxDecoration deco = CoBoxDecoration::bordered({Qt::black, 2}, Qt::green);
  CoBoxDecoration front;
  front.right = {Qt::blue, 1};
  auto leaf = std::make_unique<Leaf>(QSizeF(10, 10));
  Leaf *child = leaf.get();
  auto box = CoContainer{.child = std::move(leaf),
                         .color = QColor(Qt::red),
                         .decoration = deco,
                         .foregroundDecoration = front,
                         .padding = EdgeInsets::all(3)}
                 .build();
  box->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(box->size(), QSizeF(20, 20));
  EXPECT_EQ(child->localToHost({}), QPointF(5, 5));
  QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  box->paint(p, {0, 0});
  p.end();
  EXPECT_EQ(img.pixelColor(0, 10), QColor(Qt::red));    // the colour covers the decoration's fill
  EXPECT_EQ(img.pixelColor(19, 10), QColor(Qt::blue));  // the foreground is on top
  EXPECT_EQ(img.pixelColor(25, 10), QColor(Qt::white));
  HitTestResult r;
  EXPECT_TRUE(box->hitTest(r, {1, 1}));  // the padding catches pointers
  EXPECT_NE(r.find<CoPadding>(), nullptr);
}

}  // namespace
