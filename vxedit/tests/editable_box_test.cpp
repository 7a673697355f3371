#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "render/focus_node.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "render_fixture.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/rich_text.h"

namespace {

// Lines (uids 2, 3, 4): "abc" (on yellow) at 0-3, "xy" + code "cd" + "z" at 4-9, "" at 10.
const char *kLines =
    R"({"u":1,"c":[""],"l":[{"u":2,"c":[{"ty":"bc","v":"y"},"abc",{"ty":"bc","v":""}]},{"u":3,"c":["xy",{"ty":"cd","v":"c"},"cd",{"ty":"cd","v":""},"z"]},{"u":4,"c":[""]}]})";

/// A column of editable lines in a render host, over a controller in a scope.
class EditableBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(Json::parse(kLines), false);
    controller = std::make_unique<VxeController>(doc.get(), InterfaceMode::mouse);
    controller->useVx = false;
    scope =
        std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
    host.resize(300, 200);
    column = host.setRoot(std::make_unique<RenderFlex>(RenderFlex::Axis::vertical, RenderFlex::Cross::stretch,
                                                       RenderFlex::MainSize::min));
  }
  void TearDown() override {
    host.setRoot(nullptr);
    scope.reset();
    controller.reset();
    CoClock::setReal();
  }

  VxeEditableArgs argsFor(VxeLine *line) {
    VxeEditableArgs a;
    a.cursorColor = Qt::red;
    a.lineBand = true;
    a.focus = controller->focus().line == line;
    a.lineFocusColor = Qt::green;
    a.lineHoverColor = Qt::blue;
    a.line = line;
    a.renderContext = &context;
    a.scope = scope.get();
    a.selectionColor = QColor(0xB5, 0xD8, 0xFF);
    a.showCursor = &scope->cursorTimer.visible;
    return a;
  }
  /// The editable box of a whole line, added to the column.
  RenderEditableProxyBox *addLine(VxeLine *line) {
    Line2SpanArgs la;
    la.base = theme.defaultLineTheme.textStyle;
    la.theme = &theme;
    la.scope = scope.get();
    la.selectable = true;
    VxeSpan span = line2span(*line, la);
    VxeEditableArgs a = argsFor(line);
    a.posLen = span.posLen;
    VxeRichTextArgs ra;
    ra.runEditable = argsFor(line);
    auto box = std::make_unique<RenderEditableProxyBox>(a, vxeRichText(line, std::move(span), ra));
    return column->addChild(std::move(box));
  }
  void caret(int at) { controller->updateSelection(TextSelection::collapsed(at)); }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }

  VxeThemeData theme = VxeThemeData::fallback(false);
  std::unique_ptr<VxeDocUi> doc;
  std::unique_ptr<VxeController> controller;
  std::unique_ptr<VxeScope> scope;
  FocusNode focusNode;
  VxeRenderContext context;
  RenderHost host;
  RenderFlex *column = nullptr;
};

TEST_F(EditableBoxTest, AWholeLineBoxHoldsItsLineAndTheBreakAfterIt) {
  RenderEditableProxyBox *box = addLine(line(2));
  for (int o = 0; o <= 4; ++o) EXPECT_TRUE(box->containsOffset(o)) << o;
  EXPECT_FALSE(box->containsOffset(5));
  EXPECT_TRUE(box->containsOffset(3, false));
  EXPECT_FALSE(box->containsOffset(4, false));
  EXPECT_FALSE(box->containsOffset(-1));
}

TEST_F(EditableBoxTest, OffsetsAtOrInsideAnInlineRunBelongToTheRunsOwnBox) {
  RenderEditableProxyBox *box = addLine(line(3));  // "xy" at 4-5, the run "cd" at 6-8, "z" 8-9
  for (int o : {6, 7, 8}) EXPECT_FALSE(box->containsOffset(o)) << o;
  EXPECT_TRUE(box->containsOffset(5));
  EXPECT_TRUE(box->containsOffset(9));
  EXPECT_EQ(context.boxForTextOffset(7), nullptr);  // attached, not laid out yet
  host.pump();
  RenderEditableProxyBox *run = context.boxForTextOffset(7);
  ASSERT_NE(run, nullptr);
  EXPECT_NE(run, box);
  EXPECT_EQ(run->len2(), 2);
  EXPECT_EQ(context.boxForTextOffset(5), box);
  EXPECT_EQ(context.laidOutCount(), 2u);
  keepImage(host.renderToImage(), "code-run");
}

