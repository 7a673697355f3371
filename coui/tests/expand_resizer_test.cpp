#include "coui/expand_resizer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "cobase/clock.h"
#include "render/gesture_arena.h"
#include "render/pointer_router.h"
#include "render/press_stamp.h"
#include "render/render_host.h"

namespace {

/// Places each child at a fixed rectangle; later children lie on top.
class Stage : public RenderBox {
 public:
  template <class T>
  T *place(std::unique_ptr<T> child, QRectF r) {
    rects_.push_back(r);
    return addChild(std::move(child));
  }

 protected:
  void performLayout() override {
    for (size_t i = 0; i < children().size(); ++i) {
      child(i)->layout(BoxConstraints::tight(rects_[i].size()));
      child(i)->setOffset(rects_[i].topLeft());
    }
    setSize(constraints().biggest());
  }

 private:
  std::vector<QRectF> rects_;
};

/// A table cell that counts its taps.
class Cell : public RenderBox {
 public:
  Cell() {
    setHitBehavior(HitBehavior::opaque);
    tap.onTap = [this] { ++taps; };
  }
  void handleEvent(const PointerEvent &e) override {
    if (e.isDown()) tap.addPointer(e);
  }
  TapRecognizer tap;
  int taps = 0;
};

// Two cells of a 300 x 100 row with a 4-pixel vertical divider between them at x 100.
class DividerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(5'000'000);
    auto stage = std::make_unique<Stage>();
    left_ = stage->place(std::make_unique<Cell>(), QRectF(0, 0, 100, 100));
    right_ = stage->place(std::make_unique<Cell>(), QRectF(104, 0, 196, 100));
    auto divider = std::make_unique<ExpandResizer>();
    divider->hitPadding = QMarginsF(5, 0, 5, 0);
    divider->onDragStart = [this](const GestureDetails &d) { log_.push_back("start " + str(d.position)); };
    divider->onDragUpdate = [this](const GestureDetails &d) { log_.push_back("update " + str(d.position)); };
    divider->onDragEnd = [this] { log_.push_back("end"); };
    divider->onSecondaryClick = [this](QPointF p) { log_.push_back("secondary " + str(p)); };
    divider->onEnter = [this](const PointerEvent &) { ++enters_; };
    divider_ = stage->place(std::move(divider), QRectF(100, 0, 4, 100));
    stage_ = stage.get();
    host_.resize(300, 100);
    host_.setRoot(std::move(stage));
    host_.show();
  }
  void TearDown() override {
    CoClock::setReal();
    expandResizerInit([] { return PressStamp::lastTaken(); }, [](qint64 us) { PressStamp::take(us); });
  }

  static std::string str(QPointF p) { return std::to_string(int(p.x())) + "," + std::to_string(int(p.y())); }

  void send(PointerKind kind, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton, qint64 stamp = 0) {
    PointerEvent e;
    e.kind = kind;
    e.pointer = kind == PointerKind::hover ? 0 : pointer_;
    e.position = pos;
    e.buttons = kind == PointerKind::up ? Qt::NoButton : buttons;
    e.timeStampUs = stamp;
    host_.dispatchPointer(e);
  }
  void press(QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton, qint64 stamp = 0) {
    pointer_ = ++lastPointer_;
    send(PointerKind::down, pos, buttons, stamp);
  }

  RenderHost host_;
  Stage *stage_ = nullptr;
  Cell *left_ = nullptr, *right_ = nullptr;
  ExpandResizer *divider_ = nullptr;
  std::vector<std::string> log_;
  int enters_ = 0;
  int pointer_ = 0;
  static inline int lastPointer_ = 1000;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(DividerTest, PressInTheHitPaddingDragsAndTheCellGetsNoTap) {
  press({96, 50});  // 4 pixels left of the divider, inside the left cell
  EXPECT_TRUE(divider_->isDragging());
  send(PointerKind::move, {150, 50});
  send(PointerKind::move, {2000, 900});  // far outside: still the divider's
  send(PointerKind::up, {2000, 900});
  EXPECT_EQ(log_, (Log{"start 96,50", "update 150,50", "update 2000,900", "end"}));
  EXPECT_EQ(left_->taps, 0);
  EXPECT_FALSE(divider_->isDragging());

  log_.clear();
  press({94, 50});  // beyond the padding: an ordinary tap on the cell
  send(PointerKind::up, {94, 50});
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(left_->taps, 1);
}

TEST_F(DividerTest, APressAnotherHandlerTookStartsNothing) {
  const qint64 stamp = PressStamp::next();
  PressStamp::take(stamp);
  press({102, 50}, Qt::LeftButton, stamp);
  EXPECT_FALSE(divider_->isDragging());
  send(PointerKind::up, {102, 50});
  EXPECT_EQ(log_, Log{});

  // A press this handle takes is recorded for the other handlers.
  press({102, 50});
  EXPECT_TRUE(PressStamp::isTaken(PressStamp::lastTaken()));
  send(PointerKind::up, {102, 50});
}

