// Dashed borders: how the outline is cut and what the decorated box reserves and paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "coui/my_box_decoration.h"

namespace {

// The drawn pieces of a dashed path (subpaths with some length) and their lengths.
std::vector<qreal> dashLengths(const QPainterPath &dashed) {
  std::vector<qreal> out;
  for (const QPolygonF &piece : dashed.toSubpathPolygons()) {
    qreal len = 0;
    for (int i = 1; i < piece.size(); ++i) len += QLineF(piece[i - 1], piece[i]).length();
    if (len > 1e-6) out.push_back(len);
  }
  return out;
}

TEST(DashPath, CutsAContourIntoThePatternsPieces) {
  QPainterPath box;
  box.addRect(0, 0, 100, 40);
  const std::vector<qreal> dashes = dashLengths(dashPath(box, {5, 5}));
  ASSERT_EQ(dashes.size(), 28u);  // 280 px of outline, 10 px a dash and its gap
  for (qreal d : dashes) EXPECT_NEAR(d, 5, 1e-6);
}

TEST(DashPath, DashesGoRoundCornersAndCarryThePatternOverContours) {
  // A dash that reaches a corner goes on along the next side: 30 px sides, 8 drawn, 4 skipped.
  QPainterPath square;
  square.addRect(0, 0, 30, 30);
  const std::vector<qreal> dashes = dashLengths(dashPath(square, {8, 4}));
  EXPECT_EQ(dashes.size(), 10u);  // 120 px: ten dashes, each whole across its corner
  for (qreal d : dashes) EXPECT_NEAR(d, 8, 1e-6);

  // Two contours of 7 px with [5, 5]: the second starts in the first one's gap.
  QPainterPath two;
  two.moveTo(0, 0);
  two.lineTo(7, 0);
  two.moveTo(0, 10);
  two.lineTo(7, 10);
  const std::vector<qreal> pieces = dashLengths(dashPath(two, {5, 5}));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0], 5, 1e-6);
  EXPECT_NEAR(pieces[1], 4, 1e-6);  // 3 px of gap left, then 4 px of dash to the end
}

TEST(DashPath, RoundedCornersAreFollowed) {
  QPainterPath rounded;
  rounded.addRoundedRect(0, 0, 100, 40, 8, 8);
  const std::vector<qreal> dashes = dashLengths(dashPath(rounded, {5, 5}));
  // The outline is shorter than the square one by the corners' cut: 280 - 8 * (4 - pi).
  const qreal length = 280 - 8 * (4 - M_PI);
  EXPECT_NEAR(qreal(dashes.size()), length / 10, 1.0);
}

TEST(DashPath, ABadPatternLeavesTheLineWhole) {
  QPainterPath line;
  line.moveTo(0, 0);
  line.lineTo(50, 0);
  for (const std::vector<qreal> &pattern : {std::vector<qreal>{}, {5, 0}, {-1, 5}}) {
    EXPECT_EQ(dashLengths(dashPath(line, pattern)), std::vector<qreal>{50});
  }
}

TEST(DashedDecoration, ReservesOnePixelAndPaintsOnlyTheDashes) {
  const CoBoxDecoration d =
      CoBoxDecoration::dashedBorder(DashPathBorder::all(Qt::red, {5, 5}, 0.8), std::nullopt);
  EXPECT_EQ(d.padding(), QMarginsF(1, 1, 1, 1));  // whatever the dash's width
  QImage img(100, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    d.paint(p, QRectF(0, 0, 100, 40));
  }
  // Along the top edge: red where a dash is drawn (2.5 px into it), white in its gap, never the
  // sides' black.
  const QColor inDash = img.pixelColor(2, 0), inGap = img.pixelColor(7, 0);
  EXPECT_GT(inDash.red(), 200);
  EXPECT_LT(inDash.green(), 200);
  EXPECT_EQ(inGap, QColor(Qt::white));
  EXPECT_NE(img.pixelColor(2, 0), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));
}

}  // namespace
