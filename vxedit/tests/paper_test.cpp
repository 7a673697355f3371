// The paper block in the document view: its size and title slot, the edge and divider drags
// (one undo step, a change mark, never below the minimum), and division by a quick secondary
// click, each checked by geometry and by the rendered image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <optional>

#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/replay_check.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/block_scroll.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/tests/paper_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/error_text.h"

namespace {

struct Paper : PaperFixture {
  /// The paper block titled `title`; the block line.
  VxeLineUi *open(const std::string &title = "Title") {
    return openPaper([&](VxeLineUi *block) {
      if (!title.empty()) block->opAddObjs(0, contentFromJson(Json::array({title})), 0, f.doc->genUndoUid());
    });
  }
  void relayout() { f.view->host()->pump(); }
  VxeLine *root(VxeLine *block) { return block->children().front(); }
  std::vector<ExpandResizer *> handles() { return findAll<ExpandResizer>(paper()); }
  /// The paper's sized frame: the row of title slot, box, handles and description.
  const RenderBox *frame() { return paper()->children()[0]->children()[0]->children()[0].get(); }
};

TEST_F(Paper, TheOuterWidthHoldsTheBoxAndTheEmptyTitlesSlot) {
  VxeLineUi *block = open("Title");
  ASSERT_NE(paper(), nullptr);
  relayout();  // the paper's first reported size builds it again
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 300);
  EXPECT_EQ(frame()->size().width(), 302);
  EXPECT_GE(frame()->size().height(), 300);
  f.close();
  open("");
  relayout();
  EXPECT_EQ(frame()->size().width(), 305);
}

TEST_F(Paper, EdgeDragsResizeAsOneUndoStepAndMarkTheNoteChanged) {
  VxeLineUi *block = open();
  VxePaper *p = paper();
  f.doc->rootSubDoc()->changeClear();
  p->edgeDragStart(false, {400, 100});
  ASSERT_EQ(paper(), p);
  p->dragMove({405, 100});
  p->dragMove({410, 100});
  EXPECT_TRUE(p->dragging());
  p->dragFinish();
  EXPECT_FALSE(p->dragging());
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 310);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 300);

  relayout();  // the undo rebuilt the block's group, and so the paper
  p = paper();
  p->edgeDragStart(true, {100, 400});
  p->dragMove({100, -1000});  // far up: never below the minimum
  p->dragFinish();
  EXPECT_EQ(block->attrGetInt(LineAttr::cellH), VxePaper::kMinSize);
  relayout();
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-edge");
}

/// The attribute records a document applies, as a joint editor would receive them.
struct AttrRecords : DocObserver {
  std::vector<std::pair<std::string, Json>> *seen;
  explicit AttrRecords(std::vector<std::pair<std::string, Json>> *seen) : seen(seen) {}
  void recordApplied(const CharOp &op, bool) override {
    if (op.type != CharOpType::attrSet) return;
    const CharOpExt &x = op.ext();
    seen->emplace_back(x.attrSet.value_or(""), x.attrVal ? Json(*x.attrVal) : Json());
  }
};

