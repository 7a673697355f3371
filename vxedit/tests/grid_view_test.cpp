// Grid and table blocks in the document view: the merged-run split geometry, table columns and
// merged cells laid out, crossed merges, sorting by header, every drag (columns fixed and flex,
// rows, dividers, the block's size handles) with its records and one undo, division by click,
// the version-1 grid's drags, and rendered images checked by a few pixels.
#include <gtest/gtest.h>

#include "testing/test_log.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/replay_check.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid1_view.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/blocks/grid/grid2_table.h"
#include "vxedit/blocks/grid/grid_cell.h"
#include "vxedit/blocks/grid/grid_layout.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/overlay/stack_item.h"
#include "vxedit/tests/grid_fixture.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/error_text.h"

namespace {

// ---- split geometry of merged runs

TEST(GridMergeSplit, PointsAndFiltersFollowTheMergedCellsEdges) {
  // 3 x 3: (row 0, col 2) merged down over 2 rows, (row 1, col 0) merged down over 2 rows.
  const std::vector<GridMergeCell> m = {{nullptr, 0, 2, 1, 2}, {nullptr, 1, 0, 1, 2}};
  EXPECT_EQ(gridSplitCols(m, 0, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(gridSplitRows(gridMergeFilter(m, 0, 1, 0, 3), 0, 3), (std::vector<int>{1, 3}));
  EXPECT_EQ(gridSplitRows(gridMergeFilter(m, 2, 3, 0, 3), 0, 3), (std::vector<int>{2, 3}));
  EXPECT_TRUE(gridMergeFilter(m, 1, 2, 0, 3).empty());
  struct Case {
    std::vector<GridMergeCell> cells;
    int x0, x1;
    std::vector<int> fixedEdges, cols;
  };
  const std::vector<Case> cases = {
      {{{nullptr, 0, 1, 2, 2}}, 0, 4, {}, {1, 3, 4}},   // a 2 x 2 cell in the middle
      {{{nullptr, 0, 0, 9, 2}}, 0, 3, {}, {3}},         // a span past the table ends at its edge
      {{{nullptr, 0, 0, 1, 2}}, 0, 4, {2}, {1, 2, 4}},  // where fixed and flex columns meet
      {{{nullptr, 0, 0, 3, 2}}, 1, 3, {}, {3}},         // a cell reaching in from the left
  };
  for (const Case &c : cases) EXPECT_EQ(gridSplitCols(c.cells, c.x0, c.x1, c.fixedEdges), c.cols);
  // Only cells merged downwards decide rows with onlyV; cells without any merge never pass.
  const std::vector<GridMergeCell> mixed = {
      {nullptr, 0, 0, 2, 1}, {nullptr, 0, 2, 1, 1}, {nullptr, 1, 1, 1, 3}};
  EXPECT_EQ(gridMergeFilter(mixed, 0, 3, 0, 4).size(), 2u);
  EXPECT_EQ(gridMergeFilter(mixed, 0, 3, 0, 4, true).size(), 1u);
}

// ---- version-2 tables

TEST_F(GridView, TableColumnsTakeTheHeaderWidthsAndAMergedCellSpansThem) {
  open(table2(3, {100, 80, 60}, {{"gridHeader", 1}, {"gridEvenRow", true}, {"cellW", 240}}, [](int r, int c) {
    return r == 1 && c == 0 ? Json{{"mergeH", 2}} : Json::object();
  }));
  ASSERT_NE(grid2(), nullptr);
  EXPECT_EQ(boxOf(1000).width(), 100);
  EXPECT_EQ(boxOf(1001).width(), 80);
  EXPECT_EQ(boxOf(1002).width(), 60);
  EXPECT_EQ(boxOf(1010).width(), 180);  // merged over columns 0 and 1
  EXPECT_TRUE(boxOf(1011).isEmpty());   // covered: not built
  EXPECT_EQ(boxOf(1012).left(), boxOf(1002).left());
  EXPECT_GT(boxOf(1010).top(), boxOf(1000).bottom() - 1);
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "grid2-table");
  // The header row in the header colour, row 2 tinted grey, row 1 white.
  const QColor header = pixel(img, boxOf(1001).topLeft() + QPointF(45, 2));
  EXPECT_EQ(header.rgb() & 0xFFFFFF, gridHeaderCr & 0xFFFFFF);
  const QColor stripe = pixel(img, boxOf(1021).topLeft() + QPointF(60, 2));
  EXPECT_GT(stripe.alpha(), 0);
  EXPECT_EQ(stripe.red(), stripe.blue());
  EXPECT_TRUE(blank(img, boxOf(1012).topLeft() + QPointF(50, 2)));
}

TEST_F(GridView, AMergedRunLaysItsCellsOutOverTheRowsTheyCover) {
  // Three columns and three rows: (0, 2) merged down 2 rows, (1, 0) merged down 2 rows.
  open(table2(3, {100, 100, 100}, {{"cellW", 300}}, [](int r, int c) {
    return (r == 0 && c == 2) || (r == 1 && c == 0) ? Json{{"mergeV", 2}} : Json::object();
  }));
  VxeGridTable *table = findBox<VxeGridTable>(grid2());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->complexRows(), (std::vector<int>{0, 3}));
  const QRectF a = boxOf(1002), b = boxOf(1010);
  // Column 0: row 0's fragment above the merged cell of rows 1 and 2.
  EXPECT_NEAR(b.top(), boxOf(1000).bottom(), 1);
  EXPECT_NEAR(b.left(), boxOf(1000).left(), 1);
  // Column 2: the merged cell of rows 0 and 1 above row 2's fragment.
  EXPECT_NEAR(boxOf(1022).top(), a.bottom(), 1);
  // Column 1 shows the fragments of all three rows, the run as tall as column 0.
  EXPECT_NEAR(boxOf(1021).bottom(), b.bottom(), 1);
  EXPECT_NEAR(a.height(), boxOf(1001).height() + boxOf(1011).height(), 2);
  EXPECT_TRUE(boxOf(1020).isEmpty() && boxOf(1012).isEmpty());  // covered
  // After the frame the rows know their heights.
  EXPECT_GT(line(100)->rowMinH, 0);
  EXPECT_GT(line(120)->rowMinH, 0);
}

TEST_F(GridView, CrossedMergesDrawTheRunUnmergedBuildingEachCellOnceAndWarnOnce) {
  // A 2 x 2 merge over rows 0-1, a merge over rows 2-3 of column 0 only below it, and one over
  // rows 1-2 of column 2 that ties them into one run: the column split after column 0 crosses
  // the upper cell.
  CaptureCl log;
  open(table2(4, {100, 100, 100}, {{"cellW", 300}}, [](int r, int c) {
    if (r == 0 && c == 0) return Json{{"mergeH", 2}, {"mergeV", 2}};
    if (r == 2 && c == 0) return Json{{"mergeV", 2}};
    if (r == 1 && c == 2) return Json{{"mergeV", 2}};
    return Json::object();
  }));
  grid2()->uiRefresh();
  pump();
  std::map<const VxeLine *, int> built;
  for (VxeGridCell *c : findAll<VxeGridCell>(grid2())) ++built[c->line()];
  EXPECT_EQ(built.size(), 12u);  // every cell, the covered ones too
  for (const auto &[cell, n] : built) EXPECT_EQ(n, 1);
  const auto warned = std::count_if(log.lines.begin(), log.lines.end(),
                                    [](const QString &l) { return l.contains("crossed merged cells"); });
  EXPECT_EQ(warned, 1);  // once for the table, not per build
}

// Unmerging the caret's cell rebuilds the table's own view in place (the same view, its cells
// built again).
TEST_F(GridView, UnmergingTheCaretsCellRebuildsTheBlockViewInPlace) {
  open(table2(2, {100, 100}, {{"cellW", 200}}, [](int r, int c) {
    return r == 0 && c == 0 ? Json{{"mergeH", 2}} : Json::object();
  }));
  VxeGrid2 *view = grid2();
  ASSERT_TRUE(view);
  const qreal merged = boxOf(1000).width();
  f.controller->updateSelection(TextSelection::collapsed(line(5000)->docOffset()));
  pump();
  EXPECT_TRUE(f.controller->handleAction(VxeAction::grid2Merge, f.view.get()));
  pump();
  EXPECT_EQ(line(1000)->attrGetInt(LineAttr::mergeH), 0);
  EXPECT_EQ(grid2(), view);
  EXPECT_LT(boxOf(1000).width(), merged * 0.75);

  f.controller->notiBlockStateRefreshSafe(nullptr);  // no view: nothing to rebuild
}

TEST_F(GridView, TheHeaderSortsTheDisplayDescendingAscendingThenNot) {
  Json block = table2(4, {100, 100}, {{"cellW", 200}, {"gridHeader", 1}});
  const char *texts[] = {"b", "c", "a"};
  for (int r = 1; r <= 3; ++r) block["l"][size_t(r)]["l"][0]["l"][0]["c"] = Json::array({texts[r - 1]});
  open(block);
  auto order = [&] {
    std::vector<std::pair<qreal, qint64>> ys;
    for (qint64 uid : {1010, 1020, 1030}) ys.emplace_back(boxOf(uid).top(), uid);
    std::sort(ys.begin(), ys.end());
    std::vector<qint64> out;
    for (auto &[y, uid] : ys) out.push_back(uid);
    return out;
  };
  EXPECT_EQ(order(), (std::vector<qint64>{1010, 1020, 1030}));
  auto tap = [&] {
    findBox<VxeGridTable>(grid2())->sortTap(0);
    pump();
  };
  tap();
  EXPECT_EQ(order(), (std::vector<qint64>{1020, 1010, 1030}));  // c, b, a
  tap();
  EXPECT_EQ(order(), (std::vector<qint64>{1030, 1010, 1020}));  // a, b, c
  tap();
  EXPECT_EQ(order(), (std::vector<qint64>{1010, 1020, 1030}));
  EXPECT_EQ(line(10)->children()[1], line(110));  // the stored order never changed
}

// The header row pins along the editor's top once the title has scrolled above it, unpins when
// only the last rows remain and when the title comes back, never without "tblFixedHeader", and
// leaves the overlay with its table.
TEST_F(GridView, TheHeaderPinsWhileTheTableScrollsPastTheTop) {
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed);
    // A low editor and lines enough after the table that its last row can scroll to the top.
    Json root{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"before"})}},
                                 table2(60, {100, 100},
                                        {{"cellW", 200}, {"gridHeader", 1}, {"tblFixedHeader", fixed}})})}};
    for (int i = 0; i < 10; ++i) root["l"].push_back(Json{{"u", 20 + i}, {"c", Json::array({"after"})}});
    f.load(root);
    f.open(vxeDocumentColumn(), {900, 120});
    pump();
    auto *overlay = dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
    ASSERT_TRUE(overlay);
    auto scrollTo = [&](qreal y) {
      f.controller->scrollController.jumpTo(y);
      pump();
    };
    const qreal titleTop = boxOf(10).top() - boxOf(1000).height();  // the title stands above the rows
    EXPECT_TRUE(overlay->stackItems().empty());
    const qreal bodyTop = boxOf(1010).top();
    const VxeLineViewState *bodyCell = line(1010)->blockKey->current();
    scrollTo(bodyTop + 200);
    if (!fixed) {
      EXPECT_TRUE(overlay->stackItems().empty());
      continue;
    }
    ASSERT_EQ(overlay->stackItems().size(), 1u);
    EXPECT_TRUE(overlay->stackItems()[0]->id().startsWith("grid/header/"));
    // The header's cell now stands at the editor's top; the table keeps its place empty.
    EXPECT_NEAR(boxOf(1000).top(), overlay->localToHost({}).y(), 1);
    EXPECT_EQ(findBox<VxeGridTable>(grid2())->pinnedHeader()->pinned(), true);
    // Only the header's place was built again: the body's cells are the ones shown before.
    EXPECT_EQ(line(1010)->blockKey->current(), bodyCell);
    // A rebuilt block pins again once it is laid out, under a new id of its own.
    const QString id = overlay->stackItems()[0]->id();
    grid2()->uiRefresh();
    pump();
    QApplication::processEvents();
    pump();
    ASSERT_EQ(overlay->stackItems().size(), 1u);
    EXPECT_NE(overlay->stackItems()[0]->id(), id);
    // Into the last row: fewer rows than the last one are left below the top.
    scrollTo(f.controller->scrollController.offset() + boxOf(1590).top() + 10 - overlay->localToHost({}).y());
    EXPECT_TRUE(overlay->stackItems().empty());
    scrollTo(bodyTop + 200);
    EXPECT_EQ(overlay->stackItems().size(), 1u);
    scrollTo(std::max<qreal>(0, titleTop - 10));
    EXPECT_TRUE(overlay->stackItems().empty());
    scrollTo(bodyTop + 200);
    ASSERT_EQ(overlay->stackItems().size(), 1u);
    f.closeView();  // the table goes while pinned: nothing is left to read it
  }
}

