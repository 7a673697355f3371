// The line views in the document view: what is pinned to a line (a toolbar, a handle) follows
// the line's link as the view scrolls and the line's views are rebuilt; the view scrolls a caret
// into sight through the line's view.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "cobase/clock.h"
#include "render/layer_link.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/tests/render_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/line_view.h"
#include "vxedit/views/paragraph_view.h"

namespace {

/// A filled box of a fixed size.
class Pin : public RenderBox {
 public:
  void paint(QPainter &p, QPointF offset) override { p.fillRect(QRectF(offset, size()), Qt::red); }

 protected:
  void performLayout() override { setSize(constraints().constrain({30, 6})); }
};

struct LineLinks : ::testing::Test, ViewFixture {
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    close();
    CoClock::setReal();
  }
  VxeLineUi *lineUi(int i) const { return static_cast<VxeLineUi *>(doc->root()->children()[size_t(i)]); }
  /// The note of `lines` lines in the editor's own paragraph views.
  VxeEditableText &openParagraphs(int lines, QSize size, const ControllerMaker &make = {}) {
    load(viewLinesRoot(lines), {}, make);
    return open(vxeDocumentColumn(), size, false);
  }
  /// The top of the caret at the start of line `i`, in the view's host.
  qreal caretTop(int i) const {
    RenderEditableProxyBox *box = view->renderContext().boxForTextOffset(lineUi(i)->docOffset());
    const int at = lineUi(i)->docOffset();
    return box->localToHost(box->getOffsetForCaret(TextPosition{at}, CursorPainter::buildPrototype(16))).y();
  }
};

TEST_F(LineLinks, APinFollowsItsLineThroughScrollsAndRebuilds) {
  VxeEditableText &v = openParagraphs(80, {400, 300});
  VxeLineUi *l = lineUi(6);
  auto *lineView = dynamic_cast<VxeLineW *>(l->lineKey.current());
  ASSERT_NE(lineView, nullptr);
  const std::shared_ptr<LayerLink> link = lineView->layerLink();
  ASSERT_EQ(link, l->layerLink);
  RenderEditableProxyBox *box = v.renderContext().boxForTextOffset(l->docOffset());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->layerLink(), link);  // overlays placed at the editable box find the link there
  auto *pin = v.host()->insertOverlay(
      std::make_unique<LayerLinkFollower>(link, QPointF(40, -4), std::make_unique<Pin>()));

  for (int scroll : {0, 60, 95}) {
    v.verticalScrollBar()->setValue(scroll);
    const QImage shot = v.host()->renderToImage();
    const QPointF top = box->localToHost({});  // the line's content, inside its padding
    ASSERT_EQ(link->targetRect()->topLeft(), top) << scroll;
    EXPECT_EQ(shot.pixel((top + QPointF(50, -2)).toPoint()), QColor(Qt::red).rgba()) << scroll;
    EXPECT_EQ(pin->child()->localToHost({}), top + QPointF(40, -4));
    if (scroll == 60) keepImage(shot, "line-link-pin");
  }

  // Rebuilding the line's paragraph makes new views of the line; the pin stays on it.
  const qreal before = link->targetRect()->top();
  l->paraKey.current()->uiRefresh();
  v.host()->pump();
  EXPECT_EQ(dynamic_cast<VxeLineW *>(l->lineKey.current())->layerLink(), link);
  ASSERT_TRUE(link->targetRect());
  EXPECT_EQ(link->targetRect()->top(), before);
  // Scrolled out of the view, the pin is painted outside the host, not over other lines.
  v.verticalScrollBar()->setValue(900);
  v.host()->pump();
  EXPECT_LT(pin->child()->localToHost({}).y(), 0);
}

TEST_F(LineLinks, TheControllersOverrideStyleReachesEveryLine) {
  // A note window's title editor shows its text at its own size through this hook.
  struct TitleController : VxeController {
    using VxeController::VxeController;
    std::optional<VxeTextStyle> overrideTextStyle() const override { return VxeTextStyle{.fontSize = 40}; }
  };
  openParagraphs(3, {400, 300});
  const qreal plainPitch = caretTop(2) - caretTop(1);
  openParagraphs(3, {400, 300}, [](VxeDocUi *d) {
    return std::make_unique<TitleController>(d, InterfaceMode::mouse, ControllerOpt{.useVx = false});
  });
  EXPECT_GT(caretTop(2) - caretTop(1), 2 * plainPitch);
  EXPECT_GT(caretTop(1) - caretTop(0), 2 * plainPitch);
}

TEST_F(LineLinks, TheCaretIsBroughtIntoViewWithItsMarginThroughTheLinesView) {
  VxeEditableText &v = openParagraphs(200, {400, 300});
  const qreal h = v.scrollView()->size().height();
  struct Step {
    int line;
    int margin;
    std::optional<qreal> caretAt;  // where the caret's top ends in the host; none: no scroll
  };
  const Step steps[] = {
      {100, 60, h - 30 - 60},  // below the view: it comes up to 30 + margin above the bottom
      {100, 60, {}},           // in sight already: nothing moves
      {95, 60, {}},
      {90, 40, 40},  // above the view: it goes down to margin below the top
  };
  for (const Step &s : steps) {
    const qreal before = v.scrollOffset();
    const qreal top = caretTop(s.line);
    v.bringIntoView(lineUi(s.line), lineUi(s.line)->docOffset(), s.margin);
    v.host()->pump();
    if (s.caretAt) {
      EXPECT_NEAR(caretTop(s.line), *s.caretAt, 1) << s.line;
    } else {
      EXPECT_EQ(v.scrollOffset(), before) << s.line;
      EXPECT_EQ(caretTop(s.line), top) << s.line;
    }
  }
  v.verticalScrollBar()->setValue(2000);
  v.host()->pump();
  v.bringIntoView(lineUi(0), 0, 40);
  v.host()->pump();
  EXPECT_EQ(v.scrollOffset(), 0);  // never above the first line
  EXPECT_EQ(controller->viewHeightMin, h);
  controller->noScroll = true;  // a view that does not scroll leaves it all
  v.bringIntoView(lineUi(150), lineUi(150)->docOffset(), 40);
  EXPECT_EQ(v.scrollOffset(), 0);
}

}  // namespace