TEST_F(Paper, EveryDragEndsInRecordsThatAReplayFollows) {
  VxeLineUi *block = open();
  paperDivV(root(block), 0, 150);
  VxeLine *node = root(block);
  VxeLine *first = node->children().front(), *second = node->children().back();
  paper()->uiRefresh();
  relayout();
  f.doc->testInit();
  std::vector<std::pair<std::string, Json>> seen;
  f.doc->observerAdd(std::make_unique<AttrRecords>(&seen));

  VxePaper *p = paper();
  p->edgeDragStart(false, {400, 100});
  p->dragMove({420, 100});
  EXPECT_TRUE(seen.empty());  // nothing is sent while the pointer moves
  p->dragFinish();
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, Json>>{{"cellW", 320}}));
  auto *n = static_cast<VxeLineUi *>(node);
  f.doc->rootSubDoc()->changeClear();
  p->dividerDragStart(n, {200, 50});
  p->dragMove({240, 50});
  p->dragFinish();
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());  // a divider drag's end marks it too
  EXPECT_EQ(first->attrGetInt(LineAttr::paperSize), 190);
  EXPECT_EQ(seen.back(), (std::pair<std::string, Json>{"paperSize", 190}));
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);  // the twin saw every size the drags wrote

  f.doc->actUndoCont(std::nullopt);  // the divider drag, as one step
  EXPECT_EQ(first->attrGetInt(LineAttr::paperSize), 150);
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 320);
  f.doc->actUndoCont(std::nullopt);  // the edge drag
  EXPECT_EQ(block->attrGetInt(LineAttr::cellW), 300);
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 0);
  EXPECT_EQ(f.doc->testCheck(), std::nullopt);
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
  p->dragMove({230, 50});
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 90);
  p->dragMove({0, 50});
  EXPECT_EQ(second->attrGetInt(LineAttr::paperSize), 320);
  p->dragFinish();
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
  p->dragMove({230, 50});
  const qint64 a = first->attrGetInt(LineAttr::paperFlex), b = second->attrGetInt(LineAttr::paperFlex);
  EXPECT_GT(a, b);
  EXPECT_NEAR(double(a + b), 300.0 - 2 - 20, 25.0);  // the parts' pixel sizes
  p->dragMove({5000, 50});                           // far beyond the node
  EXPECT_GE(second->attrGetInt(LineAttr::paperFlex), VxePaper::kMinSize);
  p->dragMove({-5000, 50});
  EXPECT_EQ(first->attrGetInt(LineAttr::paperFlex), VxePaper::kMinSize);
  p->dragFinish();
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
  const QPointF edge = frame()->localToHost({0, frame()->size().height() / 2});
  bool greenish = false;
  for (int dx = 0; dx < 8; ++dx) {
    const QColor c(img.pixel(int(edge.x()) + dx, int(edge.y())));
    greenish |= c.green() > c.red() + 20 && c.green() > c.blue() + 20;
  }
  EXPECT_TRUE(greenish);
  f.doc->hoverLine = nullptr;
}

}  // namespace

namespace {

/// The columns of `img` between rows `top` and `bottom` that hold a dark pixel: [first, last].
std::pair<int, int> inkColumns(const QImage &img, int top, int bottom) {
  int first = img.width(), last = -1;
  for (int y = std::max(0, top); y < std::min(bottom, img.height()); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 120 && qAlpha(img.pixel(x, y)) > 200) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST_F(Paper, TheTitleStandsCentredAboveTheBox) {
  open("Title");
  relayout();
  const QRectF box(frame()->localToHost({}), frame()->size());
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-title");
  // The title's row: from the frame's top to the first line of the cell below it.
  const auto [first, last] = inkColumns(img, int(box.top()), int(box.top()) + 18);
  ASSERT_GE(last, first);
  EXPECT_NEAR((first + last) / 2.0, box.center().x(), 6);
  EXPECT_GT(first, box.left() + 100);  // not at the left
}

TEST_F(Paper, APaperWiderThanItsPlaceScrollsAndFillingNeverDoes) {
  VxeLineUi *block = open();
  block->attrSetInt(LineAttr::cellW, 2000);
  paper()->uiRefresh();
  relayout();
  relayout();  // the reported size builds the scrolling form
  auto *scroll = findBox<BlockHScroll>(paper());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(paper()->remain(), nullptr);
  EXPECT_LT(scroll->size().width(), 2000);
  EXPECT_GT(scroll->maxScroll(), 1000);
  // The thumb is shown without any scrolling, along the bottom, and drags the window.
  const QRectF thumb = scroll->thumbRect();
  ASSERT_FALSE(thumb.isEmpty());
  EXPECT_EQ(thumb.height(), BlockHScroll::kThumb);
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "paper-scroll");
  const QPointF mid = scroll->localToHost(thumb.center());
  const QColor onThumb(img.pixel(mid.toPoint()));
  EXPECT_LT(onThumb.red(), 240);  // grey over the white page
  const QPointF from = mid, to = mid + QPointF(100, 0);
  f.view->host()->dispatchPointer(
      {.kind = PointerKind::down, .pointer = 1, .position = from, .buttons = Qt::LeftButton});
  f.view->host()->dispatchPointer(
      {.kind = PointerKind::move, .pointer = 1, .position = to, .buttons = Qt::LeftButton});
  f.view->host()->dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = to});
  EXPECT_GT(scroll->scroll(), 100);  // the content moves faster than the thumb

  block->attrSetBool(LineAttr::fillH, true);
  paper()->uiRefresh();
  relayout();
  relayout();
  EXPECT_EQ(findBox<BlockHScroll>(paper()), nullptr);
}

