// Post-its over the document view: the command pins a yellow square to the focus line, 50 px
// right of and 50 px above the line's view; it follows the view as the document scrolls and
// shows nothing while the view is not built.
#include <gtest/gtest.h>

#include "render/layer_link.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/post_it.h"

namespace {

bool yellow(QRgb px) {
  const QColor c = QColor::fromRgba(px);
  return c.red() > 200 && c.green() > 180 && c.blue() < 140;
}

int yellowCount(const QImage &img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += yellow(img.pixel(x, y));
  return n;
}

struct Postit : ::testing::Test {
  ViewFixture f;
  void TearDown() override { f.close(); }
  /// Forty lines, the second folded with a child; the view 600 x 400.
  void open() {
    Json root = viewLinesRoot(40, true);
    root["l"][1]["a"]["f"] = 1;
    root["l"][1]["l"] =
        Json::array({Json{{"u", 100}, {"a", {{"p", 1}}}, {"c", Json::array({"folded away"})}}});
    f.load(root);
    f.open(vxeDocumentColumn(), {600, 400});
  }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(f.doc->lineByUid(uid)); }
  /// The line's view's top-left corner in the host.
  QPointF lineCorner(qint64 uid) {
    const RenderBox *b = line(uid)->layerLink->target();
    return b ? b->localToHost({}) : QPointF(-1, -1);
  }
  QImage frame() {
    f.view->host()->pump();
    return f.view->host()->renderToImage();
  }
};

TEST_F(Postit, TheCommandPinsASquareAboveTheFocusLine) {
  open();
  VxeLine *l = line(6);
  f.controller->updateSelection(TextSelection::collapsed(l->docOffset()));
  ASSERT_TRUE(f.controller->handleAction(VxeAction::postit, nullptr));
  ASSERT_EQ(f.doc->rootSubDoc()->postits, (std::vector<PostitItem>{{l, 50, -50}}));
  const QImage img = frame();
  viewShot(img, "postit");
  const QPointF corner = lineCorner(6) + QPointF(50, -50);
  auto *follower = findBox<LayerLinkFollower>(f.view->host()->root());
  ASSERT_NE(follower, nullptr);
  ASSERT_TRUE(follower->childOrigin().has_value());
  EXPECT_EQ(follower->localToHost(*follower->childOrigin()), corner);
  // Its outline: yellow at the corners and along the edges, the text showing inside.
  for (const QPointF d : {QPointF(0, 0), QPointF(100, 0), QPointF(0, 100), QPointF(100, 100), QPointF(50, 0)})
    EXPECT_TRUE(yellow(img.pixel((corner + d).toPoint()))) << d.x() << "," << d.y();
  EXPECT_FALSE(yellow(img.pixel((corner + QPointF(50, 50)).toPoint())));
  // Pointer events pass through to the text below.
  const HitTestResult hit = f.view->host()->hitTest(corner + QPointF(20, 60));
  EXPECT_EQ(hit.find<PostitPainter>(), nullptr);
}

TEST_F(Postit, ItFollowsItsLineAndHidesWithItsView) {
  open();
  f.doc->rootSubDoc()->postitAdd(line(8), -50);
  f.doc->rootSubDoc()->postitAdd(line(100), -50);  // under a folded line: never built
  findBox<PostitLayer>(f.view->host()->root())->uiRefresh();
  const QImage before = frame();
  EXPECT_GT(yellowCount(before), 300);  // one square's outline
  EXPECT_LT(yellowCount(before), 500);  // and only one
  const QPointF at = lineCorner(8) + QPointF(50, -50);
  ASSERT_TRUE(yellow(before.pixel(at.toPoint())));

  f.view->scrollView()->setScrollOffset(600);  // line 8 far above the window
  EXPECT_EQ(yellowCount(frame()), 0);
  f.view->scrollView()->setScrollOffset(0);
  const QImage back = frame();
  EXPECT_EQ(lineCorner(8) + QPointF(50, -50), at);
  EXPECT_TRUE(yellow(back.pixel(at.toPoint())));
}

TEST_F(Postit, AReopenedNoteHasNone) {
  open();
  line(6)->postitAdd();
  f.close();
  open();
  EXPECT_TRUE(f.doc->rootSubDoc()->postits.empty());
  EXPECT_EQ(yellowCount(frame()), 0);
}

}  // namespace
