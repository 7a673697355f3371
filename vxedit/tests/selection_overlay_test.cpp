// The selection overlay over a laid-out note on the manual clock: the click gestures and their
// time and distance limits, Shift, the secondary button and its long press, the edit toolbar,
// and the hit search's clamps and depth bound.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "cobase/clock.h"
#include "render/render_flex.h"
#include "testing/test_log.h"
#include "testing/wait_for.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/widget_state.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/overlay/hit_search.h"
#include "vxedit/overlay/line_button.h"
#include "vxedit/overlay/selection_controls.h"
#include "vxedit/overlay/selection_handle.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/overlay/stack_item.h"
#include "vxedit/tests/overlay_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/gap.h"

TEST_F(OverlayTest, TwoClicksMakeAWordOnlyWhenSoonAndNearEnough) {
  struct Case {
    int apartMs;
    qreal apartPx;
    bool word;
  };
  for (const Case c : {Case{250, 0, true}, Case{299, 0, true}, Case{300, 0, false}, Case{250, 50, true},
                       Case{250, 60, false}}) {
    SCOPED_TRACE(testing::Message() << c.apartMs << " ms, " << c.apartPx << " px");
    open();
    click(pointIn(2, 45));
    ASSERT_TRUE(sel().isCollapsed());
    CoClock::advance(c.apartMs);
    click(pointIn(2, 45 + c.apartPx));
    EXPECT_EQ(!sel().isCollapsed(), c.word);
    if (c.word) {
      EXPECT_EQ(QString(lineAt(2)->text())
                    .mid(sel().start() - lineAt(2)->docOffset(), sel().end() - sel().start())
                    .contains(' '),
                false);
    }
  }
}

TEST_F(OverlayTest, AThirdClickSelectsTheLinesOwnText) {
  click(pointIn(5, 45));
  CoClock::advance(100);
  click(pointIn(5, 45));
  ASSERT_FALSE(sel().isCollapsed());
  CoClock::advance(100);
  click(pointIn(5, 70));
  const int start = lineAt(5)->docOffset();
  EXPECT_EQ(sel(), (TextSelection{start, start + lineAt(5)->length()}));
  // The edit toolbar shows over the range at the release (a line with room above it): its bottom
  // 7 px above the line, at the line's left edge.
  ASSERT_TRUE(overlay()->editToolShown());
  const QRect bar = overlay()->editToolWidget()->geometry();
  const QPointF top = proxyOf(5)->localToHost({});
  ASSERT_GE(top.y(), toolbarRowCount() * toolbarRowHeight() + 7);
  EXPECT_EQ(bar.y() + toolbarRowCount() * toolbarRowHeight() + 7, qRound(top.y()));
  EXPECT_EQ(bar.x(), qRound(top.x()));
  // Typing over the range hides it.
  f.controller->replaceText(1, 0, "x", ReplaceOpt{.inSelection = TextSelection::collapsed(2)});
  EXPECT_FALSE(overlay()->editToolShown());
}

TEST_F(OverlayTest, ShiftClickExtendsFromTheBase) {
  click(pointIn(1, 5));
  const int base = sel().base;
  CoClock::advance(1000);
  f.controller->keyStatus.shift = true;
  click(pointIn(4, 40));
  EXPECT_EQ(sel().base, base);
  EXPECT_GT(sel().extent, lineAt(4)->docOffset());
  EXPECT_TRUE(overlay()->editToolShown());
  // Shift does not count for the secondary button.
  CoClock::advance(1000);
  click(pointIn(2, 5), Qt::RightButton);
  EXPECT_TRUE(sel().isCollapsed());
}

