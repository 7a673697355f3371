#include "coui/co_scrollbar.h"
#include "coui/wheel_accel.h"
#include "render/render_host.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// A 400 x 300 scroll area over content ten times as tall, on a clock the test moves.
class ScrollbarTest : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    bar_.reset();
    area_.reset();
    CoClock::setReal();
  }

  CoScrollbar &make(CoScrollbar::Options options = {}) {
    area_ = std::make_unique<QScrollArea>();
    area_->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setFixedSize(380, contentHeight_);
    area_->setWidget(content);
    options.onShowChange = [this](bool shown, CoScrollbar &) { shows_.push_back(shown); };
    options.onPaint = [this](QPainter &, QSizeF, const CoScrollbar &) { ++paints_; };
    bar_ = std::make_unique<CoScrollbar>(area_.get(), Qt::Vertical, options);
    area_->resize(400, 300);
    area_->show();
    QApplication::processEvents();
    return *bar_;
  }

  // Hover moves go straight to the viewport: QTest would move the real cursor for them.
  void hover(QPoint pos) {
    QMouseEvent e(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport(), &e);
  }
  void showBar() {
    scroll().setValue(scroll().value() + 1);
    scroll().setValue(scroll().value() - 1);
    CoClock::advance(320);
  }

  QScrollBar &scroll() { return *area_->verticalScrollBar(); }
  QWidget *viewport() { return area_->viewport(); }
  QPoint thumbCentre() { return bar_->barGeometry()->thumb.center().toPoint(); }

  int contentHeight_ = 3000;
  std::unique_ptr<QScrollArea> area_;
  std::unique_ptr<CoScrollbar> bar_;
  std::vector<bool> shows_;
  int paints_ = 0;
};

}  // namespace

TEST_F(ScrollbarTest, FadesOutAfterThePauseAndTellsTheOwner) {
  CoScrollbar &bar = make();
  EXPECT_EQ(bar.fadeValue(), 0);
  scroll().setValue(100);
  EXPECT_EQ(shows_, std::vector<bool>{true});
  CoClock::advance(599);
  EXPECT_EQ(bar.fadeValue(), 1);
  CoClock::advance(1);  // the pause is over: the fade-out starts
  CoClock::advance(150);
  EXPECT_GT(bar.fadeValue(), 0);
  EXPECT_LT(bar.fadeValue(), 1);
  CoClock::advance(170);
  EXPECT_EQ(bar.fadeValue(), 0);
  EXPECT_EQ(shows_, (std::vector<bool>{true, false}));
}

TEST_F(ScrollbarTest, ScrollingAgainRestartsThePause) {
  CoScrollbar &bar = make();
  scroll().setValue(100);
  CoClock::advance(500);
  scroll().setValue(200);
  CoClock::advance(500);
  EXPECT_EQ(bar.fadeValue(), 1);
  CoClock::advance(500);
  EXPECT_EQ(bar.fadeValue(), 0);
}

TEST_F(ScrollbarTest, StayVisibleBarNeverFadesAndShowsItsTrackOnHover) {
  CoScrollbar::Options options;
  options.thumbVisibility = true;
  CoScrollbar &bar = make(options);
  scroll().setValue(100);
  CoClock::advance(5000);
  EXPECT_EQ(bar.fadeValue(), 1);
  EXPECT_EQ(bar.trackColor().alpha(), 0);

  hover(QPoint(395, 250));
  EXPECT_TRUE(bar.isHovered());
  EXPECT_GT(bar.trackColor().alpha(), 0);
  EXPECT_GT(bar.trackBorderColor().alpha(), 0);
  EXPECT_EQ(bar.thickness(), 8);
  EXPECT_EQ(bar.barGeometry()->thumb.width(), 8);

  hover(QPoint(100, 250));
  EXPECT_FALSE(bar.isHovered());
  EXPECT_EQ(bar.trackColor().alpha(), 0);
}

TEST_F(ScrollbarTest, MouseHoverNearAFadedThumbBringsTheBarBack) {
  CoScrollbar &bar = make();
  ASSERT_EQ(bar.fadeValue(), 0);
  hover(thumbCentre() - QPoint(15, 0));
  EXPECT_TRUE(bar.isHovered());
  CoClock::advance(320);
  EXPECT_EQ(bar.fadeValue(), 1);
  CoClock::advance(5000);  // hovering keeps it
  EXPECT_EQ(bar.fadeValue(), 1);
}

TEST_F(ScrollbarTest, TrackClickPagesByEightyPercentOfTheViewport) {
  make();
  scroll().setValue(1000);
  CoClock::advance(320);
  const double thumbTop = bar_->barGeometry()->thumb.top();
  ASSERT_EQ(scroll().pageStep(), 300);
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(395, 290));
  CoClock::advance(50);
  EXPECT_GT(scroll().value(), 1000);
  EXPECT_LT(scroll().value(), 1240);
  CoClock::advance(60);
  EXPECT_EQ(scroll().value(), 1240);

  QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(395, int(thumbTop) - 5));
  CoClock::advance(120);
  EXPECT_EQ(scroll().value(), 1000);
}

