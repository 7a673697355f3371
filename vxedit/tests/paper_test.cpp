// The paper block in the document view: its size and title slot, the edge and divider drags
// (one undo step, a change mark, never below the minimum), and division by a quick secondary
// click, each checked by geometry and by the rendered image.
#include <gtest/gtest.h>

#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/replay_check.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/error_text.h"

namespace {

/// Leaves out the developer lines of the edits the fixtures make.
struct QuietLog : Cl {
  bool debugShown() const override { return false; }
};

struct Paper : ::testing::Test {
  QuietLog log;
  ViewFixture f;
  // Paper drags write their sizes raw under one snapshot of the lines (the stored note takes
  // them at the next save), which the replay twin of the records cannot follow.
  void SetUp() override {
    CoClock::setManual(1'000'000);
    ReplayCheck::autoStart = false;
  }
  void TearDown() override {
    f.close();
    ReplayCheck::autoStart = true;
    CoClock::setReal();
  }
  /// A note whose line 2 is made a paper block of 300 x 300 (the editor's command), titled
  /// `title`; the block line.
  VxeLineUi *open(const std::string &title = "Title") {
    f.load(Json{{"u", 1},
                {"c", Json::array({""})},
                {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"inside"})}},
                                   Json{{"u", 3}, {"c", Json::array({"after"})}}})}});
    VxeLine *inside = f.doc->lineByUid(2);
    paperSetOld(inside, 0, true);
    VxeLineUi *block = static_cast<VxeLineUi *>(paperGetRoot(inside));
    if (!title.empty()) block->opAddObjs(0, contentFromJson(Json::array({title})), 0, f.doc->genUndoUid());
    f.open(vxeDocumentColumn(), {900, 800});
    return block;
  }
  VxePaper *paper() { return findBox<VxePaper>(f.view->host()->root()); }
  void relayout() { f.view->host()->pump(); }
  VxeLine *root(VxeLine *block) { return block->children().front(); }
  std::vector<ExpandResizer *> handles() { return findAll<ExpandResizer>(paper()); }
};

TEST_F(Paper, TheOuterWidthHoldsTheBoxAndTheEmptyTitlesSlot) {
  VxeLineUi *block = open("Title");
  ASSERT_NE(paper(), nullptr);
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 300);
  const RenderBox *frame = paper()->children().front()->children().front().get();
  EXPECT_EQ(frame->size().width(), 302);
  EXPECT_GE(frame->size().height(), 300);
  f.close();
  open("");
  EXPECT_EQ(paper()->children().front()->children().front()->size().width(), 305);
}

TEST_F(Paper, EdgeDragsResizeAsOneUndoStepAndMarkTheNoteChanged) {
  VxeLineUi *block = open();
  VxePaper *p = paper();
  f.doc->rootSubDoc()->changeClear();
  p->edgeDragStart(false, {400, 100});
  ASSERT_EQ(paper(), p);
  p->edgeDragUpdate(false, {405, 100});
  p->edgeDragUpdate(false, {410, 100});
  EXPECT_TRUE(p->dragging());
  p->edgeDragEnd();
  EXPECT_FALSE(p->dragging());
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 310);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 300);

  relayout();  // the undo rebuilt the block's group, and so the paper
  p = paper();
  p->edgeDragStart(true, {100, 400});
  p->edgeDragUpdate(true, {100, -1000});  // far up: never below the minimum
  p->edgeDragEnd();
  EXPECT_EQ(block->attrGetInt(LineAttr::cellH), VxePaper::kMinSize);
  relayout();
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-edge");
}

TEST_F(Paper, AFixedSecondPartShrinksAsTheDividerNearsIt) {
  VxeLineUi *block = open();
  paperDivV(root(block), 0, 150);  // first part 150 wide, fixed
  VxeLine *node = root(block);
  VxeLine *first = node->children().front(), *second = node->children().back();
  first->attrSetInt(LineAttr::paperSize, 0);
  second->attrSetInt(LineAttr::paperSize, 120);
  paper()->uiRefresh();
  relayout();
  VxePaper *p = paper();
  auto *n = static_cast<VxeLineUi *>(node);
  p->dividerDragStart(n, {200, 50});
  p->dividerDragUpdate(n, {230, 50});
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 90);
  p->dividerDragUpdate(n, {0, 50});
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 320);
  p->dividerDragEnd();
  f.doc->actUndo(std::nullopt);  // both parts back in one step
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 120);
  EXPECT_EQ(first->attrGetInt(LineAttr::paperSize), 0);
}