TEST_F(OverlayTest, ASecondaryClickPlacesTheCaretAndShowsTheEditToolbar) {
  click(pointIn(2, 20), Qt::RightButton);
  EXPECT_TRUE(sel().isCollapsed());
  EXPECT_EQ(f.controller->focus().line, lineAt(2));
  EXPECT_TRUE(overlay()->editToolShown());
  EXPECT_EQ(overlay()->editToolOffset(), sel().extent);
  emit f.focusNode.focusChanged(false);  // losing the focus hides it
  EXPECT_FALSE(overlay()->editToolShown());
  CoClock::advance(1000);
  click(pointIn(2, 20), Qt::RightButton);
  ASSERT_TRUE(overlay()->editToolShown());
  // A primary press hides it, and a primary click right after a secondary one is no double click.
  click(pointIn(2, 20));
  EXPECT_FALSE(overlay()->editToolShown());
  EXPECT_TRUE(sel().isCollapsed());
}

// The floating edit toolbar over a mouse selection leaves the selected lines in sight, and goes
// on Escape and on a press anywhere outside it, one that takes no focus included.
TEST_F(OverlayTest, TheEditToolbarLeavesTheSelectionInSightAndGoesOnEscapeOrAPressElsewhere) {
  RenderHost *host = f.view->host();
  ASSERT_TRUE(takeKeyboardFocus(*host));
  QTest::mouseClick(host, Qt::LeftButton, {}, pointIn(3, 5).toPoint());
  CoClock::advance(1000);
  // Shift held, a click further down extends the selection there; the release shows the toolbar.
  QTest::keyPress(host, Qt::Key_Shift);
  QTest::mouseClick(host, Qt::LeftButton, Qt::ShiftModifier, pointIn(5, 40).toPoint());
  QTest::keyRelease(host, Qt::Key_Shift, Qt::ShiftModifier);
  ASSERT_FALSE(sel().isCollapsed());
  ASSERT_TRUE(overlay()->editToolShown());
  const QRect bar = overlay()->editToolWidget()->geometry();
  for (int i = 3; i <= 5; ++i) {
    RenderEditableProxyBox *p = proxyOf(i);
    const QRectF lineRect(p->localToHost({}), p->size());
    EXPECT_FALSE(QRectF(bar).intersects(lineRect)) << "line " << i << " under the toolbar";
  }

  QTest::keyClick(host, Qt::Key_Escape);
  EXPECT_FALSE(overlay()->editToolShown());
  EXPECT_FALSE(sel().isCollapsed());  // Escape took the toolbar only

  CoClock::advance(1000);
  QTest::mouseClick(host, Qt::RightButton, {}, pointIn(2, 20).toPoint());
  ASSERT_TRUE(overlay()->editToolShown());
  // A press on the toolbar itself keeps it (the secondary button turns its page).
  QTest::mouseClick(overlay()->editToolWidget(), Qt::RightButton, {}, QPoint(100, 10));
  ASSERT_TRUE(overlay()->editToolShown());
  QLabel elsewhere(QStringLiteral("another window"));
  elsewhere.resize(100, 30);
  elsewhere.show();
  QTest::mouseClick(&elsewhere, Qt::LeftButton);
  EXPECT_FALSE(overlay()->editToolShown());
}

// Over a note's first line there is no room above: the toolbar goes below the line, wholly inside
// the view that would cut it off, and leaves the line in sight.
TEST_F(OverlayTest, TheEditToolbarOnTheFirstLineShowsWholeBelowIt) {
  f.close();
  f.load(viewLinesRoot(6, false, kTail));
  f.open(plainGroups(), {VxeSelectionOverlay::kToolbarWidth + 20, 300});
  RenderHost *host = f.view->host();
  ASSERT_TRUE(f.controller->editToolAbove);
  ASSERT_LT(proxyOf(0)->localToHost({}).y(), toolbarRowCount() * toolbarRowHeight() + 7);
  QTest::mouseClick(host, Qt::RightButton, {}, pointIn(0, 20).toPoint());
  ASSERT_TRUE(overlay()->editToolShown());
  const QRect bar = overlay()->editToolWidget()->geometry();
  EXPECT_TRUE(QRect(QPoint(), host->size()).contains(bar)) << "cut off: " << bar.y() << " " << bar.x();
  RenderEditableProxyBox *p = proxyOf(0);
  EXPECT_EQ(bar.y(), qRound(p->localToHost({}).y() + p->size().height() + 5));
  EXPECT_FALSE(QRectF(bar).intersects(QRectF(p->localToHost({}), p->size())));
}

