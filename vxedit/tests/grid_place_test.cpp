// Grid blocks in their row: the sideways scroll view of a block wider than the editor, the tap
// areas beside a block, the question before a broken grid is unwrapped, and floating objects
// over both generations of grids.
#include <gtest/gtest.h>

#include <QPushButton>

#include "coui/cu_dialog.h"
#include "vxdoc/core/doc.h"
#include "vxedit/blocks/block_place.h"
#include "vxedit/blocks/block_scroll.h"
#include "vxedit/blocks/grid/grid2_table.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/overlay/stack_item.h"
#include "vxedit/tests/grid_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/views/error_text.h"

namespace {

/// Both generations of grids, opened by the same case.
struct GridPlace : Grid1View {
  /// A grid of two columns `width` wide each on a block line with `attrs`; version 1 (made by
  /// the editor's command) or a version-2 table. The block line.
  VxeLineUi *openGrid(bool v1, int width, const Json &attrs = Json::object()) {
    if (!v1) {
      Json a = attrs;
      a["cellW"] = 2 * width;
      open(table2(2, {width, width}, a));
      return line(10);
    }
    VxeLineUi *block = openGrid1(false);
    const qint64 undo = f.doc->genUndoUid();
    for (int c = 0; c < 2; ++c) header(block, c)->opAttrSet(LineAttr::cellW, Json(width), undo);
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
      Json all = block->attr();
      all[it.key()] = it.value();
      block->opAttrSetFull(all, {}, undo);
    }
    refresh();
    return block;
  }
  RenderBox *grid(bool v1) { return v1 ? static_cast<RenderBox *>(grid1()) : grid2(); }
  void refresh() {
    pump();
    if (grid1()) grid1()->uiRefresh();
    if (grid2()) grid2()->uiRefresh();
    pump();
  }
  VxeSelectionOverlay *overlay() {
    return dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  }
  std::vector<BlockTapArea *> areas(bool v1) { return findAll<BlockTapArea>(grid(v1)); }
  QRectF rect(const RenderBox *b) { return {b->localToHost({}), b->size()}; }
  void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    ++pointer;
    PointerEvent e{.kind = PointerKind::down, .pointer = pointer, .position = at, .buttons = button};
    e.timeStampUs = gStamp += 1000;
    f.view->host()->dispatchPointer(e);
    e.kind = PointerKind::up;
    e.buttons = Qt::NoButton;
    e.timeStampUs = gStamp += 1000;
    f.view->host()->dispatchPointer(e);
    CoClock::advance(400);
    QApplication::processEvents();
    pump();
  }
  int caret() { return f.controller->selection().extent; }
};

// ---- the sideways scroll view

TEST_F(GridPlace, AGridWiderThanTheEditorScrollsSidewaysByItsThumbAlone) {
  for (const bool v1 : {false, true}) {
    SCOPED_TRACE(v1 ? "version 1" : "version 2");
    openGrid(v1, 600);
    auto scroll = [&] { return findBox<BlockHScroll>(grid(v1)); };
    ASSERT_TRUE(scroll());
    EXPECT_TRUE(v1 ? grid1()->hScrollOn() : grid2()->hScrollOn());
    for (BlockTapArea *a : areas(v1)) EXPECT_EQ(a->size().width(), 0);  // no room is left beside it
    const QRectF thumb = scroll()->thumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_EQ(thumb.height(), BlockHScroll::kThumb);
    EXPECT_LT(thumb.width(), scroll()->size().width());
    // A drag over the grid's cells selects; it does not move the grid.
    drag(rect(scroll()).center() - QPointF(0, 15), {-200, 0});
    EXPECT_EQ(scroll()->scroll(), 0);
    // Dragging the thumb moves it, and the line button goes while it does.
    f.controller->hoverSet(line(2));
    overlay()->lineBtnRefresh();
    ASSERT_TRUE(overlay()->lineButton());
    drag(scroll()->localToHost(thumb.center()), {100, 0});
    EXPECT_GT(scroll()->scroll(), 100);  // the content moves faster than the thumb
    EXPECT_FALSE(overlay()->lineButton());
    // The place stays through the grid's rebuilds.
    const qreal moved = scroll()->scroll();
    v1 ? grid1()->uiRefresh() : grid2()->uiRefresh();
    pump();
    EXPECT_EQ(scroll()->scroll(), moved);
    f.close();
  }
}