// A header row inside a merged run is never pinned (nothing asks for a rebuild meanwhile).
TEST_F(GridView, AHeaderRowInAMergedRunStaysInItsTable) {
  Json root{
      {"u", 1},
      {"c", Json::array({""})},
      {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"before"})}},
                         table2(60, {100, 100}, {{"cellW", 200}, {"gridHeader", 1}, {"tblFixedHeader", true}},
                                [](int r, int c) {
                                  return r == 0 && c == 0 ? Json{{"mergeV", 2}} : Json();
                                })})}};
  f.load(root);
  f.open(vxeDocumentColumn(), {900, 120});
  pump();
  auto *overlay = dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  ASSERT_TRUE(overlay);
  f.controller->scrollController.jumpTo(boxOf(1020).top() + 200);
  pump();
  EXPECT_TRUE(overlay->stackItems().empty());
  EXPECT_FALSE(findBox<VxeGridTable>(grid2())->pinnedHeader()->pinned());
}

// While a separator is dragged the line button is gone and the hover line stays; the release
// gives both back.
TEST_F(GridView, ASeparatorDragHidesTheLineButtonUntilItEnds) {
  open(table2(2, {100, 80, 60}, {{"cellW", 240}}));
  auto *overlay = dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  ASSERT_TRUE(overlay);
  f.controller->hoverSet(line(2));
  overlay->lineBtnRefresh();
  ASSERT_TRUE(overlay->lineButton());
  const QRectF h1 = boxOf(1001);
  ++pointer;
  send(PointerKind::down, {h1.right(), h1.center().y()});
  send(PointerKind::move, {h1.right() + 10, h1.center().y()});
  send(PointerKind::move, {h1.right() + 20, h1.center().y()});
  ASSERT_TRUE(grid2()->dragging());
  EXPECT_TRUE(overlay->controlDrag);
  EXPECT_FALSE(overlay->lineButton());
  send(PointerKind::up, {h1.right() + 20, h1.center().y()});
  EXPECT_FALSE(overlay->controlDrag);
  EXPECT_TRUE(overlay->lineButton());  // made again for the hover line
}