// The toolbar stands beside its line as the document scrolls, never over other lines.
TEST_F(OverlayTest, TheEditToolbarMovesWithItsLineAsTheDocumentScrolls) {
  f.close();
  f.load(viewLinesRoot(60, false, kTail));
  f.open(plainGroups(), {VxeSelectionOverlay::kToolbarWidth + 20, 300});
  RenderHost *host = f.view->host();
  QTest::mouseClick(host, Qt::RightButton, {}, pointIn(8, 20).toPoint());
  ASSERT_TRUE(overlay()->editToolShown());
  QWidget *bar = overlay()->editToolWidget();
  auto fromLine = [&] { return bar->geometry().topLeft() - proxyOf(8)->localToHost({}).toPoint(); };
  const QPoint placed = fromLine();
  const qreal lineY = proxyOf(8)->localToHost({}).y();
  for (int notch : {1, 2}) {
    SCOPED_TRACE(notch);
    const QPointF at(100, 150);
    QWheelEvent wheel(at, host->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &wheel);
    CoClock::advance(200);
    host->pump();
    ASSERT_LT(proxyOf(8)->localToHost({}).y(), lineY) << "the document scrolled";
    EXPECT_EQ(fromLine(), placed);
    EXPECT_TRUE(bar->isVisible());
  }
}

// The toolbar is whole as it first shows: every button of its three rows draws its glyph, the
// buttons without an action included.
TEST_F(OverlayTest, TheEditToolbarsButtonsAllDrawTheirGlyphsAtTheFirstShow) {
  QTest::mouseClick(f.view->host(), Qt::RightButton, {}, pointIn(2, 20).toPoint());
  ASSERT_TRUE(overlay()->editToolShown());
  const QList<VxeButton *> buttons = overlay()->editToolWidget()->findChildren<VxeButton *>();
  ASSERT_GT(buttons.size(), 30);
  int disabled = 0;
  for (VxeButton *b : buttons) {
    disabled += !b->hasHandler();
    const QImage shot = b->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += qAlpha(shot.pixel(x, y)) > 100;
    EXPECT_GT(ink, 10) << vxeActionName(b->action());
  }
  EXPECT_GT(disabled, 0) << "a line without children cannot be made foldable";
}

