#include "cobase/frame_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameInside, MovesAndShrinksOnlyWhatLiesOutside) {
  struct Case {
    QRect frame, area, inside;
  };
  const QRect screen(0, 0, 1600, 1000), panelAbove(0, 32, 1600, 968), rightScreen(1600, 0, 1280, 1024);
  const Case cases[] = {
      {QRect(300, 300, 1500, 999), screen, QRect(100, 1, 1500, 999)},
      {QRect(300, 300, 1200, 800), screen, QRect(300, 200, 1200, 800)},
      {QRect(100, 100, 800, 600), screen, QRect(100, 100, 800, 600)},  // inside already
      {QRect(300, 300, 1500, 1000), panelAbove, QRect(100, 32, 1500, 968)},
      {QRect(-500, -50, 2000, 1200), screen, screen},
      {QRect(300, 300, 1500, 1000), rightScreen, QRect(1600, 24, 1280, 1000)},
      {QRect(300, 300, 1500, 1000), QRect(), QRect(300, 300, 1500, 1000)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(frameInside(c.frame, c.area), c.inside) << c.frame.x() << "," << c.frame.y();
}

}  // namespace
