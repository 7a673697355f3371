#include <gtest/gtest.h>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QTest>

#include "cobase/clock.h"
#include "render/drop_target.h"
#include "render/press_stamp.h"
#include "render/render_host.h"
#include "test_boxes.h"

namespace {

struct Host : ::testing::Test {
  RenderHost host;
  FixedBox *root = nullptr;
  void SetUp() override {
    host.resize(200, 100);
    root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100), HitBehavior::opaque));
  }
};

TEST_F(Host, QtMouseEventsReachThePressPathAsOnePointer) {
  auto *inner = root->addChild(std::make_unique<FixedBox>(QSizeF(50, 50), HitBehavior::opaque));
  inner->setOffset({20, 20});
  host.flushLayout();
  QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(30, 25));
  QTest::mouseMove(&host, QPoint(150, 90));
  QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(150, 90));
  ASSERT_EQ(inner->events.size(), 3u);  // the move and the release follow the press's path
  EXPECT_EQ(inner->events[0].kind, PointerKind::down);
  EXPECT_EQ(inner->events[0].localPosition, QPointF(10, 5));
  EXPECT_EQ(inner->events[0].buttons, Qt::LeftButton);
  EXPECT_EQ(inner->events[2].kind, PointerKind::up);
  EXPECT_EQ(inner->events[2].localPosition, QPointF(130, 70));
  EXPECT_EQ(inner->events[0].pointer, inner->events[2].pointer);
  EXPECT_LT(inner->events[0].timeStampUs, inner->events[2].timeStampUs);
  ASSERT_EQ(root->events.size(), 3u);  // the parent is on the path too, after the child
  EXPECT_EQ(root->events[0].localPosition, QPointF(30, 25));
}