TEST_F(GridView, AColumnDragOfAFixedTableWidensColumnAndTableAsOneUndoStep) {
  open(table2(2, {100, 80, 60}, {{"cellW", 240}}));
  f.doc->rootSubDoc()->changeClear();
  const QRectF h1 = boxOf(1001);
  ExpandResizer *sep = separatorAt(false, {h1.right(), h1.center().y()});
  ASSERT_NE(sep, nullptr);
  drag({h1.right(), h1.center().y()}, {40, 0});
  EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), 120);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 280);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  EXPECT_FALSE(grid2()->dragging());
  EXPECT_EQ(boxOf(1001).width(), 120);  // the drag went on through the rebuilds
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), 80);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 240);
  f.doc->actRedoCont(std::nullopt);
  EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), 120);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 280);
}

TEST_F(GridView, AFlexColumnDragTakesFromTheOtherFlexColumnsUnlessNoneHasRoom) {
  open(table2(2, {100, -1, -1}, {{"cellW", 400}}));
  const QRectF h1 = boxOf(1001);
  EXPECT_NEAR(h1.width(), 150, 1);
  drag({h1.right(), h1.center().y()}, {40, 0});
  // The weights are the columns' pixels (the frame's inset leaves each 149); the neighbour
  // gives what the dragged one takes.
  EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), -189);
  EXPECT_NEAR(double(line(1002)->attrGetInt(LineAttr::cellW)), -109, 3);
  EXPECT_EQ(line(1000)->attrGetInt(LineAttr::cellW), 100);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 400);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(1001)->attrGetInt(LineAttr::cellW), -1);
  EXPECT_EQ(line(1002)->attrGetInt(LineAttr::cellW), -1);

  // A table without a width of its own: no room to share, the other column keeps its weight.
  line(10)->opAttrSet(LineAttr::cellW, Json(0), f.doc->genUndoUid());
  grid2()->uiRefresh();
  pump();
  const QRectF again = boxOf(1001);
  drag({again.right(), again.center().y()}, {30, 0});
  EXPECT_LE(line(1001)->attrGetInt(LineAttr::cellW), -20);
  const qint64 other = line(1002)->attrGetInt(LineAttr::cellW);
  EXPECT_LT(other, 0);  // still a weight, not a division by nothing
  EXPECT_GT(other, -1000);
}

