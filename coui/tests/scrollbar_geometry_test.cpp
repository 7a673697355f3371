#include "coui/scrollbar_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QSizeF kSize(1000, 500);

CoScrollMetrics metrics(double pixels, double max, double viewport = 500) {
  return {0, max, pixels, viewport};
}

}  // namespace

TEST(ScrollbarGeometry, RightSideBarSitsAgainstTheEdge) {
  const CoScrollbarLook look;
  EXPECT_DOUBLE_EQ(coScrollbarBarX(kSize, look), 990);
  const auto g = coScrollbarGeometry(metrics(0, 500), CoAxisDirection::down, kSize, look);
  EXPECT_TRUE(g.paintable);
  EXPECT_EQ(g.track, QRectF(988, 0, 12, 500));
  EXPECT_EQ(g.thumb, QRectF(990, 0, 8, 250));
  EXPECT_EQ(g.border, QLineF(988, 0, 988, 500));
}

TEST(ScrollbarGeometry, PaddingMovesTheBarInward) {
  CoScrollbarLook look;
  look.padding = QMarginsF(0, 10, 6, 20);
  EXPECT_DOUBLE_EQ(coScrollbarBarX(kSize, look), 984);
  const auto g = coScrollbarGeometry(metrics(0, 470), CoAxisDirection::down, kSize, look);
  EXPECT_EQ(g.track, QRectF(982, 10, 12, 470));
  EXPECT_DOUBLE_EQ(g.thumbOffset, 10);
}

TEST(ScrollbarGeometry, ThumbLengthAndOffsetFollowTheVisibleShare) {
  const auto g = coScrollbarGeometry(metrics(250, 500), CoAxisDirection::down, kSize, CoScrollbarLook{});
  EXPECT_DOUBLE_EQ(g.thumbExtent, 250);
  EXPECT_DOUBLE_EQ(g.thumbOffset, 125);
  EXPECT_DOUBLE_EQ(coThumbScrollOffset(metrics(250, 500), g), 125);
  EXPECT_DOUBLE_EQ(coTrackToScroll(metrics(250, 500), g, 125), 250);
}

TEST(ScrollbarGeometry, ReversedAxisRunsTheThumbFromTheOtherEnd) {
  const auto g = coScrollbarGeometry(metrics(0, 500), CoAxisDirection::up, kSize, CoScrollbarLook{});
  EXPECT_DOUBLE_EQ(g.thumbOffset, 250);
}

TEST(ScrollbarGeometry, MinimumThumbLengths) {
  struct Case {
    const char *name;
    CoScrollMetrics m;
    QSizeF size;
    double thumb;
  };
  const Case cases[] = {
      {"long document, scrolled normally", metrics(500000, 1e6), kSize, 48},
      {"track shorter than the minimum", metrics(500, 1e6, 30), QSizeF(1000, 30), 30},
      {"at the start: overscroll rule, nothing overscrolled", metrics(0, 1e6), kSize, 48},
      {"overscrolled by 10%: minimum halves", metrics(-50, 1e6), kSize, 24},
      {"overscrolled by 20% or more: the overscroll minimum", metrics(-150, 1e6), kSize, 18},
      {"overscrolled past the end", metrics(1e6 + 100, 1e6), kSize, 18},
  };
  for (const Case &c : cases) {
    const auto g = coScrollbarGeometry(c.m, CoAxisDirection::down, c.size, CoScrollbarLook{});
    EXPECT_DOUBLE_EQ(g.thumbExtent, c.thumb) << c.name;
  }
}

TEST(ScrollbarGeometry, LeftAndBottomSides) {
  CoScrollbarLook rtl;
  rtl.rightToLeft = true;
  const auto left = coScrollbarGeometry(metrics(0, 500), CoAxisDirection::down, kSize, rtl);
  EXPECT_EQ(left.thumb, QRectF(2, 0, 8, 250));
  EXPECT_EQ(left.track, QRectF(0, 0, 12, 500));
  EXPECT_EQ(left.border, QLineF(12, 0, 12, 500));

  const auto bottom =
      coScrollbarGeometry(metrics(0, 1000, 1000), CoAxisDirection::right, kSize, CoScrollbarLook{});
  EXPECT_EQ(bottom.thumb, QRectF(0, 490, 500, 8));
  EXPECT_EQ(bottom.track, QRectF(0, 488, 1000, 12));
  EXPECT_EQ(bottom.border, QLineF(0, 488, 1000, 488));
}

TEST(ScrollbarGeometry, NothingToPaint) {
  const CoScrollbarLook look;
  EXPECT_FALSE(coScrollbarGeometry(metrics(0, 0), CoAxisDirection::down, kSize, look).paintable);
  EXPECT_FALSE(coScrollbarGeometry(metrics(0, std::numeric_limits<double>::infinity()), CoAxisDirection::down,
                                   kSize, look)
                   .paintable);
  CoScrollbarLook margins;
  margins.mainAxisMargin = 250;
  EXPECT_FALSE(coScrollbarGeometry(metrics(0, 500), CoAxisDirection::down, kSize, margins).paintable);
}

TEST(ScrollbarGeometry, HitTestsByFadeAndPointerKind) {
  const auto g = coScrollbarGeometry(metrics(0, 500), CoAxisDirection::down, kSize, CoScrollbarLook{});
  const QPointF onTrack(995, 400), nearThumb(975, 125), onThumb(994, 100);

  // A faded bar: only a mouse hover near the thumb finds it; wheels and touches pass through.
  EXPECT_FALSE(g.hitTest(onTrack, 0));
  EXPECT_TRUE(g.hitTestInteractive(nearThumb, CoPointerKind::mouse, 0, true));
  EXPECT_FALSE(g.hitTestInteractive(nearThumb, CoPointerKind::mouse, 0));
  EXPECT_FALSE(g.hitTestInteractive(onTrack, CoPointerKind::touch, 0, true));
  EXPECT_FALSE(g.hitTestOnlyThumbInteractive(onThumb, CoPointerKind::mouse, 0));

  // A visible bar: a mouse needs the track, a touch has the padded area.
  EXPECT_TRUE(g.hitTest(onTrack, 1));
  EXPECT_TRUE(g.hitTestInteractive(onTrack, CoPointerKind::mouse, 1));
  EXPECT_FALSE(g.hitTestInteractive(nearThumb, CoPointerKind::mouse, 1));
  EXPECT_TRUE(g.hitTestInteractive(nearThumb, CoPointerKind::touch, 1));
  EXPECT_TRUE(g.hitTestOnlyThumbInteractive(onThumb, CoPointerKind::mouse, 1));
  EXPECT_FALSE(g.hitTestOnlyThumbInteractive(onTrack, CoPointerKind::mouse, 1));
  EXPECT_TRUE(g.hitTestOnlyThumbInteractive(QPointF(980, 125), CoPointerKind::touch, 1));

  const auto still = coScrollbarGeometry(metrics(0, 0), CoAxisDirection::down, kSize, CoScrollbarLook{});
  EXPECT_FALSE(still.hitTestInteractive(onTrack, CoPointerKind::mouse, 1));
}