// A press in the document's margin, beside a line, is a press at that line's start: the caret
// goes there, and a drag from it selects from there (not from where the caret stood).
TEST_F(OverlayTest, APressInTheMarginBesideALineAnchorsTheSelectionThere) {
  f.close();
  f.load(viewLinesRoot(6, false, kTail));
  f.controller->docPadding = DocPadding::of("normal");
  f.open(plainGroups(), {500, 300});
  RenderHost *host = f.view->host();
  f.controller->updateSelection(TextSelection::collapsed(lineAt(0)->docOffset() + 3));
  const QPointF margin(proxyOf(3)->localToHost({}).x() - 15, pointIn(3, 0).y());
  ASSERT_GT(margin.x(), f.view->host()->mapFromGlobal(overlay()->globalRect().topLeft()).x());

  CoClock::advance(1000);
  QTest::mouseClick(host, Qt::LeftButton, {}, margin.toPoint());
  EXPECT_EQ(sel(), TextSelection::collapsed(lineAt(3)->docOffset()));

  f.controller->updateSelection(TextSelection::collapsed(lineAt(0)->docOffset() + 3));
  CoClock::advance(1000);
  QTest::mousePress(host, Qt::LeftButton, {}, margin.toPoint());
  const QPointF to = pointIn(4, 40);
  for (int i = 1; i <= 4; ++i) {
    CoClock::advance(16);
    const QPointF at = margin + (to - margin) * i / 4;
    QMouseEvent move(QEvent::MouseMove, at, host->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(host, &move);
  }
  QTest::mouseRelease(host, Qt::LeftButton, {}, to.toPoint());
  EXPECT_EQ(sel().base, lineAt(3)->docOffset());
  EXPECT_GT(sel().extent, lineAt(4)->docOffset());
}

TEST_F(OverlayTest, WithTheHostsPanelTheToolbarShowsThere) {
  tunnel->panel = true;
  click(pointIn(2, 20), Qt::RightButton);
  EXPECT_FALSE(overlay()->editToolShown());
  EXPECT_EQ(tunnel->calls.last(), "panel on");
  click(pointIn(3, 20));
  EXPECT_EQ(tunnel->calls.last(), "panel off");
}

TEST_F(OverlayTest, ASecondaryLongPressOverAFloatingObjectOpensItsPanel) {
  FakeFloating floating(f.controller.get(), lineAt(4), [this] { return proxyOf(4); });
  send(PointerKind::down, pointIn(4, 10), Qt::RightButton);
  CoClock::advance(299);
  EXPECT_FALSE(tunnel->calls.contains("widget 1 " + QString::number(lineAt(4)->uid)));
  CoClock::advance(1);
  EXPECT_TRUE(tunnel->calls.contains("widget 1 " + QString::number(lineAt(4)->uid)));
  send(PointerKind::up, pointIn(4, 10));
  EXPECT_FALSE(overlay()->editToolShown());  // the press was used
  // Moving 3 px before the 300 ms cancels it; the release then shows the toolbar.
  tunnel->calls.clear();
  CoClock::advance(1000);
  send(PointerKind::down, pointIn(4, 10), Qt::RightButton);
  send(PointerKind::move, pointIn(4, 13), Qt::RightButton);
  CoClock::advance(400);
  EXPECT_FALSE(tunnel->calls.contains("widget 1 " + QString::number(lineAt(4)->uid)));
  send(PointerKind::up, pointIn(4, 13));
  EXPECT_TRUE(overlay()->editToolShown());
}

TEST_F(OverlayTest, TheHitSearchClampsIntoItsBound) {
  RenderEditableProxyBox *bound = proxyOf(2);
  QWidget *host = f.view->host();
  const QRectF r(host->mapToGlobal(bound->localToHost({})), bound->size());
  ASSERT_GT(r.height(), 15);
  const int start = lineAt(2)->docOffset(), end = start + lineAt(2)->length();
  // Left 10 px inside, right 30 inside, top 15 inside, bottom 10 inside: all on the bound's line.
  for (const QPointF p : {QPointF(r.left() - 40, r.center().y()), QPointF(r.right() + 40, r.center().y()),
                          QPointF(r.center().x(), r.top() - 25), QPointF(r.center().x(), r.bottom() + 25)}) {
    const std::optional<TextPosition> at = getTextOffset(bound, p, 0);
    ASSERT_TRUE(at);
    EXPECT_GE(at->offset, start);
    EXPECT_LE(at->offset, end);
  }
  EXPECT_FALSE(getTextOffset(nullptr, r.center(), 0));
}

TEST_F(OverlayTest, AGapSendsTheSearchOnAndADeadEndStopsAtTheNearestLineWithOneLog) {
  // A gap between lines sends a click in it 5 px below itself, onto the line after it.
  RenderHost host;
  host.resize(300, 100);
  auto column = std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch);
  column->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 30, 0, 5));
  column->addChild(plainParagraph(lineAt(1), &f.scope->renderContext, f.scope.get()));
  column->addChild(std::make_unique<RenderVxeGap>(std::nullopt, 30, 0, 0));  // retries in place
  RenderBox *root = host.setRoot(std::move(column));
  host.pump();
  const std::optional<TextPosition> below = getTextOffset(root, host.mapToGlobal(QPointF(1, 10)), 0);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->offset, lineAt(1)->docOffset());
  CaptureCl log;
  const QPointF deadEnd = host.mapToGlobal(root->child(2)->localToHost({5, 10}));
  const std::optional<TextPosition> last = getTextOffset(root, deadEnd, 0);
  ASSERT_TRUE(last);
  EXPECT_GE(last->offset, lineAt(1)->docOffset());
  EXPECT_LE(last->offset, lineAt(1)->docOffset() + lineAt(1)->length());
  EXPECT_EQ(log.console.count("getTextOffset stack overflow"), 1);
  host.setRoot(std::unique_ptr<RenderBox>());
}

