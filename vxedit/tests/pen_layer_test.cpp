// The freehand pen layer's state: strokes from pointers, the second-pointer rule, the
// indicator, erasing whole strokes, the pointer modes and the stylus block of the document's
// pointer selection; a stroke painted as its outline; and the toolbar's buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "cobase/clock.h"
#include "vxedit/drawing/pen_layer.h"
#include "vxedit/drawing/pen_toolbar.h"
#include "vxedit/items/icon_font.h"

namespace {

PenPointer at(double x, double y, int id = 1, PenDevice device = PenDevice::mouse) {
  PenPointer p;
  p.id = id;
  p.device = device;
  p.position = {x, y};
  return p;
}

struct Pen : ::testing::Test {
  std::vector<bool> selectable;  // what the document was told, in order
  PenWidgetState pen{[this](bool on) { selectable.push_back(on); }};
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }
  void stroke(std::initializer_list<QPointF> pts, int id = 1, PenDevice device = PenDevice::mouse) {
    auto it = pts.begin();
    pen.onPointerDown(at(it->x(), it->y(), id, device));
    for (++it; it != pts.end(); ++it) pen.onPointerUpdate(at(it->x(), it->y(), id, device));
    pen.onPointerUp(at((pts.end() - 1)->x(), (pts.end() - 1)->y(), id, device));
  }
};

TEST_F(Pen, AClickMakesADotAndCloseMovesAddNoPoints) {
  stroke({{10, 10}});
  ASSERT_EQ(pen.lines().size(), 1u);
  EXPECT_EQ(pen.lines()[0].points.size(), 1u);
  EXPECT_EQ(pen.lines()[0].color, PenWidgetState::kStartColor);
  stroke({{50, 50}, {51, 51}, {60, 50}, {61, 50}});  // 1.4 and 1 px steps are not kept
  EXPECT_EQ(pen.lines()[1].points.size(), 2u);
  EXPECT_EQ(pen.lines()[1].points[0].pressure, 0.5);  // no pressure range: half

  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  pen.setSelectedWidth(5);
  stroke({{80, 20}});
  {
    QPainter p(&img);
    penPaintLines(p, pen.lines(), {});
  }
  EXPECT_EQ(img.pixelColor(80, 20).rgba(), PenWidgetState::kStartColor);  // a dot of the width's radius
  EXPECT_GT(img.pixelColor(80, 23).alpha(), 128);
  EXPECT_EQ(img.pixelColor(80, 28).alpha(), 0);
  EXPECT_TRUE(pen.lines()[2].path.has_value());
}

TEST_F(Pen, ASecondPointerDropsAStrokeBarelyBegunAndKeepsALongerOne) {
  pen.onPointerDown(at(0, 0, 1, PenDevice::touch));
  pen.onPointerUpdate(at(10, 0, 1, PenDevice::touch));
  pen.onPointerDown(at(50, 50, 2, PenDevice::touch));
  EXPECT_FALSE(pen.currentLine());
  EXPECT_TRUE(pen.lines().empty());
  // Two down: moves draw nothing and the indicator goes.
  EXPECT_FALSE(pen.onPointerUpdate(at(30, 30, 1, PenDevice::touch)));
  EXPECT_FALSE(pen.pointerPosition());
  pen.onPointerUp(at(30, 30, 1, PenDevice::touch));
  pen.onPointerUp(at(50, 50, 2, PenDevice::touch));
  EXPECT_TRUE(pen.activePointerIds().empty());

  pen.onPointerDown(at(0, 0, 3, PenDevice::touch));
  pen.onPointerUpdate(at(10, 0, 3, PenDevice::touch));
  pen.onPointerUpdate(at(20, 0, 3, PenDevice::touch));
  pen.onPointerDown(at(50, 50, 4, PenDevice::touch));
  ASSERT_EQ(pen.lines().size(), 1u);
  EXPECT_EQ(pen.lines()[0].points.size(), 3u);
  EXPECT_FALSE(pen.currentLine());  // the second finger starts none
  pen.onPointerUp(at(20, 0, 3, PenDevice::touch));
  pen.onPointerUp(at(50, 50, 4, PenDevice::touch));
  EXPECT_FALSE(pen.pointerPosition());  // a lifted finger leaves no indicator
  stroke({{5, 5}, {30, 30}});
  ASSERT_TRUE(pen.pointerPosition());  // the mouse's stays
  EXPECT_EQ(pen2offset(*pen.pointerPosition()), QPointF(30, 30));
  pen.setActive();
  PenPointer far = at(1, 1, 0, PenDevice::stylus);
  far.distance = 20000;
  pen.onPointerHover(far);
  EXPECT_FALSE(pen.pointerPosition());
}