// A pop-up menu or a dialog opened during a press takes its release: the next press, or a move
// with no button held, must not be taken for that pointer still going on.
TEST_F(Host, PointerWhoseReleaseWasLostIsCancelled) {
  auto mouse = [this](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, pos, host.mapToGlobal(pos), button, held, {});
    QApplication::sendEvent(&host, &e);
  };
  struct Case {
    const char *name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    PointerKind then;
  };
  const Case cases[] = {
      {"a new press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, PointerKind::down},
      {"a move with no button", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, PointerKind::hover},
  };
  for (const Case &c : cases) {
    root->events.clear();
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    mouse(c.type, {20, 10}, c.button, c.held);
    ASSERT_EQ(root->events.size(), 3u) << c.name;
    EXPECT_EQ(root->events[1].kind, PointerKind::cancel) << c.name;
    EXPECT_EQ(root->events[1].pointer, root->events[0].pointer) << c.name;
    EXPECT_EQ(root->events[2].kind, c.then) << c.name;
    if (c.then == PointerKind::down) {
      EXPECT_NE(root->events[2].pointer, root->events[0].pointer) << c.name;
      mouse(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
      EXPECT_EQ(root->events.back().kind, PointerKind::up) << c.name;
    }
  }
  // A second button pressed while the first is held stays part of the same pointer.
  root->events.clear();
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  ASSERT_EQ(root->events.size(), 2u);
  EXPECT_EQ(root->events[1].kind, PointerKind::move);
  mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(root->events.back().kind, PointerKind::up);
}

TEST_F(Host, OverlayIsHitFirstAndPaintedOnTop) {
  root->fill = Qt::blue;
  auto *glass = host.insertOverlay(std::make_unique<FixedBox>(QSizeF(1, 1), HitBehavior::translucent));
  auto *card = static_cast<FixedBox *>(
      host.insertOverlay(std::make_unique<FixedBox>(QSizeF(1, 1), HitBehavior::opaque, Qt::red)));
  EXPECT_EQ(host.overlays(), (std::vector<RenderBox *>{glass, card}));
  const HitTestResult r = host.hitTest({5, 5});
  ASSERT_FALSE(r.path().empty());
  EXPECT_EQ(r.path()[0].box.get(), card);  // overlays fill the host: tight constraints
  EXPECT_EQ(card->size(), QSizeF(200, 100));
  EXPECT_EQ(host.renderToImage().pixelColor(5, 5), QColor(Qt::red));
  host.removeOverlay(card);
  const HitTestResult r2 = host.hitTest({5, 5});
  ASSERT_EQ(r2.path().size(), 3u);  // translucent glass, the root, the host's own view
  EXPECT_EQ(r2.path()[0].box.get(), glass);
  EXPECT_EQ(r2.path()[1].box.get(), root);
  EXPECT_EQ(host.renderToImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(Host, PostFrameCallbacksRunOnceAfterThePaint) {
  int runs = 0;
  QSizeF seen;
  host.addPostFrameCallback([&] {
    ++runs;
    seen = root->size();
  });
  EXPECT_EQ(runs, 0);
  host.pump();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, QSizeF(200, 100));
  host.pump();
  EXPECT_EQ(runs, 1);
}

TEST_F(Host, CallbackAddedDuringTheCallbacksWaitsForTheNextFrame) {
  std::vector<int> order;
  host.addPostFrameCallback([&] {
    order.push_back(1);
    host.addPostFrameCallback([&] { order.push_back(2); });
  });
  host.pump();
  EXPECT_EQ(order, (std::vector<int>{1}));
  host.pump();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Three rows, each a layer holding one coloured leaf; a change, then a pump: what it repainted,
// and the kept frame against a whole repaint.
struct DamageCase {
  const char *what;
  std::function<void(FixedBox *root, std::vector<FixedBox *> &rows, std::vector<FixedBox *> &leaves)> change;
  QRegion damage;  // in the 200 x 100 host
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, RepaintsWhatChangedAndKeepsTheRestOfTheFrame) {
  RenderHost host;
  host.resize(200, 100);
  auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100), HitBehavior::opaque, Qt::white));
  std::vector<FixedBox *> rows, leaves;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(root->addChild(std::make_unique<FixedBox>(QSizeF(200, 30))));
    leaves.push_back(
        rows.back()->addChild(std::make_unique<FixedBox>(QSizeF(20, 20), HitBehavior::opaque, Qt::red)));
  }
  host.flushLayout();
  for (int i = 0; i < 3; ++i) {
    rows[i]->setOffset({0, 35.0 * i});
    leaves[i]->setOffset({10.0 * i, 5});
    rows[i]->setRepaintBoundary(true);
  }
  host.pump();
  EXPECT_EQ(host.lastDamage(), QRegion(0, 0, 200, 100));  // the first frame is whole
  host.pump();
  EXPECT_TRUE(host.lastDamage().isEmpty());  // nothing changed, nothing painted
  GetParam().change(root, rows, leaves);
  host.pump();
  EXPECT_EQ(host.lastDamage(), GetParam().damage) << GetParam().what;
  EXPECT_EQ(host.frame(), host.renderToImage()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Host, Damage,
                         ::testing::Values(DamageCase{"a paint inside a layer",
                                                      [](FixedBox *, auto &, auto &leaves) {
                                                        leaves[1]->fill = Qt::blue;
                                                        leaves[1]->markNeedsPaint();
                                                      },
                                                      QRegion(0, 35, 200, 30)},
                                           DamageCase{"a layout inside a layer that keeps its size",
                                                      [](FixedBox *, auto &, auto &leaves) {
                                                        leaves[2]->want = {40, 10};
                                                        leaves[2]->markNeedsLayout();
                                                      },
                                                      QRegion(0, 70, 200, 30)},
                                           DamageCase{"two layers",
                                                      [](FixedBox *, auto &, auto &leaves) {
                                                        for (int i : {0, 2}) {
                                                          leaves[i]->fill = Qt::green;
                                                          leaves[i]->markNeedsPaint();
                                                        }
                                                      },
                                                      QRegion(0, 0, 200, 30) + QRegion(0, 70, 200, 30)},
                                           DamageCase{"a paint outside every layer",
                                                      [](FixedBox *root, auto &, auto &) {
                                                        root->fill = Qt::yellow;
                                                        root->markNeedsPaint();
                                                      },
                                                      QRegion(0, 0, 200, 100)},
                                           DamageCase{"a layer that moves",
                                                      [](FixedBox *, auto &rows, auto &) {
                                                        rows[1]->setOffset({0, 40});
                                                      },
                                                      QRegion(0, 0, 200, 100)},
                                           DamageCase{"a layer that grows",
                                                      [](FixedBox *, auto &rows, auto &) {
                                                        rows[0]->want = {200, 34};
                                                        rows[0]->markNeedsLayout();
                                                      },
                                                      QRegion(0, 0, 200, 100)},
                                           DamageCase{"a layer taken out",
                                                      [](FixedBox *root, auto &rows, auto &) {
                                                        root->removeChild(rows[1]);
                                                      },
                                                      QRegion(0, 0, 200, 100)}));