TEST_F(OverlayTest, TheSelectionToolbarOffersWhatTheModeAndSelectionAllow) {
  MyTextSelectionControls &controls = myTextSelectionControls();
  controls.controller = f.controller.get();
  auto labels = [&](std::optional<bool> pasteable) {
    std::optional<std::vector<VxeSelectionButton>> b = controls.buttons(*overlay(), pasteable);
    QStringList out;
    if (!b) return QStringList{"(waiting)"};
    for (const VxeSelectionButton &x : *b) out << x.label;
    return out;
  };
  const int start = lineAt(1)->docOffset();
  f.controller->updateSelection(TextSelection{start, start + 4});
  EXPECT_EQ(labels(true), (QStringList{"Cut", "Copy", "Paste", "Select all", "LineCopy"}));
  EXPECT_EQ(labels(false), (QStringList{"Cut", "Copy", "Select all", "LineCopy"}));
  EXPECT_EQ(labels(std::nullopt), QStringList{"(waiting)"});
  f.controller->updateSelection(TextSelection::collapsed(start));
  EXPECT_EQ(labels(true), (QStringList{"Paste", "Select all", "LineCopy"}));
  f.scope->setEditMode(VxeEditMode::readOnly());
  f.controller->updateSelection(TextSelection{start, start + 4});
  EXPECT_EQ(labels(std::nullopt), (QStringList{"Copy", "Select all", "LineCopy"}));
  // Select all reaches the root's total length; then it is not offered.
  controls.press(VxeAction::selectAll, *overlay(), nullptr);
  EXPECT_EQ(sel(), (TextSelection{0, f.doc->root()->totalLength()}));
  EXPECT_EQ(labels(std::nullopt), (QStringList{"Copy", "LineCopy"}));
  // LineCopy over a range copies the extent's line: the range collapses there first.
  f.controller->updateSelection(TextSelection{start, start + 4});
  controls.press(VxeAction::copyLine, *overlay(), nullptr);
  EXPECT_EQ(sel(), TextSelection::collapsed(start + 4));
}

TEST(SelectionControls, TheToolbarStandsAboveOrBelowAndInsideTheScreen) {
  const QSizeF size(200, 48);
  struct Case {
    qreal regionTop, midX;
    QPointF expect;
    bool above;
  };
  // The first end point 20 down the line, the line 16 high, the screen 800 wide without inset.
  for (const Case c : {Case{200, 300, {200, 200 + 20 - 16 - 8 - 48}, true},
                       Case{40, 300, {200, 40 + 30 + 20}, false},  // less than 60 above: below
                       Case{200, 20, {8, 148}, true}, Case{200, 790, {592, 148}, true}}) {
    bool above = false;
    const QPointF at = MyTextSelectionControls::toolbarPosition(
        QRectF(0, c.regionTop, 800, 40), 16, {c.midX, 4}, {10, 20}, {90, 30}, 0, 800, size, &above);
    EXPECT_EQ(at, c.expect);
    EXPECT_EQ(above, c.above);
  }
  EXPECT_EQ(MyTextSelectionControls::getHandleSize(40), QSizeF(22, 22));
  EXPECT_EQ(MyTextSelectionControls::getHandleAnchor(VxeHandleType::left, 16), QPointF(22, 0));
  EXPECT_EQ(MyTextSelectionControls::getHandleAnchor(VxeHandleType::collapsed, 16), QPointF(11, -4));
}

