#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "render/gesture_arena.h"
#include "render/pointer_router.h"
#include "render/render_host.h"
#include "test_boxes.h"

namespace {

// A host with one 100x100 box that carries the recognisers under test; presses are sent
// straight to the host, time is manual.
struct Gestures : ::testing::Test {
  RenderHost host;
  GestureBox *box = nullptr;
  int pointer = 1000;
  std::vector<std::string> log;

  void SetUp() override {
    CoClock::setManual(5'000'000);
    host.resize(100, 100);
    box = host.setRoot(std::make_unique<GestureBox>(QSizeF(100, 100)));
  }
  void TearDown() override { CoClock::setReal(); }

  void send(PointerKind kind, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton) {
    PointerEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.position = pos;
    e.buttons = kind == PointerKind::up ? Qt::NoButton : buttons;
    host.dispatchPointer(e);
  }
  void down(QPointF pos, Qt::MouseButtons b = Qt::LeftButton) {
    ++pointer;
    send(PointerKind::down, pos, b);
  }
  void click(QPointF pos, Qt::MouseButtons b = Qt::LeftButton) {
    down(pos, b);
    send(PointerKind::up, pos);
  }
  void tapsInto(TapRecognizer &tap) {
    tap.onTap = [this] { log.push_back("tap"); };
    tap.onTapCancel = [this] { log.push_back("tapCancel"); };
    box->recognizers.push_back(&tap);
  }
};

TEST_F(Gestures, TapAloneFiresOnRelease) {
  TapRecognizer tap;
  tapsInto(tap);
  tap.onTapDown = [&](const GestureDetails &d) {
    log.push_back("down " + std::to_string(int(d.localPosition.x())));
  };
  down({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"down 10"}));  // alone in the arena: won at once
  send(PointerKind::up, {12, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"down 10", "tap"}));
}