TEST_F(GridView, ARowDragUnderAMergedCellStopsAtTwentyPerRow) {
  open(table2(3, {100, 100}, {{"cellW", 200}}, [](int r, int c) {
    return r == 0 && c == 0 ? Json{{"mergeV", 2}} : Json::object();
  }));
  pump();
  const QRectF merged = boxOf(1000);
  drag({merged.center().x(), merged.bottom() - 3}, {0, -500});
  EXPECT_EQ(line(100)->attrGetInt(LineAttr::cellH), 40);  // the merged cell's first row
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(100)->attrGetInt(LineAttr::cellH), 0);
  // A plain row grows by the drag.
  const QRectF cell = boxOf(1020);
  drag({cell.center().x(), cell.bottom() - 3}, {0, 30});  // the last row has no separator: nothing
  EXPECT_EQ(line(120)->attrGetInt(LineAttr::cellH), 0);
}

TEST_F(GridView, ColumnsAndRowsAddedFromTheSeparatorsUndoInOneStep) {
  open(table2(2, {100, -1}, {{"cellW", 300}}));
  VxeGridTable *table = findBox<VxeGridTable>(grid2());
  ASSERT_NE(table, nullptr);
  table->colAdd(line(1000));
  pump();
  ASSERT_EQ(line(100)->children().size(), 3u);
  EXPECT_EQ(line(110)->children().size(), 3u);
  EXPECT_EQ(line(100)->children()[1]->attrGetInt(LineAttr::cellW), 100);  // the column's width
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(100)->children().size(), 2u);
  EXPECT_EQ(line(110)->children().size(), 2u);
  pump();
  findBox<VxeGridTable>(grid2())->rowAdd(line(100));
  pump();
  ASSERT_EQ(line(10)->children().size(), 3u);
  EXPECT_EQ(line(10)->children()[1]->children().size(), 2u);
  EXPECT_NE(findBox<VxeGrid2>(f.view->host()->root()), nullptr);  // shown again after the rebuild
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(10)->children().size(), 2u);
}