TEST_F(OverlayTest, InTheTouchModeAWordShowsTheSelectionToolbarAndACaretHidesIt) {
  f.load(viewLinesRoot(6, false, kTail), {}, [](VxeDocUi *d) {
    return std::make_unique<VxeController>(d, InterfaceMode::touch, ControllerOpt{.useVx = false});
  });
  f.open(plainGroups(), {500, 300});
  overlay()->clipboardPasteable = false;
  click(pointIn(2, 45));
  EXPECT_FALSE(overlay()->selectToolbar());
  CoClock::advance(100);
  click(pointIn(2, 45));
  ASSERT_FALSE(sel().isCollapsed());
  ASSERT_TRUE(overlay()->selectToolbar());
  EXPECT_TRUE(overlay()->selectToolbar()->isVisible());
  // It fades in over 200 ms, and a rebuild in place for a moved selection keeps its opacity.
  EXPECT_EQ(overlay()->selectToolbarOpacity(), 0.0);
  CoClock::advance(200);
  EXPECT_EQ(overlay()->selectToolbarOpacity(), 1.0);
  f.controller->updateSelection(TextSelection{sel().base, sel().extent + 1});
  EXPECT_EQ(overlay()->selectToolbarOpacity(), 1.0);
  CoClock::advance(1000);
  click(pointIn(4, 10));
  EXPECT_FALSE(overlay()->selectToolbar());
}

TEST_F(OverlayTest, TheTouchToolbarKnowsTheClipboardAndFollowsItsChanges) {
  f.load(viewLinesRoot(6, false, kTail), {}, [](VxeDocUi *d) {
    return std::make_unique<VxeController>(d, InterfaceMode::touch, ControllerOpt{.useVx = false});
  });
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("to paste"));
  f.open(plainGroups(), {500, 300});
  auto labels = [&] {
    QStringList out;
    if (QWidget *bar = overlay()->selectToolbar())
      for (const QPushButton *b : bar->findChildren<QPushButton *>()) out << b->text();
    return out;
  };
  // Nothing else tells the overlay what the clipboard holds: the word's toolbar has its buttons.
  click(pointIn(2, 45));
  CoClock::advance(100);
  click(pointIn(2, 45));
  ASSERT_FALSE(sel().isCollapsed());
  ASSERT_TRUE(overlay()->selectToolbar());
  EXPECT_EQ(labels(), (QStringList{"Cut", "Copy", "Paste", "Select all", "LineCopy"}));
  clipboard->clear();
  EXPECT_EQ(labels(), (QStringList{"Cut", "Copy", "Select all", "LineCopy"}));
  clipboard->setText(QStringLiteral("again"));
  EXPECT_EQ(labels(), (QStringList{"Cut", "Copy", "Paste", "Select all", "LineCopy"}));
  // A copy from the toolbar changes the clipboard under the button being clicked.
  QPushButton *copy = nullptr;
  for (QPushButton *b : overlay()->selectToolbar()->findChildren<QPushButton *>())
    if (b->text() == u"Copy") copy = b;
  ASSERT_TRUE(copy);
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return clipboard->text() != u"again"; }));
  clipboard->clear();
}

