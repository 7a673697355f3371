// The mind-map block in the document view: the first child's tree in a 500 x 500 frame that
// pans and never zooms; a press on a line box places the caret, one on the empty space pans.
#include <gtest/gtest.h>

#include "vxedit/blocks/mindmap.h"
#include "vxedit/blocks/pan_view.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"

namespace {

/// A mind map (uid 2) whose root (uid 3) has `branches` children with a long line each, and a
/// second child (uid 4) the map leaves out; a line after it (uid 5).
Json mapRoot(int branches) {
  Json tree{{"u", 3}, {"c", Json::array({"root"})}, {"l", Json::array()}};
  for (int i = 0; i < branches; ++i)
    tree["l"].push_back(
        Json{{"u", 100 + i},
             {"c", Json::array({"branch " + std::to_string(i) + " with words enough to be wide"})}});
  Json block{{"u", 2}, {"a", {{"blk", "mindmap"}}}, {"c", Json::array({""})}, {"l", Json::array({tree})}};
  block["l"].push_back(Json{{"u", 4}, {"c", Json::array({"left out"})}});
  return Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({block, Json{{"u", 5}, {"c", Json::array({"after"})}}})}};
}

struct Mindmap : ::testing::Test {
  ViewFixture f;
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    f.close();
    CoClock::setReal();
  }
  VxeEditableText &open(int branches) {
    f.load(mapRoot(branches));
    return f.open(vxeDocumentColumn(), {800, 800});
  }
  RenderBox *root() { return f.view->host()->root(); }
  VxePanView *pan() { return findBox<VxePanView>(root()); }
  QStringList shownTexts() {
    QStringList out;
    for (RenderVxeParagraph *p : findAll<RenderVxeParagraph>(root())) out << p->renderedText();
    return out;
  }
};

TEST_F(Mindmap, ShowsTheFirstChildsTreeInAFrameThatPans) {
  open(30);
  VxePanView *view = pan();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSizeF(500 - 2, 500 - 2));  // inside the frame's 1 px border
  const QStringList texts = shownTexts();
  EXPECT_TRUE(texts.contains("root"));
  EXPECT_TRUE(texts.contains("branch 29 with words enough to be wide"));
  EXPECT_FALSE(texts.contains("left out"));  // only the first child's tree
  EXPECT_TRUE(texts.contains("after"));
  const RenderBox *tree = view->children().front().get();
  ASSERT_GT(tree->size().height(), view->size().height());  // larger than the frame

  // A drag on the empty space pans, within the tree's bounds, and leaves the caret.
  const TextSelection caret = f.controller->selection();
  const QPointF empty = view->localToHost({5, view->size().height() - 5});
  RenderHost *host = f.view->host();
  host->dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = empty, .buttons = Qt::LeftButton});
  for (int i = 1; i <= 10; ++i) {
    CoClock::advance(16);
    host->dispatchPointer({.kind = PointerKind::move,
                           .pointer = 1,
                           .position = empty - QPointF(0, 40 * i),
                           .buttons = Qt::LeftButton});
  }
  host->dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = empty - QPointF(0, 400)});
  CoClock::advance(400);
  EXPECT_GT(view->pan().y(), 300);
  EXPECT_LE(view->pan().y(), tree->size().height() - view->size().height());
  EXPECT_EQ(view->pan().x(), 0);
  EXPECT_EQ(f.controller->selection(), caret);
  view->setPan({0, 1e9});
  EXPECT_EQ(view->pan().y(), tree->size().height() - view->size().height());
  // Nothing of the tree shows outside the frame.
  const QImage img = host->renderToImage();
  const QPointF frameTop = view->localToHost({0, 0});
  int inked = 0;
  for (int x = int(frameTop.x()); x < int(frameTop.x() + view->size().width()); ++x)
    for (int y = 0; y < int(frameTop.y()) - 2; ++y)
      inked += qAlpha(img.pixel(x, y)) > 0 && qGray(img.pixel(x, y)) < 128;
  EXPECT_EQ(inked, 0);
  viewShot(img, "mindmap-panned");
}

TEST_F(Mindmap, AClickOnALineBoxPlacesTheCaret) {
  open(3);
  for (RenderVxeParagraph *p : findAll<RenderVxeParagraph>(root()))
    if (p->renderedText() == "root") {
      clickAt(*f.view->host(), p->localToHost({2, p->size().height() / 2}));
      break;
    }
  EXPECT_EQ(f.controller->selection().extent, f.doc->lineByUid(3)->docOffset());
}

TEST_F(Mindmap, AMapWithoutChildShowsAnEmptyFrame) {
  f.load(Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"blk", "mindmap"}}}, {"c", Json::array({""})}},
                                 Json{{"u", 5}, {"c", Json::array({"after"})}}})}});
  f.open(vxeDocumentColumn(), {800, 800});
  EXPECT_TRUE(shownTexts().contains("after"));  // the document builds
  std::unique_ptr<RenderBox> map = vxeMindmap(static_cast<VxeLineUi *>(f.doc->lineByUid(2)), VxeGroupEnv{});
  const std::vector<VxePanView *> views = findAll<VxePanView>(map.get());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0]->children().empty());
}

}  // namespace