TEST_F(Pen, TheEraserTakesWholeStrokesWithinTheirWidthAndItsOwn) {
  stroke({{0, 0}, {10, 0}, {20, 0}});  // width 1
  pen.setSelectedWidth(3);
  stroke({{0, 50}, {20, 50}});  // width 3
  pen.chooseEraser();
  pen.onPointerDown(at(20, 4.5));  // 4.5 from the first stroke's end: beyond 1 + 3
  pen.onPointerUpdate(at(20, 5.5));
  EXPECT_EQ(pen.lines().size(), 2u);
  pen.onPointerUpdate(at(20, 44));  // exactly 3 + 3 from the second one: the boundary counts
  EXPECT_EQ(pen.lines().size(), 1u);
  EXPECT_EQ(pen.lines()[0].points.size(), 3u);
  pen.onPointerUp(at(20, 44));
  // A colour switches back to drawing; a cancel while erasing still erases, active or not.
  pen.chooseEraser();
  pen.onPointerCancel(at(10, 2));
  EXPECT_TRUE(pen.lines().empty());
  pen.setColor(0xFF4CAF50);
  EXPECT_TRUE(pen.drawing());
}

TEST_F(Pen, ClearLeavesTheStrokeInProgress) {
  stroke({{0, 0}, {10, 0}});
  pen.onPointerDown(at(0, 20));
  pen.onPointerUpdate(at(10, 20));
  const int before = pen.linesVersion();
  pen.clear();
  EXPECT_TRUE(pen.lines().empty());
  EXPECT_GT(pen.linesVersion(), before);
  pen.onPointerUp(at(20, 20));
  EXPECT_EQ(pen.lines().size(), 1u);
}

TEST_F(Pen, ModesDecideWhoDrawsAndWhetherTheDocumentSelects) {
  pen.setActive();  // mode all: the mouse draws, the document does not select with it
  EXPECT_EQ(selectable, std::vector<bool>({false}));
  pen.setAllowedPointersMode(PenPointerMode::penOnly);
  EXPECT_EQ(selectable.back(), true);
  EXPECT_FALSE(pen.onPointerDown(at(0, 0)));  // the mouse is not the pen
  EXPECT_TRUE(pen.onPointerDown(at(0, 0, 2, PenDevice::stylus)));
  pen.onPointerUpdate(at(10, 0, 2, PenDevice::stylus));  // stylus activity blocks selection
  EXPECT_EQ(selectable.back(), false);
  CoClock::advance(100);
  EXPECT_EQ(selectable.back(), false);  // not yet more than 100 ms after the last
  CoClock::advance(150);
  EXPECT_EQ(selectable.back(), true);
  pen.setActive();
  EXPECT_EQ(selectable.back(), true);  // inactive: always
}

