#include <gtest/gtest.h>

#include "render/layer_link.h"
#include "render/render_host.h"
#include "test_boxes.h"

namespace {

// A host whose root holds a movable column (what a scroll view moves) with a target line in it,
// and an overlay entry with a follower of that line.
struct LayerLinks : ::testing::Test {
  RenderHost host;
  std::shared_ptr<LayerLink> link = std::make_shared<LayerLink>();
  FixedBox *column = nullptr;
  LayerLinkTarget *target = nullptr;
  FixedBox *pinned = nullptr;  // the follower's child
  LayerLinkFollower *follower = nullptr;

  void SetUp() override {
    host.resize(200, 200);
    auto *root = host.setRoot(std::make_unique<FixedBox>(QSizeF(200, 200)));
    column = root->addChild(std::make_unique<FixedBox>(QSizeF(200, 400)));
    auto line = std::make_unique<FixedBox>(QSizeF(120, 20), HitBehavior::opaque, Qt::green);
    target = column->addChild(std::make_unique<LayerLinkTarget>(link, std::move(line)));
    auto pin = std::make_unique<FixedBox>(QSizeF(10, 10), HitBehavior::opaque, Qt::red);
    pinned = pin.get();
    auto f = std::make_unique<LayerLinkFollower>(link, QPointF(50, -5), std::move(pin));
    follower = f.get();
    host.insertOverlay(std::move(f));
  }
  void place(QPointF columnAt, QPointF targetAt) {
    column->setOffset(columnAt);
    target->setOffset(targetAt);
    column->markNeedsPaint();
  }
  QRgb pixel(QPointF at) { return host.renderToImage().pixel(at.toPoint()); }
  RenderBox *hitAt(QPointF at) {
    const HitTestResult r = host.hitTest(at);
    return r.path().empty() ? nullptr : r.path().front().box.get();
  }
};

TEST_F(LayerLinks, TheFollowerIsShownAndHitWhereTheTargetIsAfterEveryMove) {
  struct Case {
    QPointF column, target;
  };
  // Placed in the column, the column scrolled down, then scrolled back up past its origin.
  const Case cases[] = {{{0, 0}, {0, 40}}, {{0, -30}, {0, 40}}, {{0, -30}, {20, 90}}, {{0, 10}, {0, 0}}};
  for (const Case &c : cases) {
    place(c.column, c.target);
    const QPointF pinAt = c.column + c.target + QPointF(50, -5);  // host coordinates
    EXPECT_EQ(pixel(pinAt + QPointF(5, 5)), QColor(Qt::red).rgba()) << pinAt.y();
    EXPECT_EQ(link->targetRect(), QRectF(c.column + c.target, QSizeF(120, 20)));
    const HitTestResult r = host.hitTest(pinAt + QPointF(2, 3));
    ASSERT_FALSE(r.path().empty());
    EXPECT_EQ(r.path().front().box.get(), pinned);
    EXPECT_EQ(r.path().front().localPosition, QPointF(2, 3));
    EXPECT_EQ(pinned->localToHost({}), pinAt);  // the child's own coordinates follow as well
    // Beside the pin is the line itself, under the overlay.
    EXPECT_EQ(hitAt(pinAt + QPointF(-20, 8)), target->child());
  }
}

TEST_F(LayerLinks, NothingIsShownWithoutATargetAndASecondTargetTakesTheLinkOver) {
  place({0, 0}, {0, 40});
  const QPointF pin(55, 40);
  ASSERT_EQ(pixel(pin), QColor(Qt::red).rgba());

  std::unique_ptr<RenderBox> taken = column->removeChild(target);
  EXPECT_EQ(link->target(), nullptr);
  EXPECT_EQ(qAlpha(pixel(pin)), 0);
  EXPECT_EQ(hitAt(pin), nullptr);

  // A rebuilt view of the line makes a new target of the same link before the old one goes:
  // the newer one leads, and the old one's leaving leaves the link to it.
  column->insertChild(std::move(taken));
  auto *second =
      column->addChild(std::make_unique<LayerLinkTarget>(link, std::make_unique<FixedBox>(QSizeF(50, 20))));
  host.flushLayout();
  second->setOffset({0, 100});
  EXPECT_EQ(link->target(), second);
  taken = column->removeChild(target);
  EXPECT_EQ(link->target(), second);
  EXPECT_EQ(pixel({55, 100}), QColor(Qt::red).rgba());
  taken = column->removeChild(second);
  EXPECT_EQ(link->target(), nullptr);
  taken.reset();
  // A target not yet laid out leads nowhere; after its layout it does.
  auto *third =
      column->addChild(std::make_unique<LayerLinkTarget>(link, std::make_unique<FixedBox>(QSizeF(50, 20))));
  EXPECT_EQ(link->target(), nullptr);
  host.flushLayout();
  third->setOffset({0, 150});
  EXPECT_EQ(link->target(), third);
  EXPECT_EQ(pixel({55, 150}), QColor(Qt::red).rgba());
}

}  // namespace
