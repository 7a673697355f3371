#include <gtest/gtest.h>

#include "plugin/move_bar.h"

namespace {

TEST(MoveBar, HitTestAtTwoPixelRatios) {
  const MoveBar bar{32, 272, 40};
  struct Case {
    double scale;
    int x, y;
    bool inside;
  };
  const std::vector<Case> cases{
      {1.0, 40, 0, true},
      {1.0, 39, 0, false},
      {1.0, 927, 10, true},
      {1.0, 928, 10, false},
      {1.0, 500, 31, true},
      {1.0, 500, 32, false},
      // 144 DPI: bar 48 high, insets 408 and 60.
      {1.5, 60, 0, true},
      {1.5, 59, 0, false},
      {1.5, 791, 47, true},
      {1.5, 792, 10, false},
      {1.5, 500, 48, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(bar.hit(c.x, c.y, 1200, c.scale), c.inside) << c.scale << " " << c.x << "," << c.y;
  EXPECT_FALSE((MoveBar{0, 0, 0}).hit(10, 0, 1200, 1.0));
  EXPECT_FALSE((MoveBar{-5, 0, 0}).hit(10, 0, 1200, 1.0));
  // Scaled values are truncated: 33 at 1.25 is 41.25, so 41 is below the bar.
  EXPECT_TRUE((MoveBar{33, 0, 0}).hit(0, 40, 1200, 1.25));
  EXPECT_FALSE((MoveBar{33, 0, 0}).hit(0, 41, 1200, 1.25));
}

TEST(MoveBar, DoublePressWithin300msToggles) {
  MoveBarPresses p;
  EXPECT_EQ(p.press(10000), MoveBarPresses::Action::move);
  EXPECT_EQ(p.press(10299), MoveBarPresses::Action::toggleMaximise);
  EXPECT_EQ(p.press(10599), MoveBarPresses::Action::move);  // 300 ms after the last press
  EXPECT_EQ(p.press(10899), MoveBarPresses::Action::move);
}

}  // namespace