/// The largest difference of one colour channel between two images of the same size.
int channelDiff(const QImage &a, const QImage &b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return most;
}

// A layer stale at two paints in a row (a line typed in at each key) is painted straight into
// the frame instead of through its image, at the pixel the image would stand at: the frame is
// what the image gives, but for rounding on the antialiased edges over a painted background.
// The next paint that finds the layer unchanged makes its image again, and after a paint that
// used the image a change goes through the image again.
TEST(DamageDirect, ALayerStaleTwiceInARowPaintsStraightIntoTheFrame) {
  struct Ink : FixedBox {
    using FixedBox::FixedBox;
    std::vector<QSize> devices;  // the size of what each paint drew into
    void paint(QPainter &p, QPointF offset) override {
      devices.push_back(QSize(p.device()->width(), p.device()->height()));
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawEllipse(QRectF(offset + QPointF(0.3, 0.6), QSizeF(13.4, 7.7)));
      p.setPen(Qt::black);
      p.drawText(offset + QPointF(2.5, 14.25), QStringLiteral("ax"));
      p.restore();
    }
  };
  for (QColor background : {QColor(Qt::transparent), QColor(Qt::yellow)}) {
    RenderHost host;
    host.resize(200, 100);
    auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100), HitBehavior::opaque, background));
    auto *row = root->addChild(std::make_unique<FixedBox>(QSizeF(200, 30.5)));
    auto *ink = row->addChild(std::make_unique<Ink>(QSizeF(40, 20), HitBehavior::opaque, Qt::red));
    host.flushLayout();
    row->setOffset({0, 35.4});
    ink->setOffset({10.7, 5.2});
    row->setRepaintBoundary(true);
    host.pump();
    const QImage layered = host.frame();
    auto change = [&](QColor c) {
      ink->fill = c;
      ink->markNeedsPaint();
      host.pump();
    };
    change(QColor(0, 128, 0, 180));
    change(Qt::red);
    const QSize layer(200, 31), frame(200, 100);
    EXPECT_EQ(ink->devices, (std::vector<QSize>{layer, frame, frame}));
    EXPECT_LE(channelDiff(host.frame(), layered), background.alpha() ? 1 : 0);
    EXPECT_LE(channelDiff(host.frame(), host.renderToImage()), background.alpha() ? 1 : 0);
    EXPECT_EQ(ink->devices.back(), layer);  // the image is made again
    host.repaintAll();
    host.pump();
    EXPECT_EQ(ink->devices.size(), 4u);  // the whole frame drew the image
    change(Qt::cyan);
    EXPECT_EQ(ink->devices.back(), layer);
  }
}

// On screen the frame is Qt's paint: a change inside one layer asks Qt to repaint that layer's
// rectangle only, and nothing changed asks for no paint at all.
TEST(DamageOnScreen, TheUpdateRegionIsTheDamage) {
  struct Recording : RenderHost {
    std::vector<QRegion> painted;
    void paintEvent(QPaintEvent *e) override {
      painted.push_back(e->region());
      RenderHost::paintEvent(e);
    }
  } host;
  host.resize(200, 100);
  auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 100), HitBehavior::opaque, Qt::white));
  auto *row = root->addChild(std::make_unique<FixedBox>(QSizeF(200, 30)));
  auto *leaf = row->addChild(std::make_unique<FixedBox>(QSizeF(20, 20), HitBehavior::opaque, Qt::red));
  host.flushLayout();
  row->setOffset({0, 40});
  row->setRepaintBoundary(true);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QTRY_VERIFY(!host.painted.empty());
  QApplication::processEvents();
  host.painted.clear();
  leaf->fill = Qt::blue;
  leaf->markNeedsPaint();
  QTRY_COMPARE(host.painted.size(), size_t(1));
  EXPECT_EQ(host.painted[0], QRegion(0, 40, 200, 30));
  host.scheduleFrame();
  QApplication::processEvents();
  EXPECT_EQ(host.painted.size(), size_t(1));
}