TEST_F(GridView, CellsOfTheCellSelectionAreHighlighted) {
  open(table2(2, {100, 100}, {{"cellW", 200}}));
  f.controller->selCells = SelCells{line(10), line(1000), line(1010)};
  grid2()->uiRefresh();
  pump();
  const QImage img = f.view->host()->renderToImage();
  const QColor in = pixel(img, boxOf(1010).topLeft() + QPointF(60, 2));
  EXPECT_GT(in.blue(), in.red());
  EXPECT_TRUE(blank(img, boxOf(1011).topLeft() + QPointF(60, 2)));
  f.controller->selCells.reset();
}

// ---- version-2 divisions and the block

TEST_F(GridView, ADividerDragBetweenFlexPartsWritesTheirPixelSizes) {
  open(divided(true));
  const QRectF left = boxOf(20);
  EXPECT_NEAR(left.width(), 200, 1);
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "grid2-divided");
  // The division shows its divider line between the parts.
  EXPECT_FALSE(blank(img, {left.right(), left.center().y()}));
  EXPECT_TRUE(blank(img, left.center() + QPointF(60, 0)));
  drag({left.right(), left.center().y()}, {60, 0});
  EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), -260);
  EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), -140);
  EXPECT_NEAR(boxOf(20).width(), 260, 2);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), -100);
  EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), -100);
  grid2()->uiRefresh();
  pump();
  const QRectF l2 = boxOf(20);
  drag({l2.right(), l2.center().y()}, {-500, 0});
  EXPECT_EQ(line(20)->attrGetInt(LineAttr::cellW), -20);
  EXPECT_EQ(line(30)->attrGetInt(LineAttr::cellW), -380);
}

