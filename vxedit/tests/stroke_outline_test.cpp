// The outline of a freehand stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "vxedit/drawing/stroke_outline.h"

namespace {

using stroke::Point;

constexpr double kSize = 8;

// Points along a line from (0, 0) in steps of `step`, at one pressure.
std::vector<Point> straight(int count, double step, double pressure = 0.5) {
  std::vector<Point> out;
  for (int i = 0; i < count; ++i) out.push_back({i * step, 0, pressure});
  return out;
}

double distanceTo(const Point &a, const Point &b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(StrokeOutline, NothingGivesNothing) {
  EXPECT_TRUE(stroke::getStrokePoints({}, kSize).empty());
  EXPECT_TRUE(stroke::getStroke({}, false, kSize).empty());
  EXPECT_TRUE(stroke::getStroke(straight(5, 4), false, -1).empty());
}

TEST(StrokeOutline, OnePointIsADotOfItsPressuresRadius) {
  const Point p{10, 20, 0.5};
  const auto sp = stroke::getStrokePoints({p}, kSize);
  ASSERT_EQ(sp.size(), 2u);
  EXPECT_DOUBLE_EQ(sp[1].point.x, 10.575);
  EXPECT_DOUBLE_EQ(sp[1].point.y, 20.575);
  const auto dot = stroke::getStroke({p}, false, kSize);
  ASSERT_EQ(dot.size(), 13u);
  for (const Point &q : dot) EXPECT_NEAR(distanceTo(q, p), kSize / 2, 1e-9);

  // Points all at one place keep only the first stroke point: the same kind of dot.
  const auto same = stroke::getStroke({p, p, p}, false, kSize);
  EXPECT_EQ(same.size(), 13u);
  // A stroke shorter than the size keeps only its first and last points: a dot too.
  EXPECT_EQ(stroke::getStrokePoints(straight(4, 1), kSize).size(), 2u);
  EXPECT_EQ(stroke::getStroke(straight(4, 1), false, kSize).size(), 13u);
}

TEST(StrokeOutline, ALineIsSideAThe30PointEndCapSideBAndThe13PointStartCap) {
  const auto sp = stroke::getStrokePoints(straight(40, 3), kSize);
  const auto outline = stroke::getStrokeOutlinePoints(sp, false, kSize);
  const Point last = sp.back().point, first = sp.front().point;
  auto onCircle = [](const Point &q, const Point &c) {
    return std::abs(distanceTo(q, c) - kSize / 2) < 1e-6;
  };
  // The end cap: 30 points in a row on the circle around the last stroke point.
  size_t cap = 0;
  for (; cap + 30 <= outline.size(); ++cap)
    if (std::all_of(outline.begin() + cap, outline.begin() + cap + 30,
                    [&](const Point &q) { return onCircle(q, last); }))
      break;
  ASSERT_LE(cap + 30, outline.size());
  // Before it side A (offset to negative y when travelling toward +x), after it side B backwards
  // (positive y), then the start cap around the first stroke point.
  ASSERT_GE(cap, 2u);
  for (size_t i = 0; i < cap; ++i) EXPECT_NEAR(outline[i].y, -kSize / 2, 1e-9) << i;
  const size_t startCap = outline.size() - 13;
  ASSERT_GE(startCap, cap + 30 + 2);
  for (size_t i = cap + 30; i < startCap; ++i) EXPECT_NEAR(outline[i].y, kSize / 2, 1e-9) << i;
  EXPECT_GT(outline[cap + 30].x, outline[startCap - 1].x);  // side B runs back toward the start
  for (size_t i = startCap; i < outline.size(); ++i) EXPECT_TRUE(onCircle(outline[i], first)) << i;
  // No side point comes from the last 3 px of the stroke.
  for (size_t i = 0; i < cap; ++i) EXPECT_LT(outline[i].x, last.x - 3 + 1e-9);
}

TEST(StrokeOutline, PressureSetsTheWidthWithoutSimulation) {
  // Half the width at pressure 0 of that at 0.5, one and a half times at 1.
  auto halfWidth = [](double pressure) {
    const auto outline = stroke::getStroke(straight(40, 3, pressure), false, kSize);
    return std::abs(outline[1].y);
  };
  EXPECT_NEAR(halfWidth(0.5), kSize / 2, 1e-9);
  EXPECT_NEAR(halfWidth(0), kSize / 4, 1e-9);
  EXPECT_NEAR(halfWidth(1), kSize * 3 / 4, 1e-9);
}

TEST(StrokeOutline, SimulatedPressureThinsFastStrokes) {
  // The same constant pen pressure, drawn slowly and fast: the simulation makes the fast one
  // thinner.
  auto halfWidth = [](double step) {
    const auto outline = stroke::getStroke(straight(200, step, 0.5), true, kSize);
    return std::abs(outline[outline.size() / 8].y);
  };
  EXPECT_GT(halfWidth(1), halfWidth(7));
}

TEST(StrokeOutline, ATurnBackGetsA14PointCapOnEachSide) {
  std::vector<Point> there = straight(30, 3);
  std::vector<Point> back;
  for (int i = 0; i < 30; ++i) back.push_back({87 - i * 3.0, 0.5, 0.5});
  there.insert(there.end(), back.begin(), back.end());
  const auto sp = stroke::getStrokePoints(there, kSize);
  int turns = 0;
  for (size_t i = 0; i + 1 < sp.size(); ++i)
    if (sp[i].vector.x * sp[i + 1].vector.x + sp[i].vector.y * sp[i + 1].vector.y < 0) ++turns;
  ASSERT_EQ(turns, 1);
  const auto outline = stroke::getStrokeOutlinePoints(sp, false, kSize);
  // At the corner each side gets 14 points on the circle of the radius around the turning point.
  const auto corner = std::find_if(sp.begin(), sp.end() - 1, [&](const stroke::StrokePoint &p) {
    const auto &n = *(&p + 1);
    return p.vector.x * n.vector.x + p.vector.y * n.vector.y < 0;
  });
  int onCircle = 0;
  for (const Point &q : outline)
    if (std::abs(distanceTo(q, corner->point) - kSize / 2) < 1e-9) ++onCircle;
  EXPECT_GE(onCircle, 28);
}

}  // namespace