TEST_F(Host, RelayoutBoundaryIsLaidOutAloneAtTheNextFrame) {
  auto *child = root->addChild(std::make_unique<FixedBox>(QSizeF(10, 10)));
  host.flushLayout();
  const int rootLayouts = root->layouts;
  child->markNeedsLayout();  // its size comes out the same: the root that uses it is left alone
  host.flushLayout();
  EXPECT_EQ(root->layouts, rootLayouts);
  EXPECT_EQ(child->layouts, 2);
  EXPECT_FALSE(child->needsLayout());
  child->want = {10, 30};  // a new size: the root goes again
  child->markNeedsLayout();
  host.flushLayout();
  EXPECT_EQ(root->layouts, rootLayouts + 1);
  EXPECT_EQ(child->layouts, 3);
  EXPECT_EQ(child->size(), QSizeF(10, 30));
  root->markNeedsLayout();  // the root has tight constraints: its parent is left alone
  host.flushLayout();
  EXPECT_EQ(root->layouts, rootLayouts + 2);
  EXPECT_EQ(child->layouts, 3);
}

// A child whose size stays the same is laid out again without its parents; the grandparent
// still follows a size that changed two levels down.
TEST_F(Host, ALayoutGoesUpOnlyAsFarAsSizesChange) {
  auto *middle = root->addChild(std::make_unique<FixedBox>(QSizeF(50, 50)));
  auto *leaf = middle->addChild(std::make_unique<FixedBox>(QSizeF(10, 10)));
  host.flushLayout();
  const int rootLayouts = root->layouts;
  leaf->want = {20, 20};  // within the middle box's fixed size
  leaf->markNeedsLayout();
  host.flushLayout();
  EXPECT_EQ(leaf->size(), QSizeF(20, 20));
  EXPECT_EQ(middle->layouts, 2);
  EXPECT_EQ(root->layouts, rootLayouts);
  middle->want = {60, 60};
  leaf->markNeedsLayout();
  middle->markNeedsLayout();
  host.flushLayout();
  EXPECT_EQ(middle->size(), QSizeF(60, 60));
  EXPECT_EQ(root->layouts, rootLayouts + 1);
}

TEST_F(Host, HoverTrackersGetEnterAndExitAndSetTheCursor) {
  auto *a = root->addChild(std::make_unique<FixedBox>(QSizeF(50, 50), HitBehavior::opaque));
  a->hover = true;
  a->shape = Qt::SizeHorCursor;
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QTest::mouseMove(&host, QPoint(10, 10));
  ASSERT_FALSE(a->events.empty());
  EXPECT_EQ(a->events.front().kind, PointerKind::enter);
  EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
  a->events.clear();
  QTest::mouseMove(&host, QPoint(100, 10));
  ASSERT_FALSE(a->events.empty());
  EXPECT_EQ(a->events.front().kind, PointerKind::exit);
  EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Host, DragsGoToTheInnermostTargetThatTakesThemAndQtDropsArriveToo) {
  struct Target : FixedBox, DropTarget {
    explicit Target(QString takes) : FixedBox(QSizeF(50, 50), HitBehavior::opaque), takes(std::move(takes)) {}
    QString takes;
    QStringList seen;
    bool willAccept(const QString &p) override { return p.startsWith(takes); }
    void dropHover(bool over) override { seen << (over ? "over" : "out"); }
    void acceptDrop(const QString &p) override { seen << "drop " + p; }
  };
  auto *outer = root->addChild(std::make_unique<Target>("a"));
  auto *inner = outer->addChild(std::make_unique<Target>("ab"));
  host.flushLayout();
  using K = RenderHost::DragKind;
  EXPECT_TRUE(host.dispatchDrag(K::over, {10, 10}, "ab1"));   // the inner one takes it
  EXPECT_TRUE(host.dispatchDrag(K::over, {12, 10}, "ab1"));   // still over it: nothing new
  EXPECT_TRUE(host.dispatchDrag(K::over, {10, 10}, "a2"));    // only the outer one takes this
  EXPECT_FALSE(host.dispatchDrag(K::over, {150, 90}, "a2"));  // no target there
  EXPECT_EQ(inner->seen, (QStringList{"over", "out"}));
  EXPECT_EQ(outer->seen, (QStringList{"over", "out"}));
  // A target destroyed under the drag is forgotten.
  host.dispatchDrag(K::over, {10, 10}, "ab1");
  outer->removeChild(inner);
  EXPECT_TRUE(host.dispatchDrag(K::over, {10, 10}, "a3"));
  // A Qt drop of text reaches the target under it.
  QMimeData mime;
  mime.setText("a4");
  QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&host, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&host, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(outer->seen.back(), "drop a4");
}

