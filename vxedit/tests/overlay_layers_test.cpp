// What the selection overlay stacks over the document and how pointers reach it: the post-its
// above the registered items, the pen layer and its toolbar of a developer's editor (a stroke
// drawn through the overlay, untouched by undo), and the edit toolbar's fade and dim.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPointingDevice>
#include <QTabletEvent>

#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/drawing/pen_layer.h"
#include "vxedit/drawing/pen_toolbar.h"
#include "vxedit/overlay/edit_tool_fade.h"
#include "vxedit/overlay/stack_item.h"
#include "vxedit/tests/overlay_fixture.h"
#include "vxedit/views/post_it.h"

namespace {

class Item : public VxeStackItem {
 public:
  using VxeStackItem::VxeStackItem;

 protected:
  void performLayout() override { setSize(constraints().biggest()); }
};

size_t childIndex(const RenderBox *parent, const RenderBox *child) {
  const auto &kids = parent->children();
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == child) return i;
  return kids.size();
}

struct Layers : OverlayTest {
  /// Reopens the note in a developer's host: the overlay places the pen layer.
  void openDev() {
    tunnel->dev = true;
    open();
    f.view->host()->pump();
  }
  PenWidget *pen() { return overlay()->penLayer(); }
  /// A tablet event of the pen's tip (or its eraser end) at `at` (host coordinates), sent to the
  /// host as Qt sends it.
  void tablet(QEvent::Type type, QPointF at, qreal pressure, bool eraser = false) {
    static const QPointingDevice tip(
        "pen", 11, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    static const QPointingDevice rubber(
        "eraser", 12, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    const bool held = type != QEvent::TabletRelease && pressure > 0;
    QTabletEvent e(type, eraser ? &rubber : &tip, at, f.view->host()->mapToGlobal(at), pressure, 0, 0, 0, 0,
                   0, Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                   held ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
    QApplication::sendEvent(f.view->host(), &e);
    f.view->host()->pump();
  }
  /// A drag of the primary button through `points` (host coordinates), 16 ms a step.
  void drag(std::initializer_list<QPointF> points) {
    auto it = points.begin();
    send(PointerKind::down, *it);
    for (++it; it != points.end(); ++it) {
      CoClock::advance(16);
      send(PointerKind::move, *it);
    }
    send(PointerKind::up, *(points.end() - 1));
  }
};

}  // namespace

TEST_F(Layers, PostitsStandAboveTheItemsAddedAfterThem) {
  VxeSelectionOverlay *o = overlay();
  f.doc->rootSubDoc()->postitAdd(lineAt(2), -50);
  o->stackItemAdd(std::make_unique<Item>("grid/header/1"));
  o->stackItemAdd(std::make_unique<Item>("grid/header/2"));
  f.view->host()->pump();
  const size_t postits = childIndex(o, o->postits());
  EXPECT_LT(childIndex(o, o->stackItemGet("grid/header/1")), childIndex(o, o->stackItemGet("grid/header/2")));
  EXPECT_LT(childIndex(o, o->stackItemGet("grid/header/2")), postits);
  EXPECT_EQ(o->penLayer(), nullptr);  // no developer host: no pen layer
  EXPECT_EQ(postits, o->children().size() - 1);
  EXPECT_TRUE(f.view->host()->overlays().empty());  // nothing in the host's own entries
}

TEST_F(Layers, ThePenLayerIsPlacedOnlyInADevelopersScrollingMultiLineEditor) {
  openDev();
  ASSERT_NE(pen(), nullptr);
  VxeSelectionOverlay *o = overlay();
  EXPECT_EQ(childIndex(o, pen()), o->children().size() - 2);  // on top, under its toolbar
  EXPECT_EQ(childIndex(o, o->penToolbar()), o->children().size() - 1);
  const QPointF barTopRight = o->penToolbar()->localToHost({o->penToolbar()->size().width(), 0});
  EXPECT_EQ(barTopRight, o->localToHost({o->size().width() - 16, 16}));
  tunnel->dev = false;  // the layer goes with the condition, and its strokes with it
  o->markNeedsLayout();
  f.view->host()->pump();
  EXPECT_EQ(o->penLayer(), nullptr);
  EXPECT_EQ(o->penToolbar(), nullptr);
}

TEST_F(Layers, AStrokeDrawnThroughTheOverlaySelectsNothingAndUndoLeavesIt) {
  openDev();
  const QString before = lineAt(1)->text();
  f.controller->replaceText(lineAt(1)->docOffset(), 0, "x",
                            ReplaceOpt{.inSelection = TextSelection::collapsed(lineAt(1)->docOffset())});
  const size_t undos = f.doc->undoList.size();
  click(pointIn(3, 5));
  const TextSelection caret = sel();
  // The activation button at the toolbar's top turns the layer on.
  PenToolbar *bar = overlay()->penToolbar();
  CoClock::advance(1000);
  click(bar->localToHost({PenToolbar::kButton / 2, PenToolbar::kButton / 2}));
  ASSERT_TRUE(pen()->state().active());
  EXPECT_FALSE(f.controller->pointerOn);  // the mouse draws: the document takes no selection
  EXPECT_EQ(sel(), caret);

  CoClock::advance(1000);
  drag({pointIn(1, 10), pointIn(2, 60), pointIn(4, 120)});
  CoClock::advance(100);
  ASSERT_EQ(pen()->state().lines().size(), 1u);
  const PenLine &line = pen()->state().lines()[0];
  EXPECT_EQ(line.points.size(), 3u);
  EXPECT_EQ(pen2offset(line.points[0]), pointIn(1, 10) - overlay()->localToHost({}));
  EXPECT_EQ(sel(), caret);  // neither the press nor the drag moved the caret
  EXPECT_FALSE(overlay()->editToolShown());

  // Undo takes back the typing, not the stroke; the strokes are in no undo entry.
  EXPECT_EQ(f.doc->undoList.size(), undos);
  f.controller->actUndoRedo(true);
  EXPECT_EQ(lineAt(1)->text(), before);
  EXPECT_EQ(pen()->state().lines().size(), 1u);

  // Off again, every pointer works on the document; a cancel that reaches the erasing layer
  // there still erases under it.
  pen()->state().chooseEraser();
  click(bar->localToHost({PenToolbar::kButton / 2, PenToolbar::kButton / 2}));
  ASSERT_FALSE(pen()->state().active());
  EXPECT_TRUE(f.controller->pointerOn);
  CoClock::advance(1000);
  send(PointerKind::down, pointIn(2, 60));
  EXPECT_NE(sel(), caret);
  send(PointerKind::cancel, pointIn(2, 60));
  EXPECT_TRUE(pen()->state().lines().empty());
}

TEST_F(Layers, TheEditToolbarFadesInAndDimsAwayFromTheCaretsLine) {
  f.controller->updateSelection(TextSelection{lineAt(3)->docOffset(), lineAt(3)->docOffset() + 5});
  overlay()->editToolShow();
  ASSERT_TRUE(overlay()->editToolShown());
  QWidget *bar = overlay()->editToolWidget();
  EXPECT_EQ(overlay()->editToolOpacity(), 0.0);
  CoClock::advance(100);
  EXPECT_NEAR(*overlay()->editToolOpacity(), 0.5, 0.05);  // a frame every 16 ms
  CoClock::advance(100);
  EXPECT_EQ(overlay()->editToolOpacity(), 1.0);

  auto cross = [&](QEvent::Type type, VxeLine *hover) {
    if (type == QEvent::Enter) {
      QEnterEvent e({}, {}, {});
      QApplication::sendEvent(bar, &e);
    } else {
      QEvent e(type);
      QApplication::sendEvent(bar, &e);
    }
    f.controller->hoverSet(hover);  // the move that crossed the edge reaches the line after
    QApplication::processEvents();
    CoClock::advance(VxeEditToolFade::kFadeMs);
  };
  struct Case {
    QEvent::Type type;
    int hover;  // -1: none
    double opacity;
  };
  // Over the bar, onto the caret's line or the one before it: bright; onto another line, or
  // out of the view over no line: dimmed to 30 %; back over the bar: bright again.
  for (const Case c :
       {Case{QEvent::Enter, -1, 1.0}, Case{QEvent::Leave, 3, 1.0}, Case{QEvent::Enter, -1, 1.0},
        Case{QEvent::Leave, 2, 1.0}, Case{QEvent::Enter, -1, 1.0}, Case{QEvent::Leave, 5, 0.3},
        Case{QEvent::Enter, -1, 1.0}, Case{QEvent::Leave, -1, 0.3}}) {
    SCOPED_TRACE(testing::Message() << (c.type == QEvent::Enter ? "enter" : "leave to ") << c.hover);
    cross(c.type, c.hover < 0 ? nullptr : lineAt(c.hover));
    EXPECT_NEAR(*overlay()->editToolOpacity(), c.opacity, 1e-9);
  }
  // Dimming takes the share of the 200 ms that the way down needs.
  cross(QEvent::Enter, nullptr);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  f.controller->hoverSet(lineAt(5));
  QApplication::processEvents();
  CoClock::advance(VxeEditToolFade::kFadeMs / 2);
  EXPECT_NEAR(*overlay()->editToolOpacity(), 0.65, 0.05);
  overlay()->editToolHide();
  EXPECT_EQ(overlay()->editToolOpacity(), std::nullopt);
}

// The pen's tablet events reach the layer as the pen's, with its pressure: pen-only mode draws
// with the pen and leaves the mouse to the document, and the pen's pressure shapes the stroke.
TEST_F(Layers, ThePenOfATabletDrawsWithItsPressureAndPenOnlyLeavesTheMouseToTheDocument) {
  openDev();
  PenWidgetState &state = pen()->state();
  state.setActive();
  state.setAllowedPointersMode(PenPointerMode::penOnly);
  f.view->host()->pump();
  EXPECT_TRUE(f.controller->pointerOn);  // the mouse works on the document

  CoClock::advance(1000);
  click(pointIn(3, 5));  // the mouse places the caret and draws nothing
  EXPECT_EQ(f.controller->focus().line, lineAt(3));
  EXPECT_TRUE(state.lines().empty());
  const TextSelection caret = sel();

  CoClock::advance(1000);
  tablet(QEvent::TabletPress, pointIn(1, 10), 0.2);
  tablet(QEvent::TabletMove, pointIn(2, 60), 0.6);
  tablet(QEvent::TabletMove, pointIn(4, 120), 0.9);
  tablet(QEvent::TabletRelease, pointIn(4, 120), 0);
  ASSERT_EQ(state.lines().size(), 1u);
  const PenLine &line = state.lines()[0];
  ASSERT_EQ(line.points.size(), 3u);
  EXPECT_DOUBLE_EQ(line.points[0].pressure, 0.2);
  EXPECT_DOUBLE_EQ(line.points[1].pressure, 0.6);
  EXPECT_DOUBLE_EQ(line.points[2].pressure, 0.9);
  EXPECT_FALSE(state.pointerPosition());  // a lifted pen leaves no indicator
  EXPECT_EQ(sel(), caret);                // the stroke selected nothing

  // The eraser end erases, in pen-only mode too.
  state.chooseEraser();
  CoClock::advance(1000);
  tablet(QEvent::TabletPress, pointIn(2, 60), 0.5, true);
  tablet(QEvent::TabletRelease, pointIn(2, 60), 0, true);
  EXPECT_TRUE(state.lines().empty());
}