TEST_F(EditableBoxTest, RenderContextFindsLaidOutBoxesByPointAndForgetsDetachedOnes) {
  RenderEditableProxyBox *a = addLine(line(2));
  RenderEditableProxyBox *b = addLine(line(4));
  EXPECT_EQ(context.waitingCount(), 2u);
  EXPECT_EQ(context.boxForGlobalPoint({5, 5}), nullptr);
  host.pump();
  EXPECT_EQ(context.waitingCount(), 0u);
  EXPECT_EQ(static_cast<VxeLineUi *>(line(2))->paraH, a->size().height());  // the line keeps its height
  EXPECT_EQ(context.boxForGlobalPoint({5, 5}), a);
  EXPECT_EQ(context.boxForGlobalPoint({5, b->localToHost({}).y() + 2}), b);
  int notices = 0;
  context.addListener(&context, [&] { ++notices; });
  auto taken = column->removeChild(a);
  EXPECT_EQ(context.boxForTextOffset(1), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);  // after the frame, once
  b->markNeedsLayout();
  EXPECT_EQ(context.boxForTextOffset(10), nullptr);  // waiting again
  context.dispose();
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);
}

TEST_F(EditableBoxTest, OnlyTheFocusedBoxListensAndLosingTheCaretStopsIt) {
  caret(1);
  RenderEditableProxyBox *first = addLine(line(2));
  RenderEditableProxyBox *second = addLine(line(4));
  host.pump();
  EXPECT_TRUE(first->listensToCaret());
  EXPECT_FALSE(second->listensToCaret());
  caret(10);
  scope->cursorTimer.visible.notiForce(true);
  EXPECT_FALSE(first->listensToCaret());
  EXPECT_FALSE(first->isFocus());
}

/// The colours of row `y` of the host's image, as a set of names.
int countColor(const QImage &img, QColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

TEST_F(EditableBoxTest, TheCaretIsA3PixelBarAsTallAsTheLine) {
  caret(1);
  RenderEditableProxyBox *box = addLine(line(2));
  scope->cursorTimer.visible.setValue(true);
  QImage img = host.renderToImage();
  keepImage(img, "caret");
  const QPointF at = box->getOffsetForCaret({1}, {});
  const qreal h = box->getFullHeightForCaret({1});
  int left = 999, right = -1, top = 999, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(Qt::red)) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(left, at.x(), 1);
  EXPECT_EQ(right - left + 1, 3);
  EXPECT_NEAR(bottom - top + 1, h, 1);
  struct Off {
    const char *why;
    std::function<void()> set;
  };
  for (const Off &o : {Off{"read-only", [&] { scope->setEditMode(VxeEditMode::readOnly()); }},
                       Off{"web page", [&] { controller->isWebPage = true; }},
                       Off{"mind-map keys", [&] { controller->keyMode = VxeKeyMode::mindmap; }}}) {
    o.set();
    box->markNeedsPaint();
    EXPECT_EQ(countColor(host.renderToImage(), Qt::red), 0) << o.why;
    scope->setEditMode(VxeEditMode::editable());
    controller->isWebPage = false;
    controller->keyMode = VxeKeyMode::normal;
  }
  controller->mindmapEdit = true;
  controller->keyMode = VxeKeyMode::mindmap;
  box->markNeedsPaint();
  EXPECT_GT(countColor(host.renderToImage(), Qt::red), 0);  // a node's text being edited
}

TEST_F(EditableBoxTest, TheBandShowsInSearchModeAndInASingleLineFieldOnlyWhenHovered) {
  caret(1);
  RenderEditableProxyBox *box = addLine(line(2));
  EXPECT_EQ(countColor(host.renderToImage(), Qt::green), 0);  // neither search nor design mode
  controller->searchMode = true;
  box->markNeedsPaint();
  const QImage focused = host.renderToImage();
  keepImage(focused, "band");
  EXPECT_GT(countColor(focused, Qt::green), 100);
  controller->operMode = VxeOperMode::single;  // without keyboard focus: hover band or none
  box->markNeedsPaint();
  EXPECT_EQ(countColor(host.renderToImage(), Qt::green), 0);
  box->setIsHover(true);
  EXPECT_GT(countColor(host.renderToImage(), Qt::blue), 100);
}

TEST_F(EditableBoxTest, WhileCellsAreSelectedTheTextSelectionIsNotPaintedButDecorationsAre) {
  controller->updateSelection(TextSelection{0, 3});
  addLine(line(2));
  const QColor sel(0xB5, 0xD8, 0xFF);
  EXPECT_GT(countColor(host.renderToImage(), sel), 0);
  controller->selCells = SelCells{};
  column->child(0)->markNeedsPaint();
  const QImage img = host.renderToImage();
  EXPECT_EQ(countColor(img, sel), 0);
  EXPECT_GT(countColor(img, theme.bgYellow), 0);
}

}  // namespace