TEST_F(Host, WheelNotchBecomesAScrollEventOnThePath) {
  QWheelEvent wheel(QPointF(10, 10), host.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&host, &wheel);
  EXPECT_FALSE(wheel.isAccepted());  // nobody took it: Qt passes it to the parents
  ASSERT_FALSE(root->events.empty());
  EXPECT_EQ(root->events.back().kind, PointerKind::scroll);
  EXPECT_EQ(root->events.back().scrollDelta, QPointF(0, RenderHost::kWheelNotchPx));
}

TEST_F(Host, KeysGoToTheFocusNodeAndUnhandledOnesToItsParentNodes) {
  struct KeyNode {
    FocusNode node;
    std::vector<int> keys;
    int take = 0;
    explicit KeyNode(FocusNode *parent) : node(parent) {
      node.onKey = [this](QKeyEvent *e) {
        if (e->type() == QEvent::KeyPress) keys.push_back(e->key());
        return e->key() == take;
      };
    }
  };
  KeyNode outer(nullptr), inner(&outer.node);
  outer.take = Qt::Key_A;
  inner.take = Qt::Key_B;
  inner.node.requestFocus(&host);
  EXPECT_EQ(host.focusNode(), &inner.node);
  QTest::keyClick(&host, Qt::Key_B);
  QTest::keyClick(&host, Qt::Key_A);
  EXPECT_EQ(inner.keys, (std::vector<int>{Qt::Key_B, Qt::Key_A}));
  EXPECT_EQ(outer.keys, (std::vector<int>{Qt::Key_A}));
  inner.take = Qt::Key_Tab;  // Tab reaches the node before Qt's focus chain
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(&host, &tab));
  EXPECT_EQ(inner.keys.back(), Qt::Key_Tab);
}

TEST_F(Host, InputMethodEventsAndQueriesGoToTheFocusNode) {
  FocusNode node;
  QString committed;
  std::vector<bool> focus;
  node.onInputMethod = [&](QInputMethodEvent *e) { committed += e->commitString(); };
  node.onInputMethodQuery = [](Qt::InputMethodQuery q) {
    return q == Qt::ImCursorRectangle ? QVariant(QRectF(3, 4, 1, 12)) : QVariant();
  };
  node.onFocusChange = [&](bool on) { focus.push_back(on); };
  std::vector<bool> heard;  // what a listener other than the node's owner hears, in step
  QObject::connect(&node, &FocusNode::focusChanged, [&](bool on) { heard.push_back(on); });
  node.requestFocus(&host);
  EXPECT_TRUE(host.testAttribute(Qt::WA_InputMethodEnabled));
  QInputMethodEvent ime;
  ime.setCommitString(QStringLiteral("한"));
  QApplication::sendEvent(&host, &ime);
  EXPECT_EQ(committed, QStringLiteral("한"));
  EXPECT_EQ(static_cast<QWidget &>(host).inputMethodQuery(Qt::ImCursorRectangle).toRectF(),
            QRectF(3, 4, 1, 12));
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(&host, &in);
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&host, &out);
  EXPECT_EQ(focus, (std::vector<bool>{true, false}));
  EXPECT_EQ(heard, focus);
}

TEST_F(Host, AFocusNodeBelongsToOneHostAndLeavesItWhenDestroyed) {
  RenderHost other;
  auto node = std::make_unique<FocusNode>();
  node->requestFocus(&host);
  EXPECT_EQ(node->host(), &host);
  node->requestFocus(&other);  // moving it leaves the first host without a focus node
  EXPECT_EQ(host.focusNode(), nullptr);
  EXPECT_EQ(other.focusNode(), node.get());
  EXPECT_FALSE(node->hasFocus());  // the widget has no Qt focus here
  node.reset();
  EXPECT_EQ(other.focusNode(), nullptr);
  EXPECT_FALSE(other.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(PressStampTest, StampsAreDistinctWithinOneMillisecondAndZeroIsNeverTaken) {
  CoClock::setManual(7'000);
  const qint64 a = PressStamp::next(), b = PressStamp::next();
  EXPECT_EQ(a, 7'000'000);
  EXPECT_EQ(b, 7'000'001);
  CoClock::advance(1);
  EXPECT_EQ(PressStamp::next(), 7'001'000);
  PressStamp::take(a);
  EXPECT_TRUE(PressStamp::isTaken(a));
  EXPECT_FALSE(PressStamp::isTaken(b));
  PressStamp::take(0);
  EXPECT_FALSE(PressStamp::isTaken(0));
  CoClock::setReal();
}

}  // namespace