TEST_F(Gestures, TapMovedBeyondTheSlopIsCancelled) {
  TapRecognizer tap;
  tapsInto(tap);
  down({10, 10});
  send(PointerKind::move, {10 + kTouchSlop + 1, 10});
  send(PointerKind::up, {10 + kTouchSlop + 1, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tapCancel"}));
}

TEST_F(Gestures, SecondaryClickGoesToTheSecondaryCallbacksOnly) {
  TapRecognizer tap;
  tapsInto(tap);
  tap.onSecondaryTap = [&] { log.push_back("secondary"); };
  click({10, 10}, Qt::RightButton);
  EXPECT_EQ(log, (std::vector<std::string>{"secondary"}));
}

TEST_F(Gestures, DragThatClaimsWinsAndTheTapIsCancelled) {
  TapRecognizer tap;
  tapsInto(tap);
  DragRecognizer drag(DragRecognizer::Axis::vertical);
  drag.onStart = [&](const GestureDetails &d) {
    log.push_back("start " + std::to_string(int(d.position.y())));
  };
  drag.onUpdate = [&](const GestureDetails &d) {
    log.push_back("update " + std::to_string(int(d.delta.y())));
  };
  drag.onEnd = [&](const GestureDetails &) { log.push_back("end"); };
  box->recognizers.push_back(&drag);
  down({10, 10});
  EXPECT_TRUE(log.empty());  // two members: undecided
  send(PointerKind::move, {10, 15});
  send(PointerKind::move, {10, 200});  // far outside the box: the route still follows
  send(PointerKind::up, {10, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"tapCancel", "start 15", "update 185", "end"}));
}

TEST_F(Gestures, DragStartingAtTheDownReportsThePressPosition) {
  DragRecognizer drag(DragRecognizer::Axis::free, DragRecognizer::StartAt::down);
  TapRecognizer tap;
  tapsInto(tap);
  drag.onStart = [&](const GestureDetails &d) {
    log.push_back("start " + std::to_string(int(d.position.x())));
  };
  drag.onUpdate = [&](const GestureDetails &d) {
    log.push_back("update " + std::to_string(int(d.delta.x())));
  };
  box->recognizers.push_back(&drag);
  down({10, 10});
  send(PointerKind::move, {20, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tapCancel", "start 10", "update 10"}));
  send(PointerKind::up, {20, 10});
}

TEST_F(Gestures, DoubleTapBeatsTheTapAndASingleTapWaitsForTheTimeout) {
  TapRecognizer tap;
  tapsInto(tap);
  DoubleTapRecognizer dbl;
  dbl.onDoubleTap = [&] { log.push_back("double"); };
  box->recognizers.push_back(&dbl);

  click({10, 10});
  CoClock::advance(100);
  click({14, 12});
  EXPECT_EQ(log, (std::vector<std::string>{"tapCancel", "double"}));

  log.clear();
  CoClock::advance(1000);
  click({10, 10});
  EXPECT_TRUE(log.empty());  // held: the double tap may still come
  CoClock::advance(kDoubleTapTimeoutMs);
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  EXPECT_FALSE(GestureArena::g().contains(pointer));
}

TEST_F(Gestures, SecondTapFarAwayIsNoDoubleTap) {
  DoubleTapRecognizer dbl;
  dbl.onDoubleTap = [&] { log.push_back("double"); };
  box->recognizers.push_back(&dbl);
  host.resize(300, 300);
  box->want = {300, 300};
  box->markNeedsLayout();
  click({10, 10});
  CoClock::advance(50);
  click({10 + kDoubleTapSlop + 50, 10});
  EXPECT_TRUE(log.empty());
}

TEST_F(Gestures, LongPressWinsAfterItsDeadlineAndAnEarlyReleaseTaps) {
  TapRecognizer tap;
  tapsInto(tap);
  LongPressRecognizer lp;
  lp.onLongPress = [&](const GestureDetails &) { log.push_back("long"); };
  lp.onLongPressEnd = [&](const GestureDetails &) { log.push_back("longEnd"); };
  box->recognizers.push_back(&lp);

  down({10, 10});
  CoClock::advance(kLongPressTimeoutMs - 1);
  EXPECT_TRUE(log.empty());
  CoClock::advance(1);
  send(PointerKind::up, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tapCancel", "long", "longEnd"}));

  log.clear();
  down({10, 10});
  CoClock::advance(100);
  send(PointerKind::up, {10, 10});
  CoClock::advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
}

TEST_F(Gestures, InnermostRecogniserWinsTheSweep) {
  TapRecognizer outerTap, innerTap;
  outerTap.onTap = [&] { log.push_back("outer"); };
  innerTap.onTap = [&] { log.push_back("inner"); };
  box->recognizers.push_back(&outerTap);
  auto *inner = box->addChild(std::make_unique<GestureBox>(QSizeF(50, 50)));
  inner->recognizers.push_back(&innerTap);
  click({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
}

TEST_F(Gestures, DestroyedRecogniserLeavesTheArenaAndRoutes) {
  auto tap = std::make_unique<TapRecognizer>();
  tapsInto(*tap);
  DragRecognizer drag;
  drag.onEnd = [&](const GestureDetails &) { log.push_back("end"); };
  box->recognizers.push_back(&drag);
  down({10, 10});
  box->recognizers = {&drag};
  tap.reset();  // the drag is now alone in the closed arena and wins
  send(PointerKind::up, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"end"}));
  EXPECT_FALSE(PointerRouter::g().hasRoute(pointer, &drag));
}

// A tap often rebuilds the view, destroying the other recognisers of the same press before the
// arena has told them that they lost.
TEST_F(Gestures, WinnerMayDestroyTheLosersInItsCallback) {
  TapRecognizer winner;
  auto loser = std::make_unique<TapRecognizer>();
  auto cancelled = std::make_unique<TapRecognizer>();
  winner.onTap = [&] {
    log.push_back("tap");
    loser.reset();
  };
  loser->onTap = [&] { log.push_back("loser"); };
  box->recognizers = {&winner, loser.get()};
  click({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));

  // A loser that is told first, or that gives up by itself, may in turn destroy the others.
  for (const qreal moved : {5.0, 30.0}) {  // the drag claims first; the tap gives up first
    log.clear();
    auto drag = std::make_unique<DragRecognizer>();
    drag->onStart = [&](const GestureDetails &) { log.push_back("drag"); };
    cancelled->onTapCancel = [&] {
      log.push_back("cancel");
      drag.reset();
    };
    box->recognizers = {cancelled.get(), drag.get()};
    down({10, 10});
    send(PointerKind::move, {10 + moved, 10});
    send(PointerKind::up, {10 + moved, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"})) << moved;
    EXPECT_FALSE(GestureArena::g().contains(pointer)) << moved;
  }
}

// The same for the recogniser whose own callback rebuilds the view: nothing of it runs after.
TEST_F(Gestures, RecogniserMayBeDestroyedByItsOwnCallback) {
  auto tap = std::make_unique<TapRecognizer>();
  tap->onTapDown = [&](const GestureDetails &) {
    log.push_back("down");
    box->recognizers.clear();
    tap.reset();
  };
  tap->onTap = [&] { log.push_back("tap"); };
  box->recognizers = {tap.get()};
  click({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));

  log.clear();
  TapRecognizer other;
  auto drag = std::make_unique<DragRecognizer>(DragRecognizer::Axis::free, DragRecognizer::StartAt::down);
  drag->onStart = [&](const GestureDetails &) {
    log.push_back("start");
    box->recognizers.clear();
    drag.reset();
  };
  drag->onUpdate = [&](const GestureDetails &) { log.push_back("update"); };
  box->recognizers = {&other, drag.get()};
  down({10, 10});
  send(PointerKind::move, {15, 10});
  send(PointerKind::up, {15, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));

  log.clear();
  TapRecognizer cancelled;
  auto longPress = std::make_unique<LongPressRecognizer>();
  longPress->onLongPress = [&](const GestureDetails &) { log.push_back("long"); };
  cancelled.onTapCancel = [&] {
    log.push_back("cancel");
    box->recognizers.clear();
    longPress.reset();
  };
  box->recognizers = {&cancelled, longPress.get()};
  down({10, 10});
  CoClock::advance(kLongPressTimeoutMs);
  send(PointerKind::up, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));

  // A callback that destroys its recogniser still has its own captures for the rest of the call.
  log.clear();
  auto ending = std::make_unique<DragRecognizer>();
  ending->onEnd = [&, word = std::string(40, 'e')](const GestureDetails &) {
    box->recognizers.clear();
    ending.reset();
    log.push_back(word);
  };
  box->recognizers = {ending.get()};
  down({10, 10});
  send(PointerKind::move, {30, 10});
  send(PointerKind::up, {30, 10});
  EXPECT_EQ(log, (std::vector<std::string>{std::string(40, 'e')}));
}

TEST(GestureArenaTest, EagerClaimWhileOpenWinsOnClose) {
  struct Member : GestureArenaMember {
    std::string name;
    std::vector<std::string> *log;
    void acceptGesture(int) override { log->push_back(name + "+"); }
    void rejectGesture(int) override { log->push_back(name + "-"); }
  };
  std::vector<std::string> log;
  Member a, b;
  a.name = "a", b.name = "b", a.log = b.log = &log;
  auto &arena = GestureArena::g();
  arena.add(7, &a);
  arena.add(7, &b);
  arena.resolve(7, &b, true);
  EXPECT_TRUE(log.empty());
  arena.close(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a-", "b+"}));
  EXPECT_FALSE(arena.contains(7));
}

}  // namespace
