#include <gtest/gtest.h>

#include <QTest>

#include "host/host_window.h"

namespace {

struct Probe : QWidget {
  int presses = 0;
  void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(HostWindow, TopBandResizesTheRestReachesTheContent) {
  HostWindow w("t", QRect(0, 0, 400, 300));
  auto *probe = new Probe;
  w.setContent(probe);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.claimResizeBand();
  EXPECT_EQ(probe->geometry(), QRect(0, HostWindow::kBand, 400, 300));
  w.resize(500, 200);
  EXPECT_EQ(probe->geometry(), QRect(0, HostWindow::kBand, 500, 200));
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(50, 4));
  EXPECT_EQ(probe->presses, 0);
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(50, 5));
  EXPECT_EQ(probe->presses, 1);
}

TEST(HostWindow, StripColourIsRedInTheLowestByte) {
  EXPECT_EQ(HostWindow::fromWindowsColour(0x00332211), QColor(0x11, 0x22, 0x33));
  HostWindow w("t", QRect(0, 0, 100, 100));
  EXPECT_FALSE(w.stripEnabled());
  HostWindowOps ops(&w);
  ops.enableStrip(0x0000FF);
  EXPECT_TRUE(w.stripEnabled());
  EXPECT_EQ(w.stripColour(), QColor(Qt::red));
  ops.setAlpha(128 | 0x100);
  EXPECT_NEAR(w.windowOpacity(), 128 / 255.0, 0.01);
  ops.setAlpha(255);
  EXPECT_EQ(w.windowOpacity(), 1.0);
}

TEST(HostWindow, ForcedRefreshAlternatesTheHeight) {
  HostWindow w("t", QRect(0, 0, 200, 100));
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  HostWindowOps ops(&w);
  const int h = w.height();
  ops.forcedRefresh(1, WinOps::Placement::topmost);
  EXPECT_EQ(w.height(), h + 1);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  ops.forcedRefresh(-1, WinOps::Placement::topmost);
  EXPECT_EQ(w.height(), h);
  ops.forcedRefresh(1, WinOps::Placement::notTopmost);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