TEST_F(GridPlace, AGridThatFitsStandsUnclippedWithTheRoomBesideIt) {
  for (const bool v1 : {false, true}) {
    SCOPED_TRACE(v1 ? "version 1" : "version 2");
    openGrid(v1, 100);
    auto *scroll = findBox<BlockHScroll>(grid(v1));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->maxScroll(), 0);
    EXPECT_TRUE(scroll->thumbRect().isEmpty());
    EXPECT_FALSE(v1 ? grid1()->hScrollOn() : grid2()->hScrollOn());
    ASSERT_EQ(areas(v1).size(), 1u);  // the room right of a grid aligned left
    EXPECT_GT(areas(v1)[0]->size().width(), 500);
    // The editor narrowed below the grid's width: the next layout scrolls, without a rebuild.
    f.view->resize(150, 800);
    QApplication::processEvents();
    pump();
    EXPECT_EQ(findBox<BlockHScroll>(grid(v1)), scroll);
    EXPECT_TRUE(v1 ? grid1()->hScrollOn() : grid2()->hScrollOn());
    EXPECT_FALSE(findBox<BlockHScroll>(grid(v1))->thumbRect().isEmpty());
    f.close();
  }
}

TEST_F(GridPlace, AScrollingTableNeverPinsItsHeader) {
  Json root{{"u", 1},
            {"c", Json::array({""})},
            {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"before"})}},
                               table2(60, {600, 600},
                                      {{"cellW", 1200}, {"gridHeader", 1}, {"tblFixedHeader", true}})})}};
  for (int i = 0; i < 10; ++i) root["l"].push_back(Json{{"u", 20 + i}, {"c", Json::array({"after"})}});
  f.load(root);
  f.open(vxeDocumentColumn(), {900, 120});
  pump();
  ASSERT_TRUE(grid2()->hScrollOn());
  f.controller->scrollController.jumpTo(boxOf(1010).top() + 200);
  pump();
  EXPECT_TRUE(overlay()->stackItems().empty());
  EXPECT_FALSE(findBox<VxeGridTable>(grid2())->pinnedHeader()->checkFixedHeaderShow());
}

// ---- taps beside a grid

TEST_F(GridPlace, APressBesideAGridPutsTheCaretWhereItsSideSays) {
  struct Case {
    const char *name;
    Json attrs;
    size_t areas;  // tap areas beside the grid
    bool left;     // the press goes to the first area (left of the grid)
    bool secondary;
    bool toBlock;  // the caret goes to the block line; else to the text left of the area
    bool toolbar;
  };
  const Case cases[] = {
      {"right of a left grid", {{"blkHa", "l"}}, 1, false, false, false, false},
      {"left of a right grid", {{"blkHa", "r"}}, 1, true, false, true, false},
      {"secondary left of a right grid", {{"blkHa", "r"}}, 1, true, true, true, true},
      {"left of a centred grid", {{"blkHa", "c"}}, 2, true, false, true, false},
      {"the left margin", {{"blkHa", "l"}, {"gMarginL", 30}}, 3, true, false, true, false},
      {"secondary on the left margin", {{"blkHa", "l"}, {"gMarginL", 30}}, 3, true, true, false, false},
      {"the right margin", {{"blkHa", "r"}, {"gMarginR", 30}}, 3, false, false, false, false},
      {"an alignment of another kind", {{"blkHa", "x"}}, 0, false, false, false, false},
  };
  for (const bool v1 : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(v1 ? "version 1: " : "version 2: ") + c.name);
      VxeLineUi *block = openGrid(v1, 100, c.attrs);
      std::vector<BlockTapArea *> beside = areas(v1);
      ASSERT_EQ(beside.size(), c.areas);
      if (beside.empty()) {
        f.close();
        continue;
      }
      std::sort(beside.begin(), beside.end(),
                [&](BlockTapArea *a, BlockTapArea *b) { return rect(a).left() < rect(b).left(); });
      // The margin of a grid aligned left is its first area; a right one's its last.
      BlockTapArea *area = c.left ? beside.front() : beside.back();
      const QRectF r = rect(area);
      ASSERT_GT(r.width(), 0);
      ASSERT_GT(r.height(), 0);
      // At the height of the second cell of a row without sort buttons, whose text ends at the
      // grid's right.
      VxeLine *text = v1 ? block->children()[1]->children()[1]->children().front() : line(5001);
      const RenderBox *lineBox = static_cast<VxeLineUi *>(text)->lineKey.current()->renderBox();
      const qreal y = lineBox->localToHost({0, lineBox->size().height() / 2}).y();
      f.controller->updateSelection(TextSelection::collapsed(0));
      overlay()->editToolHide();
      press({r.center().x(), y}, c.secondary ? Qt::RightButton : Qt::LeftButton);
      const int expected = c.secondary && !c.toBlock ? 0
                           : c.toBlock               ? block->docOffset()
                                                     : text->docOffset() + text->length();
      EXPECT_EQ(caret(), expected) << rect(grid(v1)).left() << "," << rect(grid(v1)).top() << " "
                                   << rect(grid(v1)).width() << "x" << rect(grid(v1)).height() << " area "
                                   << r.left() << "," << r.top() << " " << r.width() << "x" << r.height()
                                   << " y " << y;
      EXPECT_EQ(overlay()->editToolShown(), c.toolbar);
      f.close();
    }
  }
}