TEST_F(Pen, TheLayerTakesPointersOnlyWhileActiveAndKeepsItsStrokesAcrossRebuilds) {
  auto state = std::make_shared<PenWidgetState>();
  auto layer = std::make_unique<PenWidget>(state);
  layer->layout(BoxConstraints::tight({200, 100}));
  HitTestResult miss;
  layer->hitTest(miss, {50, 50});
  EXPECT_EQ(miss.find<PenWidget>(), nullptr);  // inactive: every pointer passes through
  state->setActive();
  HitTestResult hit;
  EXPECT_FALSE(layer->hitTest(hit, {50, 50}));  // what lies beneath is tested too
  EXPECT_EQ(hit.find<PenWidget>(), layer.get());
  EXPECT_EQ(layer->cursor(), Qt::BlankCursor);
  PointerEvent e;
  e.pointer = 7;
  e.buttons = Qt::LeftButton;
  for (auto [kind, x] :
       {std::pair{PointerKind::down, 10.0}, {PointerKind::move, 40.0}, {PointerKind::up, 40.0}}) {
    e.kind = kind;
    e.localPosition = e.position = {x, 20};
    layer->handleEvent(e);
  }
  EXPECT_EQ(state->lines().size(), 1u);
  layer = std::make_unique<PenWidget>(state);  // the overlay rebuilt: same strokes
  EXPECT_EQ(layer->state().lines().size(), 1u);
}

TEST_F(Pen, TheToolbarShowsTheToolsOnlyWhileTheLayerIsActive) {
  auto state = std::make_shared<PenWidgetState>();
  PenToolbar bar(state, {});
  EXPECT_EQ(bar.tooltips(), std::vector<QString>({"Pen Toolbar"}));
  state->setActive();
  bar.rebuild();
  const std::vector<QString> tips = bar.tooltips();
  ASSERT_EQ(tips.size(), 14u);  // activation, clear, mode, eraser, 5 colours, divider, 4 widths
  EXPECT_EQ(tips[1], "Clear");
  EXPECT_EQ(tips[2], "Switch drawing mode to pen only");
  EXPECT_EQ(tips[3], "Erase");
  state->setAllowedPointersMode(PenPointerMode::penOnly);
  bar.rebuild();
  EXPECT_EQ(bar.tooltips()[2], "Switch drawing mode to all pointers");
  bar.layout(BoxConstraints::loose({100, 1000}));
  EXPECT_EQ(bar.size().width(), PenToolbar::kButton);
}

// The tool buttons show the icon font's glyphs (a pen, a cross, the touch modes, a minus), not
// characters of the text font, which the system draws in its own style or not at all.
TEST_F(Pen, TheToolButtonsDrawTheIconFontsGlyphs) {
  auto state = std::make_shared<PenWidgetState>();
  state->setActive();
  PenToolbar bar(state, {});
  const QColor icon = QColor::fromRgba(PenToolbar::kIconColor),
               fill = QColor::fromRgba(PenToolbar::kButtonFill);
  constexpr int kIcon = 18, kInset = (int(PenToolbar::kButton) - kIcon) / 2;
  // The middle of button `index` from the top is its fill with the glyph over it.
  auto shows = [&](int index, const char *name, QColor ink, QColor under) {
    bar.rebuild();
    bar.layout(BoxConstraints::loose({100, 1000}));
    QImage shot(bar.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    {
      QPainter p(&shot);
      bar.paint(p, {0, 0});
    }
    const std::optional<IconGlyph> glyph = materialGlyph(name);
    if (!glyph || iconFace(*glyph, kIcon).fallback) return false;
    QImage want(kIcon, kIcon, QImage::Format_ARGB32_Premultiplied);
    want.fill(under);
    {
      QPainter p(&want);
      p.setRenderHint(QPainter::Antialiasing);
      paintIcon(p, *glyph, {0, 0}, kIcon, ink);
    }
    const int top = index * int(PenToolbar::kButton + PenToolbar::kGap) + kInset;
    return shot.copy(kInset, top, kIcon, kIcon) == want;
  };
  EXPECT_TRUE(shows(0, "edit", icon, fill));
  EXPECT_TRUE(shows(1, "close", Qt::white, icon));
  EXPECT_TRUE(shows(2, "touch_app", icon, fill));
  EXPECT_TRUE(shows(3, "remove", icon, fill));
  state->setAllowedPointersMode(PenPointerMode::penOnly);
  EXPECT_TRUE(shows(2, "do_not_touch", icon, fill));
}

}  // namespace