TEST_F(ScrollbarTest, WheelOverTheBarScrollsLikeTheWheelBesideIt) {
  make();
  wheelAccel(area_.get(), 5);
  auto notchAt = [this](QPoint pos) {
    QWheelEvent w(pos, viewport()->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &w);
    CoClock::advance(1000);
    const int reached = scroll().value();
    scroll().setValue(0);
    CoClock::advance(320);
    return reached;
  };
  const int beside = notchAt(QPoint(100, 150));
  EXPECT_EQ(beside, 5 * RenderHost::kWheelNotchPx);
  showBar();
  EXPECT_EQ(notchAt(QPoint(395, 150)), beside);
}

TEST_F(ScrollbarTest, ClickOnAFadedTrackReachesTheContent) {
  make();
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(395, 290));
  CoClock::advance(200);
  EXPECT_EQ(scroll().value(), 0);
}

TEST_F(ScrollbarTest, ThumbDragFollowsThePointerAndStopsAtTheEnd) {
  CoScrollbar &bar = make();
  showBar();
  const QPoint start = thumbCentre();
  QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
  EXPECT_TRUE(bar.isDragging());
  // The thumb travels 300 - 48 = 252 pixels for the 2700 of scroll range.
  QTest::mouseMove(viewport(), start + QPoint(0, 126));
  EXPECT_EQ(scroll().value(), 1350);
  QTest::mouseMove(viewport(), start + QPoint(0, 5000));
  EXPECT_EQ(scroll().value(), scroll().maximum());
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start + QPoint(0, 5000));
  EXPECT_FALSE(bar.isDragging());
  CoClock::advance(1000);
  EXPECT_EQ(bar.fadeValue(), 0);
}

// A dialog opened during the drag takes the release: moving the mouse afterwards, with no
// button held, must not drag the thumb.
TEST_F(ScrollbarTest, ThumbDragWhoseReleaseWasLostEnds) {
  CoScrollbar &bar = make();
  showBar();
  const QPoint start = thumbCentre();
  QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
  ASSERT_TRUE(bar.isDragging());
  hover(start + QPoint(0, 126));
  EXPECT_FALSE(bar.isDragging());
  EXPECT_EQ(scroll().value(), 0);
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start);  // keeps QTest's button state right
}

TEST_F(ScrollbarTest, ContentThatFitsPaintsNothing) {
  contentHeight_ = 200;
  CoScrollbar &bar = make();
  area_->grab();
  EXPECT_FALSE(bar.barGeometry()->paintable);
  EXPECT_EQ(paints_, 0);
}

TEST_F(ScrollbarTest, OwnerPaintsAfterTheBar) {
  make();
  scroll().setValue(10);
  area_->grab();
  EXPECT_GE(paints_, 1);
  EXPECT_DOUBLE_EQ(bar_->barX(QSizeF(400, 300)), 390);
}

namespace {

/// Counts the presses that reach it.
class PressBox : public RenderBox {
 public:
  PressBox() { setHitBehavior(HitBehavior::opaque); }
  void handleEvent(const PointerEvent &e) override { downs += e.isDown(); }
  int downs = 0;

 protected:
  void performLayout() override { setSize(constraints().biggest()); }
};

/// A scroll area that leaves its viewport's pointer events to the viewport (the render host).
class HostArea : public QAbstractScrollArea {
 protected:
  bool viewportEvent(QEvent *e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return false;
      default:
        return QAbstractScrollArea::viewportEvent(e);
    }
  }
};

}  // namespace

// The document view: a render host as the viewport of a scroll area. Presses on the bar are the
// bar's; elsewhere they reach the tree.
TEST(ScrollbarOverRenderHost, TakesOnlyThePressesOnTheBar) {
  CoClock::setManual(1'000'000);
  HostArea area;
  area.setFrameShape(QFrame::NoFrame);
  auto *host = new RenderHost;
  area.setViewport(host);
  auto *box = host->setRoot(std::make_unique<PressBox>());
  CoScrollbar bar(&area, Qt::Vertical, {});
  area.resize(400, 300);
  area.show();
  QApplication::processEvents();
  QScrollBar &scroll = *area.verticalScrollBar();
  scroll.setPageStep(300);
  scroll.setRange(0, 2700);
  scroll.setValue(1);
  CoClock::advance(320);

  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(395, 290));
  CoClock::advance(120);
  EXPECT_EQ(scroll.value(), 241);
  EXPECT_EQ(box->downs, 0);
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(box->downs, 1);
  CoClock::setReal();
}

TEST_F(ScrollbarTest, SwitchingStayVisibleShowsAndFades) {
  CoScrollbar &bar = make();
  bar.setThumbVisibility(true);
  CoClock::advance(320);
  EXPECT_EQ(bar.fadeValue(), 1);
  EXPECT_EQ(shows_, std::vector<bool>{true});
  bar.setThumbVisibility(std::nullopt);
  CoClock::advance(320);
  EXPECT_EQ(bar.fadeValue(), 0);
  EXPECT_EQ(shows_, (std::vector<bool>{true, false}));
}