TEST_F(Paper, APressRightOfThePaperPutsTheCaretOnTheTextBesideIt) {
  open();
  relayout();
  ASSERT_NE(paper()->remain(), nullptr);
  VxeLine *inside = f.doc->lineByUid(2);
  const auto *lineView = static_cast<VxeLineUi *>(inside)->lineKey.current();
  ASSERT_NE(lineView, nullptr);
  const RenderBox *lineBox = lineView->renderBox();
  const qreal y = lineBox->localToHost({0, lineBox->size().height() / 2}).y();
  const qreal x = frame()->localToHost({frame()->size().width(), 0}).x() + 100;
  f.controller->updateSelection(TextSelection::collapsed(0));
  clickAt(*f.view->host(), {x, y});
  EXPECT_EQ(f.controller->selection().extent, inside->docOffset() + inside->length());
}

TEST_F(Paper, AScreenHighPaperTakesTheHeightOfTheEditorsView) {
  VxeLineUi *block = open();
  relayout();
  EXPECT_LT(frame()->size().height(), 500);
  block->attrSetBool(LineAttr::screenH, true);
  paper()->uiRefresh();
  relayout();
  relayout();  // the taller view's reported size builds it again
  EXPECT_EQ(frame()->size().height(), f.view->host()->height());
}

}  // namespace

