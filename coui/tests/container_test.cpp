#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "coui/co_padding.h"
#include "coui/my_container.h"

namespace {

class SizedLeaf : public RenderBox {
 public:
  explicit SizedLeaf(QSizeF s) : want(s) {}
  QSizeF want;
  BoxConstraints seen;

 protected:
  void performLayout() override {
    seen = constraints();
    setSize(constraints().constrain(want));
  }
};

TEST(CoContainerTest, HeightWithoutWidthPutsNoLimitOnTheChild) {
  auto leaf = std::make_unique<SizedLeaf>(QSizeF(30, 500));
  SizedLeaf *child = leaf.get();
  auto box = CoContainer{.child = std::move(leaf), .height = 40}.build();
  box->layout(BoxConstraints::loose({300, 1000}));
  EXPECT_EQ(child->seen, BoxConstraints::loose({300, 1000}));
  EXPECT_EQ(box->size(), QSizeF(30, 500));
}

TEST(CoContainerTest, WidthFixesTheWidthAndWidthWithHeightFixBoth) {
  auto onlyWidth = CoContainer{.child = std::make_unique<SizedLeaf>(QSizeF(30, 20)), .width = 80}.build();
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
  auto leaf = std::make_unique<SizedLeaf>(QSizeF(10, 10));
  SizedLeaf *child = leaf.get();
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

/// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
      worst = std::max({worst, std::abs(ca.red() - cb.red()), std::abs(ca.green() - cb.green()),
                        std::abs(ca.blue() - cb.blue())});
    }
  return worst;
}

// A rounded box far taller than the clip (a code cell behind one repainted line) paints inside
// the clip what it paints there when painted whole, at rows between its corners and on them. Qt's
// antialiased strokes differ by a level or two between a clipped and a whole paint of one path,
// so the pictures are compared within that.
TEST(CoContainerTest, ARoundedBoxPaintsInsideAClipWhatItPaintsWhole) {
  for (const qreal border : {0.0, 0.8, 2.0}) {
    SCOPED_TRACE(testing::Message() << "border " << border);
    CoBoxDecoration deco = CoBoxDecoration::bordered({QColor(90, 90, 90), border}, QColor(255, 248, 225));
    deco.borderRadius = 6;
    const QRectF box(10.4, 3.3, 120.2, 3000);
    auto paint = [&](std::optional<QRect> clip) {
      QImage img(150, 3020, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::white);
      QPainter p(&img);
      if (clip) p.setClipRect(*clip);
      deco.paint(p, box);
      p.end();
      return clip ? img.copy(*clip) : img;
    };
    const QImage whole = paint(std::nullopt);
    for (const QRect clip : {QRect(0, 1500, 150, 27), QRect(60, 800, 20, 5), QRect(0, 0, 150, 12),
                             QRect(0, 2990, 150, 30), QRect(5, 9, 140, 40)})
      EXPECT_LE(largestDifference(paint(clip), whole.copy(clip)), 3)
          << "rows " << clip.y() << " +" << clip.height();
  }
}

}  // namespace
