#include "app/notetab/split_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

TEST(SplitBar, StartRaisesSmallEntriesButNotFixedOrFillingOnes) {
  std::vector<SplitSize> sizes{{false, 7}, {true, 15}, {false, 0}, {false, 25}};
  std::vector<std::pair<int, double>> told;
  splitStartClamp(sizes, [&](int i, double s) { told.emplace_back(i, s); });
  EXPECT_EQ(sizes[0].size, 20);
  EXPECT_EQ(sizes[1].size, 15);
  EXPECT_EQ(sizes[2].size, 0);
  EXPECT_EQ(sizes[3].size, 25);
  EXPECT_EQ(told, (std::vector<std::pair<int, double>>{{0, 20.0}}));
}

TEST(SplitBar, DraggingStopsAtTheMinimumAndReversedWidensTheNextPanel) {
  EXPECT_EQ(splitDragSize(100, -95, false), 20);
  EXPECT_EQ(splitDragSize(100, 30, false), 130);
  EXPECT_EQ(splitDragSize(100, -30, true), 130);  // handle dragged left: the right panel widens
  EXPECT_EQ(splitDragSize(0, -30, false), -30);   // a filling panel has no minimum
}

TEST(SplitBar, ProportionalWeightsScaleToTheExtentAndAreReported) {
  std::vector<SplitSize> sizes{{false, 3}, {false, 1}};
  std::vector<std::pair<int, double>> told;
  splitScale(sizes, 400, [&](int i, double s) { told.emplace_back(i, s); });
  EXPECT_EQ(told, (std::vector<std::pair<int, double>>{{0, 300.0}, {1, 100.0}}));
  told.clear();
  splitScale(sizes, 400, [&](int i, double s) { told.emplace_back(i, s); });
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(splitExtents(sizes, 403, true), (std::vector<int>{300, 100}));
}

TEST(SplitBar, PixelSizesWithOneFillingPanel) {
  const std::vector<SplitSize> sizes{{false, 260}, {false, 290}, {false, 0}};
  EXPECT_EQ(splitExtents(sizes, 1000, false), (std::vector<int>{260, 290, 444}));
}

TEST(SplitBar, AFixedPanelHasNoHandleAndHandlesReportHoverAndDrags) {
  std::vector<std::pair<int, double>> changed;
  std::vector<std::pair<int, bool>> hovered;
  SplitBar::Options o;
  o.onChanged = [&](int i, double s) { changed.emplace_back(i, s); };
  o.onHover = [&](int i, bool in) { hovered.emplace_back(i, in); };
  SplitBar bar({new QWidget, new QWidget, new QWidget}, {{true, 15}, {false, 100}, {false, 0}}, o);
  bar.resize(600, 300);
  bar.show();
  EXPECT_EQ(bar.handle(0), nullptr);
  QWidget *h = bar.handle(1);
  ASSERT_NE(h, nullptr);
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QCoreApplication::sendEvent(h, &enter);
  QCoreApplication::sendEvent(h, &leave);
  EXPECT_EQ(hovered, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
  const QPointF start = h->mapToGlobal(QPointF(2, 2));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), start, Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(h, &press);
  // Made after the press is delivered: events of one device share their point's data.
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), start - QPointF(200, 0), Qt::NoButton, Qt::LeftButton,
                   {});
  QCoreApplication::sendEvent(h, &move);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], (std::pair<int, double>{1, 20.0}));
  EXPECT_EQ(bar.sizes()[1].size, 20);
}

}  // namespace

// A proportional bar laid out before it has a height keeps its weights, and weights below 20
// are ratios, not widths to raise.
TEST(SplitBar, ProportionalWeightsSurviveAnEmptyExtentAndTheStartClamp) {
  std::vector<SplitSize> sizes{{false, 2}, {false, 1}};
  int reported = 0;
  splitScale(sizes, 0, [&](int, double) { ++reported; });
  EXPECT_EQ(sizes[0].size, 2);
  EXPECT_EQ(sizes[1].size, 1);
  EXPECT_EQ(reported, 0);
  SplitBar::Options options;
  options.horizontal = false;
  options.proportional = true;
  SplitBar bar({new QWidget, new QWidget}, sizes, options);  // the bar owns its panels
  EXPECT_EQ(bar.sizes()[0].size, 2);
  EXPECT_EQ(bar.sizes()[1].size, 1);
}
