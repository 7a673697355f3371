// What is pinned to a line in the document view (a toolbar, a handle) follows the line's link:
// it moves with the line as the view scrolls and survives rebuilds of the line's views.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "cobase/clock.h"
#include "render/layer_link.h"
#include "vxedit/line_view.h"
#include "vxedit/paragraph_view.h"
#include "vxedit/tests/render_fixture.h"
#include "vxedit/tests/view_fixture.h"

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
};

TEST_F(LineLinks, APinFollowsItsLineThroughScrollsAndRebuilds) {
  load(viewLinesRoot(80));
  VxeEditableText &v = open(
      [](VxeEditableText &view) -> std::unique_ptr<RenderBox> {
        VxeGroupEnv env{view.scope(), &view.renderContext(), false, vxeParagraphViews()};
        return std::make_unique<VxeGroup>(env, VxeGroupArgs{.line = static_cast<VxeLineUi *>(view.controller()->doc->root())});
      },
      {400, 300}, false);
  VxeLineUi *l = lineUi(6);
  auto *lineView = dynamic_cast<VxeLineW *>(l->lineKey.current());
  ASSERT_NE(lineView, nullptr);
  const std::shared_ptr<LayerLink> link = lineView->layerLink();
  ASSERT_EQ(link, l->layerLink);
  RenderEditableProxyBox *box = v.renderContext().boxForTextOffset(l->docOffset());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->layerLink(), link);  // overlays placed at the editable box find the link there
  auto *pin = v.host()->insertOverlay(std::make_unique<LayerLinkFollower>(link, QPointF(40, -4), std::make_unique<Pin>()));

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

}  // namespace