TEST_F(GridPlace, APressRightOfAGridWithAnEmptyDescriptionGoesIntoIt) {
  Json block = table2(2, {100, 100}, {{"cellW", 200}});
  block["desc"] = Json{{"u", 12}, {"c", Json::array({""})}};
  open(block);
  ASSERT_TRUE(line(10)->desc());
  std::vector<BlockTapArea *> beside = areas(false);
  ASSERT_EQ(beside.size(), 1u);
  f.controller->updateSelection(TextSelection::collapsed(0));
  press(rect(beside.front()).center());
  EXPECT_EQ(caret(), line(10)->desc()->docOffset());
}

// ---- unwrapping a broken grid

TEST_F(GridPlace, UnwrappingABrokenGridAsksThenClearsItsKindAsOneUndoStep) {
  for (const bool v1 : {false, true}) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(v1 ? "version 1, " : "version 2, ") + (yes ? "yes" : "no"));
      // A table without rows, or a grid whose only row has no cells, cannot build.
      Json a = v1 ? Json::object() : Json{{"blk", "grid2"}, {"gridTy", "t"}};
      open(Json{{"u", 10},
                {"a", a},
                {"c", Json::array({"title"})},
                {"l", Json::array({Json{{"u", 11}, {"c", Json::array({"kept text"})}}})}});
      const char *kind = v1 ? "grid" : "grid2";
      if (v1) {
        // Editor commands still make version-1 grids in an open note; a load would turn it into 2.
        line(10)->attrSetStr(LineAttr::blk, QString::fromLatin1(kind));
        line(10)->groupRefresh();
        pump();
      }
      ASSERT_TRUE(grid(v1));
      auto *message = findBox<ErrorTextWidget>(grid(v1));
      ASSERT_TRUE(message);
      EXPECT_TRUE(message->shownText().contains("BROKEN GRID"));
      press(rect(message).center());
      CuDialog *dialog = cuTopDialog(f.view->window());
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->windowTitle(), "Unwrap the grid");
      QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? "btnYes" : "btnNo"), Qt::LeftButton);
      QApplication::processEvents();
      pump();
      EXPECT_FALSE(cuTopDialog(f.view->window()));
      EXPECT_EQ(line(10)->attrGetStr(LineAttr::blk), yes ? "" : kind);
      EXPECT_EQ(grid(v1) == nullptr, yes);
      if (yes) {
        ASSERT_TRUE(line(11)->lineKey.current());  // its lines show as plain children
        f.doc->actUndoCont(std::nullopt);
        pump();
        EXPECT_EQ(line(10)->attrGetStr(LineAttr::blk), kind);
      }
      f.close();
    }
  }
}

// ---- floating objects

TEST_F(GridPlace, FloatingObjectsStandOverBothGridsAtTheirPlace) {
  for (const bool v1 : {false, true}) {
    SCOPED_TRACE(v1 ? "version 1" : "version 2");
    VxeLineUi *block = openGrid(v1, 100);
    block->widgetGen(0, f.doc->genUndoUid(),
                     Json{{"widgetType", "rect"},
                          {"ptX", 20},
                          {"ptY", 15},
                          {"cellW", 40},
                          {"cellH", 30},
                          {"blockFillCr", "#ff00ff00"},
                          {"widgetPlace", "fg"}});
    refresh();
    std::vector<VxeWidget *> objects = findAll<VxeWidget>(grid(v1));
    ASSERT_EQ(objects.size(), 1u);
    auto *floating = dynamic_cast<VxeFloatingBlock *>(grid(v1));
    ASSERT_TRUE(floating && floating->floatingBlockBox());
    EXPECT_EQ(objects[0]->getBlockBox(), floating->floatingBlockBox());
    const QPointF origin = floating->floatingBlockBox()->localToHost({});
    EXPECT_EQ(objects[0]->localToHost({}), origin + QPointF(20, 15));
    EXPECT_EQ(objects[0]->size(), QSizeF(40, 30));
    const QImage img = f.view->host()->renderToImage();
    viewShot(img, v1 ? "grid1-floating" : "grid2-floating");
    EXPECT_EQ(pixel(img, origin + QPointF(40, 30)).rgb(), QColor(Qt::green).rgb());  // over the cells
    EXPECT_NE(pixel(img, origin + QPointF(70, 30)).rgb(), QColor(Qt::green).rgb());
    f.close();
  }
}

}  // namespace
