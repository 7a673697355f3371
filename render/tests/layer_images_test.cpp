#include <gtest/gtest.h>

#include "render/layer_images.h"
#include "render/render_host.h"
#include "test_boxes.h"

namespace {

// A line scrolled out of view gives its layer's image back and the line scrolled in takes it:
// the new layer shows only what it paints, never the pixels the image held.
TEST(LayerImages, ALayerMadeFromAKeptImageShowsOnlyItsOwnPaint) {
  RenderHost host;
  host.resize(200, 100);
  auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100), HitBehavior::opaque, Qt::white));
  auto addRow = [&](QColor ink) {
    auto *row = root->addChild(std::make_unique<FixedBox>(QSizeF(200, 30)));
    row->addChild(std::make_unique<FixedBox>(QSizeF(40, 20), HitBehavior::opaque, ink));
    row->setRepaintBoundary(true);
    return row;
  };
  RenderBox *red = addRow(Qt::red);
  host.pump();
  ASSERT_EQ(host.frame().pixelColor(10, 10), QColor(Qt::red));
  root->removeChild(red);
  addRow(QColor(0, 0, 255, 100));  // translucent: what lies below shows through
  host.pump();
  EXPECT_EQ(host.frame(), host.renderToImage());
  const QColor c = host.frame().pixelColor(10, 10);
  EXPECT_EQ(c.red(), c.green()) << "white under blue, no red";
}

// An image is kept only while no one else shares it and within the budget; a take of its size
// gets it back, a take of another size a new image.
TEST(LayerImages, KeepsUnsharedImagesWithinTheBudgetAndHandsThemOutBySize) {
  QImage a(64, 16, QImage::Format_ARGB32_Premultiplied);
  const uchar *bits = a.constBits();
  layer_images::give(a);
  EXPECT_TRUE(a.isNull());
  const QImage otherSize = layer_images::take({64, 17});
  EXPECT_NE(otherSize.constBits(), bits);
  const QImage back = layer_images::take({64, 16});
  EXPECT_EQ(back.constBits(), bits);
  EXPECT_NE(layer_images::take({64, 16}).constBits(), bits) << "taken once";

  QImage shared(64, 16, QImage::Format_ARGB32_Premultiplied);
  const QImage other = shared;
  layer_images::give(shared);
  EXPECT_NE(layer_images::take({64, 16}).constBits(), other.constBits());

  // Past the budget the image is freed: a take of its size finds nothing it marked.
  constexpr QRgb kMark = 0x12345678;
  QImage huge(4096, 2048, QImage::Format_ARGB32_Premultiplied);
  huge.fill(kMark);
  layer_images::give(huge);
  EXPECT_NE(layer_images::take({4096, 2048}).pixel(0, 0), kMark);
}

}  // namespace