TEST_F(OverlayTest, TouchHandlesDragTheEndsAcrossLinesAndNeverCross) {
  f.load(viewLinesRoot(6, false, kTail), {}, [](VxeDocUi *d) {
    return std::make_unique<VxeController>(d, InterfaceMode::touch, ControllerOpt{.useVx = false});
  });
  f.open(plainGroups(), {500, 300});
  ASSERT_TRUE(takeKeyboardFocus(*f.view->host()));
  f.focusNode.requestFocus(f.view->host());
  overlay()->clipboardPasteable = false;
  const int start = lineAt(1)->docOffset();
  f.controller->updateSelection(TextSelection{start + 5, start + 10});
  f.view->host()->pump();
  VxeSelectionHandle *end = overlay()->handle(true);
  ASSERT_TRUE(overlay()->handle(false)->shown());
  ASSERT_TRUE(end->shown());
  const QPointF grip = end->localToHost({24, 24});
  // The finger holds the drop under the line; moved down by two lines it is over line 4.
  const qreal lineH = proxyOf(2)->localToHost({}).y() - proxyOf(1)->localToHost({}).y();
  send(PointerKind::down, grip);
  send(PointerKind::move, grip + QPointF(0, 2 * lineH));
  EXPECT_EQ(sel().base, start + 5);
  EXPECT_GT(sel().extent, lineAt(4)->docOffset());
  EXPECT_LT(sel().extent, lineAt(5)->docOffset());
  // Over the last line, then far below it: the end stays on the last line, at the finger's x.
  send(PointerKind::move, grip + QPointF(0, 3 * lineH));
  const int onLast = sel().extent;
  EXPECT_GT(onLast, lineAt(5)->docOffset());
  send(PointerKind::move, grip + QPointF(0, 2000));
  EXPECT_EQ(sel().extent, onLast);
  // Back before the start handle: ignored.
  const TextSelection before = sel();
  send(PointerKind::move, proxyOf(1)->localToHost({1, 5}));
  EXPECT_EQ(sel(), before);
  send(PointerKind::up, grip);
  f.controller->updateSelection(TextSelection::collapsed(start));
  f.view->host()->pump();
  EXPECT_FALSE(end->shown());
}

// ---------------------------------------------------------------- the line button

namespace {
/// A box of a fixed size painted in one colour, standing for what another part puts over the
/// document.
class SquareItem : public VxeStackItem {
 public:
  SquareItem(QString id, QSizeF size, QColor color)
      : VxeStackItem(std::move(id)), size_(size), color_(color) {}
  void paint(QPainter &p, QPointF offset) override {
    p.fillRect(QRectF(offset + QPointF(10, 0), size_), color_);
  }
  int layouts = 0;

 protected:
  void performLayout() override {
    ++layouts;
    setSize(constraints().constrain(size_ + QSizeF(10, 0)));
  }

 private:
  QSizeF size_;
  QColor color_;
};
}  // namespace

TEST_F(OverlayTest, TheGripStandsBesideTheHoverLineUnlessTheEditorForbidsIt) {
  struct Case {
    const char *name;
    bool single, viewOnly, controlDrag, noHover;
    bool shown;
  };
  for (const Case &c : {Case{"editable", false, false, false, false, true},
                        Case{"one-line editor", true, false, false, false, false},
                        Case{"view only", false, true, false, false, false},
                        Case{"a control is dragged", false, false, true, false, false},
                        Case{"no hover line", false, false, false, true, false}}) {
    SCOPED_TRACE(c.name);
    f.controller->operMode = c.single ? VxeOperMode::single : VxeOperMode::group;
    f.scope->setEditMode(c.viewOnly ? VxeEditMode::readOnly() : VxeEditMode::editable());
    overlay()->lineBtnHide();
    overlay()->controlDrag = c.controlDrag;
    f.controller->hoverSet(c.noHover ? nullptr : lineAt(2));
    overlay()->lineBtnRefresh();
    VxeLineButton *grip = overlay()->lineButton();
    EXPECT_EQ(grip != nullptr, c.shown);
    overlay()->controlDrag = false;
    if (!grip) continue;
    EXPECT_EQ(grip->dragPayload(), "line/" + QString::number(lineAt(2)->uid));
    EXPECT_EQ(grip->size(), QSize(22, 30));
    // At the document view's left edge, 5 px above the line's top.
    EXPECT_EQ(grip->pos(), QPoint(0, qRound(proxyOf(2)->localToHost({}).y()) - 5));
    EXPECT_TRUE(grip->isVisibleTo(f.view->host()));
  }
}

