#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "render/recognizers.h"
#include "render/render_host.h"
#include "render_fixture.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/views/error_text.h"

namespace {

// The editor's side: a caret that moves to every press the guards have not taken.
class CaretBox : public RenderBox {
 public:
  CaretBox() { setHitBehavior(HitBehavior::opaque); }
  std::optional<QPointF> caret;
  int draggedUpdates = 0;
  void handleEvent(const PointerEvent &e) override {
    if (e.isDown() && !PreventEditClick::ignoresPress(e.timeStampUs)) caret = e.localPosition;
    if (e.kind == PointerKind::move && !PreventEditClick::ignoresDragUpdate(e.timeStampUs)) ++draggedUpdates;
  }

 protected:
  void performLayout() override {
    for (auto &c : children()) c->layout(BoxConstraints::tight({40, 20}));
    setSize(constraints().biggest());
  }
};

// A clickable item inside the document.
class TapItem : public RenderBox {
 public:
  TapItem() { setHitBehavior(HitBehavior::opaque); }
  TapRecognizer tap;
  int taps = 0;
  qint64 lastStamp = 0;
  void handleEvent(const PointerEvent &e) override {
    lastStamp = e.timeStampUs;
    if (e.isDown()) tap.addPointer(e);
  }
};

struct Guards : ::testing::Test {
  RenderHost host;
  CaretBox *editor = nullptr;
  void SetUp() override {
    CoClock::setManual(1'000'000);
    host.resize(200, 100);
    editor = host.setRoot(std::make_unique<CaretBox>());
  }
  void TearDown() override { CoClock::setReal(); }
  void click(QPointF at) {
    host.dispatchPointer(
        {.kind = PointerKind::down, .pointer = 1, .position = at, .buttons = Qt::LeftButton});
    CoClock::advance(1);
    host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = at});
    CoClock::advance(1);
  }
  TapItem *addItem(std::unique_ptr<RenderBox> (*wrap)(std::unique_ptr<RenderBox>)) {
    auto item = std::make_unique<TapItem>();
    TapItem *raw = item.get();
    raw->tap.onTap = [raw] { ++raw->taps; };
    editor->insertChild(wrap(std::move(item)));
    host.flushLayout();
    return raw;
  }
};

TEST_F(Guards, ClickOnAGuardedChildLeavesTheCaretWhereItWas) {
  TapItem *item = addItem(&preventEditClick);
  click({100, 50});
  ASSERT_TRUE(editor->caret);
  EXPECT_EQ(*editor->caret, QPointF(100, 50));
  click({10, 10});  // on the guarded item
  EXPECT_EQ(item->taps, 1);
  EXPECT_EQ(*editor->caret, QPointF(100, 50));
  click({150, 10});  // outside it again
  EXPECT_EQ(*editor->caret, QPointF(150, 10));
}

TEST_F(Guards, AnEditableAreaInsideAGuardStaysEditable) {
  auto allowInsidePrevent = [](std::unique_ptr<RenderBox> c) -> std::unique_ptr<RenderBox> {
    return preventEditClick(std::make_unique<AllowEditClick>(std::move(c)));
  };
  TapItem *item = addItem(+allowInsidePrevent);
  click({10, 10});
  EXPECT_EQ(item->taps, 1);
  ASSERT_TRUE(editor->caret);
  EXPECT_EQ(*editor->caret, QPointF(10, 10));
  EXPECT_EQ(AllowEditClick::ts(), item->lastStamp);  // the release's stamp
  EXPECT_NE(PreventEditClick::ts(), item->lastStamp);
}

TEST_F(Guards, DragUpdatesUpToTheGuardedPressAreIgnored) {
  addItem(&preventEditClick);
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = {10, 10}, .buttons = Qt::LeftButton});
  const qint64 pressStamp = PreventEditClick::ts();
  EXPECT_TRUE(PreventEditClick::ignoresDragUpdate(pressStamp));
  EXPECT_FALSE(PreventEditClick::ignoresDragUpdate(pressStamp + 1));
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = {10, 10}});
  // A later drag on the editor itself counts.
  CoClock::advance(5);
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 2, .position = {100, 50}, .buttons = Qt::LeftButton});
  CoClock::advance(5);
  host.dispatchPointer(
      {.kind = PointerKind::move, .pointer = 2, .position = {120, 50}, .buttons = Qt::LeftButton});
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 2, .position = {120, 50}});
  EXPECT_EQ(editor->draggedUpdates, 1);
}

TEST(ErrorText, ShowsTheTextInRedBetweenBracketsAndTapsWhenAsked) {
  CoClock::setManual(1'000'000);
  {
    ErrorTextWidget plain("BROKEN WIDGET");
    EXPECT_EQ(plain.shownText(), "<BROKEN WIDGET>");
    EXPECT_EQ(plain.color(), QColor::fromRgba(ErrorTextWidget::kRed));
    EXPECT_EQ(ErrorTextWidget("x", nullptr, QColor(Qt::blue)).color(), QColor(Qt::blue));
  }
  RenderHost host;
  host.resize(300, 40);
  int taps = 0;
  host.setRoot(std::make_unique<ErrorTextWidget>("BROKEN GRID - you can recover it from history page",
                                                 [&] { ++taps; }));
  const QImage img = host.renderToImage();
  keepImage(img, "error-text");
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      red += c.alpha() > 200 && c.red() > 200 && c.green() < 120;
    }
  EXPECT_GT(red, 30);
  host.dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = {5, 5}, .buttons = Qt::LeftButton});
  host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = {5, 5}});
  EXPECT_EQ(taps, 1);
  CoClock::setReal();
}

}  // namespace