TEST_F(Paper, AFlexibleDragTurnsTheWeightsIntoPixelsAndNeverToZero) {
  VxeLineUi *block = open();
  paperDivV(root(block), 0, 150);
  VxeLine *node = root(block);
  VxeLine *first = node->children().front(), *second = node->children().back();
  first->attrSetInt(LineAttr::paperSize, 0);
  paper()->uiRefresh();
  relayout();
  // Equal weights (both 0, counted as 10): equal halves.
  const RenderBox *left = nullptr;
  for (RenderBox *b : findAll<VxeGroup>(paper()))
    if (static_cast<VxeGroup *>(b)->line() == first) left = b;
  ASSERT_NE(left, nullptr);
  VxePaper *p = paper();
  auto *n = static_cast<VxeLineUi *>(node);
  p->dividerDragStart(n, {200, 50});
  p->dividerDragUpdate(n, {230, 50});
  const qint64 a = first->attrGetInt(LineAttr::paperFlex), b = second->attrGetInt(LineAttr::paperFlex);
  EXPECT_GT(a, b);
  EXPECT_NEAR(double(a + b), 300.0 - 2 - 20, 25.0);  // the parts' pixel sizes
  p->dividerDragUpdate(n, {5000, 50});               // far beyond the node
  EXPECT_GE(second->attrGetInt(LineAttr::paperFlex), VxePaper::kMinSize);
  p->dividerDragUpdate(n, {-5000, 50});
  EXPECT_EQ(first->attrGetInt(LineAttr::paperFlex), VxePaper::kMinSize);
  p->dividerDragEnd();
  relayout();
  viewShot(f.view->host()->renderToImage(), "paper-flex");
}

TEST_F(Paper, AClickOnTheBottomEdgeDividesThePartAboveIt) {
  VxeLineUi *block = open();
  paperDivV(root(block), 0, 100);  // left part 100 wide, the right part the rest
  paper()->uiRefresh();
  relayout();
  VxePaper *p = paper();
  VxeLine *node = root(block);
  VxeLine *left = node->children().front(), *right = node->children().back();
  const QPointF origin = p->localToHost({});
  // 150 px from the paper's left: inside the right part.
  p->clickDivide(static_cast<VxeLineUi *>(node), true, origin + QPointF(150, 300));
  EXPECT_EQ(left->attrGetStr(LineAttr::paperTy), "c");
  EXPECT_EQ(right->attrGetStr(LineAttr::paperTy), "h");
  ASSERT_EQ(right->children().size(), 2u);
  EXPECT_EQ(right->children().front()->attrGetStr(LineAttr::paperTy), "c");
  // An empty type stops the walk without a change.
  relayout();  // the division's records rebuilt the block's group, and so the paper
  p = paper();
  const size_t undo = f.doc->undoList.size();
  left->attrSetStr(LineAttr::paperTy, "");
  p->clickDivide(static_cast<VxeLineUi *>(left), true, origin);
  EXPECT_EQ(f.doc->undoList.size(), undo);
  left->attrSetStr(LineAttr::paperTy, "c");
  // The new lower half, filled red, shows under the upper one, right of the left part.
  VxeLine *lower = right->children().back();
  lower->attrSetInt(LineAttr::cellFillTy, 2);
  lower->attrSetStr(LineAttr::cellFillCr, "#ff0000");
  p->uiRefresh();
  relayout();
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-divided");
  const RenderBox *lowerBox = nullptr, *upperBox = nullptr;
  for (VxeGroup *g : findAll<VxeGroup>(paper())) {
    if (g->line() == lower) lowerBox = g;
    if (g->line() == right->children().front()) upperBox = g;
  }
  ASSERT_TRUE(lowerBox && upperBox);
  const QPointF lowerAt =
      lowerBox->localToHost({lowerBox->size().width() / 2, lowerBox->size().height() / 2});
  const QPointF upperAt = upperBox->localToHost({});
  EXPECT_GT(lowerAt.y(), upperAt.y() + 100);  // below the upper half, which has half the height
  EXPECT_GT(lowerAt.x(), origin.x() + 100);
  EXPECT_EQ(QColor(img.pixel(lowerAt.toPoint())).red(), 255);
  EXPECT_EQ(QColor(img.pixel(lowerAt.toPoint())).green(), 0);
}

TEST_F(Paper, ABrokenPaperShowsItsErrorText) {
  VxeLineUi *block = open();
  root(block)->attrSetStr(LineAttr::paperTy, "x");
  paper()->uiRefresh();
  relayout();
  const std::vector<ErrorTextWidget *> errors = findAll<ErrorTextWidget>(paper());
  ASSERT_EQ(errors.size(), 1u);
}

}  // namespace

namespace {

TEST_F(Paper, TheBlockUnderThePointerIsOutlinedWithoutMovingAnything) {
  VxeLineUi *block = open();
  VxeLine *inside = f.doc->lineByUid(2);
  EXPECT_FALSE(isDrawBox(f.scope.get(), *block));
  const QSizeF before = paper()->size();
  f.doc->hoverLine = inside;
  EXPECT_TRUE(isDrawBox(f.scope.get(), *block));
  EXPECT_FALSE(isDrawBox(nullptr, *block));
  paper()->uiRefresh();
  relayout();
  EXPECT_EQ(paper()->size(), before);  // the outline takes the inset's room
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-outline");
  // The box's left edge: the 1 px outline, green at alpha 70 over the white page.
  const RenderBox *frame = paper()->children().front()->children().front().get();
  const QPointF edge = frame->localToHost({0, frame->size().height() / 2});
  bool greenish = false;
  for (int dx = 0; dx < 8; ++dx) {
    const QColor c(img.pixel(int(edge.x()) + dx, int(edge.y())));
    greenish |= c.green() > c.red() + 20 && c.green() > c.blue() + 20;
  }
  EXPECT_TRUE(greenish);
  f.doc->hoverLine = nullptr;
}

}  // namespace
