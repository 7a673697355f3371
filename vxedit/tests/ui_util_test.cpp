// The viewport search and the capture images.
#include <gtest/gtest.h>

#include <QPainter>

#include "vxedit/views/scroll_view.h"
#include "vxedit/views/ui_util.h"

namespace {

/// A box that paints its left half red and leaves the rest transparent.
class HalfRed : public RenderBox {
 public:
  void paint(QPainter &p, QPointF offset) override {
    p.fillRect(QRectF(offset, QSizeF(size().width() / 2, size().height())), Qt::red);
  }

 protected:
  void performLayout() override { setSize(constraints().biggest()); }
};

TEST(UiUtil, FindChildViewportWalksDepthFirst) {
  RenderBox row;
  RenderBox *first = row.insertChild(std::make_unique<RenderBox>());
  RenderBox *holder = first->insertChild(std::make_unique<RenderBox>());
  auto *inner = static_cast<VxeScrollView *>(holder->insertChild(std::make_unique<VxeScrollView>()));
  row.insertChild(std::make_unique<RenderBox>());  // the last child holds none
  EXPECT_EQ(findChildViewport(&row), inner);
  EXPECT_EQ(findChildViewport(row.child(1)), nullptr);
  EXPECT_EQ(findChildViewport(inner), nullptr);  // the box itself is not searched
}

TEST(UiUtil, CaptureIsOpaqueWhiteBehindAtThePixelRatio) {
  HalfRed box;
  box.layout(BoxConstraints::tight({40, 20}));
  const QImage shot = boundaryCaptureImage(box, 2);
  ASSERT_EQ(shot.size(), QSize(80, 40));
  EXPECT_EQ(shot.pixel(10, 20), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(70, 20), qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(shot.pixel(70, 20)), 255);

  const QByteArray png = img2png(shot);
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  QImage back;
  ASSERT_TRUE(back.loadFromData(png, "PNG"));
  EXPECT_EQ(back.size(), QSize(80, 40));
  EXPECT_EQ(back.pixel(10, 20), qRgb(255, 0, 0));
}

TEST(ScrollView, TheOffsetNeverLeavesTheContent) {
  VxeScrollView view;
  class Tall : public RenderBox {
   public:
    Tall() { setHitBehavior(HitBehavior::opaque); }

   protected:
    void performLayout() override { setSize({constraints().maxWidth, 1000}); }
  };
  view.setContent(std::make_unique<Tall>());
  std::vector<qreal> scrolls;
  view.onScroll = [&](qreal o) { scrolls.push_back(o); };
  view.layout(BoxConstraints::tight({300, 400}));
  EXPECT_EQ(view.maxScrollExtent(), 600);
  EXPECT_EQ(view.setScrollOffset(2000), 600);  // a drag past the end stops at it
  EXPECT_EQ(view.setScrollOffset(-50), 0);
  view.setScrollOffset(500);
  view.layout(BoxConstraints::tight({300, 800}));  // a taller window: less to scroll
  EXPECT_EQ(view.scrollOffset(), 200);
  EXPECT_EQ(scrolls, (std::vector<qreal>{600, 0, 500, 200}));
  HitTestResult r;
  view.hitTest(r, {10, 10});
  ASSERT_FALSE(r.path().empty());
  EXPECT_EQ(r.path().front().localPosition, QPointF(10, 210));
}

}  // namespace