TEST_F(DividerTest, AZeroStampIsNeverTakenAlready) {
  std::vector<qint64> written;
  expandResizerInit([] { return qint64(0); }, [&written](qint64 us) { written.push_back(us); });
  PointerEvent e;
  e.kind = PointerKind::down;
  e.pointer = ++lastPointer_;
  e.buttons = Qt::LeftButton;
  e.position = e.localPosition = {1, 50};
  e.timeStampUs = 0;
  divider_->handleEvent(e);
  EXPECT_TRUE(divider_->isDragging());
  EXPECT_EQ(written, std::vector<qint64>{0});
  e.kind = PointerKind::up;
  divider_->handleEvent(e);
  EXPECT_FALSE(divider_->isDragging());
}

TEST_F(DividerTest, ShortSecondaryClickIsReported) {
  struct Case {
    int heldMs;
    Log log;
  };
  for (const Case &c : {Case{150, {"secondary 103,40"}}, Case{250, {}}}) {
    log_.clear();
    press({101, 50}, Qt::RightButton);
    EXPECT_FALSE(divider_->isDragging());
    CoClock::advance(c.heldMs);
    send(PointerKind::up, {103, 40});
    EXPECT_EQ(log_, c.log) << c.heldMs;
  }
}

TEST_F(DividerTest, DisabledHandleIgnoresThePointer) {
  divider_->disabled = true;
  const qint64 taken = PressStamp::lastTaken();
  send(PointerKind::hover, {102, 50});
  press({102, 50});
  EXPECT_FALSE(divider_->isDragging());
  EXPECT_EQ(PressStamp::lastTaken(), taken);
  EXPECT_EQ(divider_->cursor(), std::nullopt);
  send(PointerKind::up, {102, 50});
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(enters_, 0);

  divider_->disabled = false;
  EXPECT_EQ(divider_->cursor(), Qt::SplitHCursor);
}

TEST_F(DividerTest, HoverInTheHitAreaEnters) {
  send(PointerKind::hover, {108, 50});
  EXPECT_EQ(enters_, 1);
  send(PointerKind::hover, {120, 50});
  send(PointerKind::hover, {96, 50});
  EXPECT_EQ(enters_, 2);
}

// A drag must not outlive what it needs: the handle, the pointer, the window's focus.
TEST_F(DividerTest, DragIsReleasedWhenItCannotGoOn) {
  press({102, 50});
  send(PointerKind::cancel, {102, 50});
  EXPECT_FALSE(divider_->isDragging());

  press({102, 50});
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(host_.window(), &deactivate);
  EXPECT_FALSE(divider_->isDragging());
  send(PointerKind::move, {150, 50});  // no update after the release
  send(PointerKind::up, {150, 50});

  press({102, 50});
  const int pointer = pointer_;
  std::unique_ptr<RenderBox> gone = stage_->removeChild(divider_);
  EXPECT_FALSE(PointerRouter::g().hasRoute(pointer, gone.get()));
  EXPECT_EQ(log_, (Log{"start 102,50", "end", "start 102,50", "end", "start 102,50", "end"}));
}

// The owner usually stores the new width and rebuilds its row when the drag ends, which
// destroys this handle inside its own callback.
TEST_F(DividerTest, OwnerMayRemoveTheHandleWhenTheDragEnds) {
  divider_->onDragEnd = [this] {
    log_.push_back("end");
    stage_->removeChild(divider_);
    divider_ = nullptr;
  };
  press({102, 50});
  const int pointer = pointer_;
  send(PointerKind::up, {120, 50});
  EXPECT_EQ(log_, (Log{"start 102,50", "end"}));
  EXPECT_FALSE(GestureArena::g().contains(pointer));
}

// A rebuild of the row during the drag ends it, and the owner's end callback may rebuild again.
TEST_F(DividerTest, RebuildDuringTheDragMayRebuildAgainFromTheEndCallback) {
  divider_->onDragEnd = [this] {
    log_.push_back("end");
    stage_->clearChildren();
  };
  stage_->place(std::make_unique<Cell>(), QRectF(0, 100, 1, 1));  // a box after the handle
  press({102, 50});
  stage_->clearChildren();
  EXPECT_EQ(log_, (Log{"start 102,50", "end"}));
  EXPECT_TRUE(stage_->children().empty());
  send(PointerKind::up, {102, 50});
}

TEST_F(DividerTest, DividerPaintsLineOrBand) {
  struct Case {
    qreal width;
    ShowDivider show;
    int firstX, lastX;  // painted columns on row 50
  };
  const Case cases[] = {
      {1, ShowDivider::drag, 99, 101},
      {2, ShowDivider::drag, 100, 102},
      {4, ShowDivider::drag, 100, 102},
      {4, ShowDivider::show, 100, 100},
  };
  for (const Case &c : cases) {
    auto stage = std::make_unique<Stage>();
    auto *d = stage->place(std::make_unique<ExpandResizer>(), QRectF(100, 0, c.width, 100));
    d->setShowDivider(c.show);
    host_.setRoot(std::move(stage));
    const QImage img = host_.renderToImage();
    int first = -1, last = -1;
    for (int x = 90; x < 110; ++x)
      if (qAlpha(img.pixel(x, 50)) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_EQ(first, c.firstX) << c.width;
    EXPECT_EQ(last, c.lastX) << c.width;
    EXPECT_EQ(qAlpha(img.pixel(c.firstX, 50)), c.show == ShowDivider::drag ? 0x64 : 0x5A);
  }
}