TEST_F(OverlayTest, AScrollOrAFocusChangeTakesTheGripAway) {
  for (const bool byScroll : {true, false}) {
    SCOPED_TRACE(byScroll);
    f.controller->hoverSet(lineAt(3));
    overlay()->lineBtnRefresh();
    ASSERT_TRUE(overlay()->lineButton());
    if (byScroll)
      f.controller->scrollController.scrolled();
    else
      emit f.focusNode.focusChanged(true);
    EXPECT_FALSE(overlay()->lineButton());
  }
}

TEST_F(OverlayTest, WhileTheGripIsDraggedItStaysOnItsLine) {
  f.controller->hoverSet(lineAt(1));
  overlay()->lineBtnRefresh();
  VxeLineButton *grip = overlay()->lineButton();
  ASSERT_TRUE(grip);
  CaptureCl log;
  grip->dragStarted();
  EXPECT_TRUE(overlay()->controlDrag);
  f.controller->hoverSet(lineAt(4));
  overlay()->lineBtnRefresh();
  EXPECT_EQ(overlay()->lineButton(), grip);
  EXPECT_EQ(grip->line(), lineAt(1));
  grip->dragEnded(false);
  EXPECT_FALSE(overlay()->controlDrag);
  grip->dragStarted();
  grip->dragEnded(true);
  EXPECT_EQ(log.console.count("start"), 2);
  EXPECT_EQ(log.console.count("end"), 2);
  EXPECT_EQ(log.console.count("cancel"), 1);
  EXPECT_EQ(log.console.count("complete"), 1);
  // Hidden mid-drag (a scroll under the drag), the grip still ends the overlay's control drag.
  grip->dragStarted();
  overlay()->lineBtnHide();
  EXPECT_FALSE(overlay()->lineButton());
  EXPECT_TRUE(overlay()->controlDrag);
  grip->dragEnded(false);
  EXPECT_FALSE(overlay()->controlDrag);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OverlayTest, AGripWhoseLineWentHidesInsteadOfReadingIt) {
  f.controller->hoverSet(lineAt(2));
  overlay()->lineBtnRefresh();
  VxeLineButton *grip = overlay()->lineButton();
  ASSERT_TRUE(grip && grip->place());
  f.controller->hoverSet(lineAt(3));  // the document forgets a removed line the same way
  EXPECT_FALSE(grip->place());
  EXPECT_FALSE(grip->isVisibleTo(f.view->host()));
}

// ---------------------------------------------------------------- stack items

TEST_F(OverlayTest, StackItemsStandOverTheDocumentInTheOrderAdded) {
  VxeSelectionOverlay *o = overlay();
  auto first = std::make_unique<SquareItem>("grid/header/1", QSizeF(100, 20), Qt::red);
  auto second = std::make_unique<SquareItem>("grid/header/2", QSizeF(50, 20), Qt::blue);
  SquareItem *a = first.get();
  o->stackItemAdd(std::move(first));
  o->stackItemAdd(std::move(second));
  f.view->host()->pump();
  ASSERT_EQ(o->stackItems().size(), 2u);
  EXPECT_EQ(o->stackItems()[0]->id(), "grid/header/1");
  EXPECT_EQ(o->stackItemGet("grid/header/2"), o->stackItems()[1]);
  EXPECT_EQ(o->stackItemGet("margin/3/1"), nullptr);
  EXPECT_EQ(a->localToHost({}), o->localToHost({}));
  EXPECT_GE(a->layouts, 1);
  // Drawn over the text, the later item over the earlier one.
  const QImage shot = f.view->host()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(QPoint(30, 5)), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(QPoint(90, 5)), QColor(Qt::red));
  o->stackItemRemove("grid/header/2");
  o->stackItemRemove("grid/header/2");  // twice: nothing more
  f.view->host()->pump();
  EXPECT_EQ(o->stackItems().size(), 1u);
  EXPECT_EQ(f.view->host()->grab().toImage().pixelColor(QPoint(30, 5)), QColor(Qt::red));
}