TEST_F(GridView, TheRightHandleResizesTheBlockAndItsQuickClickDividesIt) {
  Json block{{"u", 10},
             {"a", {{"blk", "grid2"}, {"gridTy", "c"}, {"cellW", 300}, {"cellH", 100}}},
             {"c", Json::array({""})},
             {"l", Json::array({Json{{"u", 11}, {"c", Json::array({"inside"})}}})}};
  open(block);
  const RenderBox *root = grid2()->rootBox();
  ASSERT_NE(root, nullptr);
  const QPointF edge = root->localToHost({root->size().width() - 2, 30});
  drag(edge, {50, 0});
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 350);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellH), 100);  // not from the corner: width only
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(10)->attrGetInt(LineAttr::cellW), 300);
  grid2()->uiRefresh();
  pump();
  grid2()->clickDivide(line(10), false, edge);
  VxeLine *b = line(10);
  EXPECT_EQ(b->attrGetStr(LineAttr::gridTy), "v");
  ASSERT_EQ(b->children().size(), 2u);
  EXPECT_EQ(b->children()[0]->attrGetInt(LineAttr::cellW), -150);
  EXPECT_EQ(b->children()[1]->attrGetInt(LineAttr::cellW), -150);
  EXPECT_EQ(b->children()[0]->children().front(), line(11));
  pump();
  EXPECT_NE(findBox<VxeGrid2>(f.view->host()->root()), nullptr);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(line(10)->attrGetStr(LineAttr::gridTy), "c");
  EXPECT_EQ(line(11)->parent(), line(10));
}

TEST_F(GridView, AScreenHighBlockIsAsTallAsTheEditor) {
  Json block = divided(true);
  block["a"]["screenH"] = true;
  open(block);
  const RenderBox *root = grid2()->rootBox();
  ASSERT_NE(root, nullptr);
  EXPECT_NEAR(root->size().height(), f.view->viewport()->height(), 12);  // less the handle and the frame
}

TEST_F(GridView, AnUnknownNodeShowsItsKindInRedAndTheRestBuilds) {
  Json block = divided(true);
  block["l"][1]["a"]["gridTy"] = "x";
  open(block);
  const auto errors = findAll<ErrorTextWidget>(grid2());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors.front()->shownText().contains("Unknown node type[x]"));
  EXPECT_FALSE(boxOf(20).isEmpty());
}

// ---- version-1 grids

TEST_F(Grid1View, AColumnDragWritesTheWidthAndOneUndoRestoresIt) {
  VxeLineUi *block = openGrid1(false);
  ASSERT_NE(grid1(), nullptr);
  const qint64 w0 = header(block, 0)->attrGetInt(LineAttr::cellW);
  f.doc->rootSubDoc()->changeClear();
  const QRectF h0 = cellRect(header(block, 0));
  EXPECT_EQ(h0.width(), std::max<qint64>(20, w0));
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "grid1");
  EXPECT_EQ(pixel(img, h0.topLeft() + QPointF(h0.width() / 2, 2)).rgb() & 0xFFFFFF, gridHeaderCr & 0xFFFFFF);
  drag({h0.right(), h0.center().y()}, {30, 0});
  EXPECT_EQ(header(block, 0)->attrGetInt(LineAttr::cellW), w0 + 30);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(header(block, 0)->attrGetInt(LineAttr::cellW), w0);
}

TEST_F(Grid1View, AFillDragMovesTheFlexWeightWithTheNextColumnAndLeavesTheWidth) {
  VxeLineUi *block = openGrid1(true);
  const qint64 w0 = header(block, 0)->attrGetInt(LineAttr::cellW);
  const QRectF h0 = cellRect(header(block, 0));
  drag({h0.right(), h0.center().y()}, {30, 0});
  const qint64 a = header(block, 0)->attrGetInt(LineAttr::cellFlex),
               b = header(block, 1)->attrGetInt(LineAttr::cellFlex);
  EXPECT_EQ(header(block, 0)->attrGetInt(LineAttr::cellW), w0);  // the weight changed, not the width
  EXPECT_NEAR(double(a - b), 60, 2);                             // rescaled to pixels, moved by 30
  f.doc->actUndoCont(std::nullopt);                              // one undo: both weights back
  EXPECT_EQ(header(block, 0)->attrGetInt(LineAttr::cellFlex), 100);
  EXPECT_EQ(header(block, 1)->attrGetInt(LineAttr::cellFlex), 100);
}