namespace {

/// The paper under a mouse as Qt delivers it to the render host: hovering, then a press, moves
/// and a release, each followed by a frame unless the moves come faster than the frames.
struct PaperMouse : Paper {
  RenderHost *host() { return f.view->host(); }
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
             bool frame = true) {
    QMouseEvent e(type, at, host()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(host(), &e);
    if (frame) relayout();
  }
  void hover(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  /// A left-button drag from `from` by `by` in four moves, the pointer hovering there first.
  void drag(QPointF from, QPointF by, bool framesBetween) {
    hover(from - QPointF(1, 1));
    hover(from);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
      mouse(QEvent::MouseMove, from + by * (i / 4.0), Qt::NoButton, Qt::LeftButton, framesBetween);
    mouse(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
  }
  /// A quick right click at `at`, hovered first (the manual clock stands still between them).
  void rightClick(QPointF at) {
    hover(at);
    mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  }
  /// Where the pointer takes the first handle drawn horizontally (`horizontal`) or vertically:
  /// 2 px above or left of its line, in the reach its hit padding gives it over the paper.
  std::optional<QPointF> handleAt(bool horizontal) {
    for (ExpandResizer *h : handles())
      if (h->horizontal == horizontal) return grip(h);
    return std::nullopt;
  }
  static QPointF grip(const ExpandResizer *h) {
    const QPointF mid = QRectF(h->localToHost({}), h->size()).center();
    return mid - (h->horizontal ? QPointF(0, 2) : QPointF(2, 0));
  }
  std::vector<ShowDivider> shown() {
    std::vector<ShowDivider> out;
    for (ExpandResizer *h : handles()) out.push_back(h->showDivider());
    return out;
  }
};

TEST_F(PaperMouse, TheEdgesFollowTheMouseAndOneUndoTakesEachDragBack) {
  struct Case {
    bool bottom;
    bool framesBetween;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "bottom " << c.bottom << ", frames " << c.framesBetween);
    VxeLineUi *block = open();
    relayout();
    const LineAttr &attr = c.bottom ? LineAttr::cellH : LineAttr::cellW;
    const qint64 before = block->attrGetInt(attr);
    // The right edge is the vertical handle at the frame's right, the bottom edge the horizontal
    // one under the box (the only ones while the paper is undivided).
    const std::optional<QPointF> edge = handleAt(c.bottom);
    ASSERT_TRUE(edge);
    hover(*edge);
    EXPECT_EQ(shown(), std::vector<ShowDivider>(2, ShowDivider::drag)) << "hovering shows both edges";
    drag(*edge, c.bottom ? QPointF(0, 30) : QPointF(30, 0), c.framesBetween);
    EXPECT_EQ(block->attrGetInt(attr), before + 30);
    EXPECT_FALSE(paper()->dragging());
    hover(*edge + QPointF(-150, -150));  // inside the cell, away from every handle
    EXPECT_EQ(shown(), std::vector<ShowDivider>(2, ShowDivider::no)) << "no hover outlives the drag";
    f.doc->actUndo(std::nullopt);
    EXPECT_EQ(block->attrGetInt(attr), before);
    f.close();
  }
}

TEST_F(PaperMouse, EachHandleTakesThePointerOnBothSidesOfItsLine) {
  // The hit padding reaches 5 px across the line on each side: outside the paper too, over
  // the place right of it and the line below it.
  enum Which { right, bottom, divider };
  struct Case {
    Which which;
    qreal across;  // from the handle's line, towards the right or down
    bool takes;
  };
  for (const Case c :
       {Case{right, -4, true}, Case{right, 4, true}, Case{right, -7, false}, Case{right, 7, false},
        Case{bottom, -4, true}, Case{bottom, 4, true}, Case{bottom, 7, false}, Case{divider, -4, true},
        Case{divider, 4, true}, Case{divider, 8, false}}) {
    SCOPED_TRACE(testing::Message() << "handle " << c.which << ", " << c.across << " px across");
    VxeLineUi *block = open();
    if (c.which == divider) {
      paperDivV(root(block), 0, 150);
      paper()->uiRefresh();
    }
    relayout();
    VxeLine *first = root(block)->children().empty() ? nullptr : root(block)->children().front();
    const qreal paperLeft = paper()->localToHost({}).x();
    ExpandResizer *handle = nullptr;
    for (ExpandResizer *h : handles()) {
      const bool isDivider = !h->horizontal && h->localToHost({}).x() < paperLeft + 200;
      if (c.which == bottom ? h->horizontal : !h->horizontal && isDivider == (c.which == divider)) handle = h;
    }
    ASSERT_TRUE(handle);
    const bool vertical = c.which == bottom;
    const QPointF line = QRectF(handle->localToHost({}), handle->size()).center();
    const QPointF at = line + (vertical ? QPointF(0, c.across) : QPointF(c.across, 0));
    hover(at);
    EXPECT_EQ(handle->showDivider() == ShowDivider::drag, c.takes) << "hovered";
    auto size = [&] {
      return c.which == divider ? first->attrGetInt(LineAttr::paperSize)
                                : block->attrGetInt(vertical ? LineAttr::cellH : LineAttr::cellW);
    };
    const qint64 before = size();
    drag(at, vertical ? QPointF(0, 30) : QPointF(30, 0), true);
    EXPECT_EQ(size(), c.takes ? before + 30 : before);
    f.close();
  }
}

TEST_F(PaperMouse, ADividerFollowsTheMouse) {
  VxeLineUi *block = open();
  paperDivV(root(block), 0, 150);  // the left part 150 wide, fixed
  VxeLine *first = root(block)->children().front();
  paper()->uiRefresh();
  relayout();
  const QPointF origin = paper()->localToHost({});
  // The divider: the vertical handle left of the right edge.
  std::optional<QPointF> divider;
  for (ExpandResizer *h : handles())
    if (!h->horizontal && h->localToHost({}).x() < origin.x() + 200) divider = grip(h);
  ASSERT_TRUE(divider);
  drag(*divider, {40, 0}, true);
  EXPECT_EQ(first->attrGetInt(LineAttr::paperSize), 190);
  f.doc->actUndo(std::nullopt);
  EXPECT_EQ(first->attrGetInt(LineAttr::paperSize), 150);
}

TEST_F(PaperMouse, ARightClickOnTheBottomEdgeDividesTheCellAboveIt) {
  VxeLineUi *block = open();
  relayout();
  const std::optional<QPointF> edge = handleAt(true);
  ASSERT_TRUE(edge);
  rightClick(*edge);
  VxeLine *r = root(block);
  EXPECT_EQ(r->attrGetStr(LineAttr::paperTy), "h");
  ASSERT_EQ(r->children().size(), 2u);
  EXPECT_EQ(r->children().front()->attrGetStr(LineAttr::paperTy), "c");
  EXPECT_EQ(r->children().back()->attrGetStr(LineAttr::paperTy), "c");
}

}  // namespace