TEST_F(Grid1View, CorrectingWidthsWithoutWeightsKeepsTheColumns) {
  VxeLineUi *block = openGrid1(true);
  const qint64 undo = f.doc->genUndoUid();
  for (VxeLine *h : block->children().front()->children()) flexSet(h, 0, undo);
  grid1()->correctWidth();
  for (VxeLine *h : block->children().front()->children()) EXPECT_EQ(h->attrGetInt(LineAttr::cellFlex), 0);
  flexSet(header(block, 0), -5, undo);
  flexSet(header(block, 1), 5, undo);  // weights that sum to no width
  grid1()->correctWidth();
  EXPECT_EQ(header(block, 0)->attrGetInt(LineAttr::cellFlex), -5);
}

TEST_F(Grid1View, AMergedCellCoversTheRowsBelowItAndTheRowsMeasureTheirHeights) {
  VxeLineUi *block = openGrid1(false);
  opRowAddNext(block->children().back()->children().front()->children().front(), 0);
  VxeLine *cell = block->children()[1]->children()[0];
  cell->opAttrSet(LineAttr::mergeV, Json(2), f.doc->genUndoUid());
  pump();
  grid1()->uiRefresh();
  pump();
  EXPECT_EQ(grid1()->complexRows(), (std::vector<int>{1, 3}));
  const QRectF merged = cellRect(cell);
  const QRectF right1 = cellRect(block->children()[1]->children()[1]);
  const QRectF right2 = cellRect(block->children()[2]->children()[1]);
  EXPECT_NEAR(merged.top(), right1.top(), 1);
  EXPECT_NEAR(merged.bottom(), right2.bottom(), 2);
  EXPECT_TRUE(cellRect(block->children()[2]->children()[0]).isEmpty());  // covered
  EXPECT_GT(static_cast<VxeLineUi *>(block->children()[1])->rowMinH, 0);
}

TEST_F(Grid1View, ARowDragMarksTheNoteChangedAndUndoes) {
  VxeLineUi *block = openGrid1(false);
  VxeLine *row0 = block->children().front();
  f.doc->rootSubDoc()->changeClear();
  const QRectF c = cellRect(row0->children().front());
  drag({c.center().x(), c.bottom() - 3}, {0, 25});  // the separator's reach over the row above
  EXPECT_EQ(row0->attrGetInt(LineAttr::cellH), qint64(c.height()) + 25);
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(row0->attrGetInt(LineAttr::cellH), 0);
}

}  // namespace

// A version-1 grid pins its first row the same way; its description below the rows is not part
// of the rows the viewport may pass.
TEST_F(Grid1View, TheHeaderRowPinsAndTheGridGoesWithItsItem) {
  VxeLineUi *block = openGrid1(false);
  const qint64 undo = f.doc->genUndoUid();
  for (int i = 0; i < 40; ++i) opRowAddNext(block->children().back()->first()->first(), std::nullopt, undo);
  block->opAttrSet(LineAttr::tblFixedHeader, Json(true), undo);
  f.view->resize(900, 120);
  QApplication::processEvents();
  grid1()->uiRefresh();
  pump();
  auto *overlay = dynamic_cast<VxeSelectionOverlay *>(f.scope->selectionKey.current());
  ASSERT_TRUE(overlay && grid1());
  EXPECT_TRUE(overlay->stackItems().empty());
  const qreal secondRow = cellRect(block->children()[1]->first()).top();
  f.controller->scrollController.jumpTo(secondRow + 100);
  pump();
  ASSERT_EQ(overlay->stackItems().size(), 1u);
  EXPECT_NEAR(cellRect(header(block, 0)).top(), overlay->localToHost({}).y(), 1);
  EXPECT_TRUE(grid1()->pinnedHeader()->pinned());
  f.controller->scrollController.jumpTo(0);
  pump();
  EXPECT_TRUE(overlay->stackItems().empty());
  f.controller->scrollController.jumpTo(secondRow + 100);
  pump();
  ASSERT_EQ(overlay->stackItems().size(), 1u);
  f.closeView();
}
