// The margin and padding handles of grid blocks and the version-1 grid's row filter: the
// settings command toggling the handles, which handles a block's alignment shows, each drag's
// geometry and records with one undo restoring it, the handles going away (scroll, typing, the
// caret leaving, the block rebuilt), the editor's pointer handling given back however a press
// ends, and the filter hiding and showing rows 200 ms after its text changed, with its icon's tooltip.
#include <gtest/gtest.h>

#include <set>

#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/blocks/handles/block_handles.h"
#include "vxedit/blocks/handles/handle_view.h"
#include "vxedit/blocks/paper.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/field/field.h"
#include "vxedit/field/text_controller.h"
#include "vxedit/items/item_button.h"
#include "vxedit/tests/grid_fixture.h"
#include "vxedit/tests/view_shot.h"
#include "vxedit/views/label_box.h"

namespace {

TEST(BlockHandleStep, DeltasMoveInWholeStepsOfTwoTowardZero) {
  const std::vector<std::pair<qreal, int>> cases = {{5, 4},   {-3, -2}, {1, 0}, {-1, 0},
                                                    {7.9, 6}, {-7, -6}, {0, 0}};
  for (const auto &[delta, step] : cases) EXPECT_EQ(handleStep(delta), step) << delta;
}

/// A host whose settings panel is open, counting the requests to show it.
struct PanelTunnel : VxeTunnel {
  int shows = 0;
  bool open = true;
  bool settingPanelShown() override { return open; }
  void showSettingPanel(bool) override { ++shows; }
};

/// A plain version-2 block: one cell 300 x 100 holding "inside"; `attr` adds to its attributes.
Json box2(Json attr = Json::object()) {
  Json a{{"blk", "grid2"}, {"gridTy", "c"}, {"cellW", 300}, {"cellH", 100}};
  for (auto it = attr.begin(); it != attr.end(); ++it) a[it.key()] = it.value();
  return Json{{"u", 10},
              {"a", a},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 11}, {"c", Json::array({"inside"})}}})}};
}

/// A 2 x 2 table whose cell (0, 1) holds two lines (5001, 6001).
Json twoLineTable() {
  Json t = table2(2, {100, 100}, {{"cellW", 200}});
  t["l"][0]["l"][1]["l"].push_back(Json{{"u", 6001}, {"c", Json::array({"more"})}});
  return t;
}

struct GridHandles : GridView {
  PanelTunnel *tunnel = nullptr;
  void SetUp() override {
    GridView::SetUp();
    auto t = std::make_unique<PanelTunnel>();
    tunnel = t.get();
    VxeTunnel::install(std::move(t));
  }
  void TearDown() override {
    GridView::TearDown();
    VxeTunnel::install(nullptr);
  }
  void caretIn(qint64 uid, int offset = 0) {
    f.controller->updateSelection(TextSelection::collapsed(line(uid)->docOffset() + offset));
    pump();
  }
  /// The settings command as the Escape key or a toolbar runs it.
  void settings() {
    EXPECT_TRUE(f.controller->handleAction(VxeAction::attrDialog, f.view.get()));
    pump();
  }
  BlockHandleView *handleOf(BlockHandleCtrl &c, MoveBarType t) {
    return c.layer() ? c.layer()->handle(t) : nullptr;
  }
  /// The middle of the handle where it is shown now.
  QPointF handleAt(BlockHandleCtrl &c, MoveBarType t) {
    const std::optional<QPointF> o = c.handleOrigin(t);
    EXPECT_TRUE(o.has_value());
    return o.value_or(QPointF()) + QPointF(11, 15);
  }
  qint64 attr(qint64 uid, const LineAttr &a) { return line(uid)->attrGetInt(a); }
  bool has(qint64 uid, const LineAttr &a) { return line(uid)->attr().contains(std::string(a.key)); }
  /// Where the line's paragraph stands (host coordinates); empty while it has no view.
  QRectF paraRect(qint64 uid) {
    VxeLineViewState *s = line(uid)->paraKey.current();
    const RenderBox *b = s ? s->renderBox() : nullptr;
    return b ? QRectF(b->localToHost({}), b->size()) : QRectF();
  }
  size_t undoSteps() const {
    std::set<qint64> ids;
    for (const auto &u : f.doc->undoList)
      if (u.uid) ids.insert(*u.uid);
    return ids.size();
  }
};

TEST_F(GridHandles, TheMarginHandlesOfABlockFollowItsAlignment) {
  struct Case {
    const char *ha;
    bool fill, leftTop, rightDown;
  };
  for (const Case &c : {Case{"l", false, true, false}, Case{"r", false, false, true},
                        Case{"c", false, false, false}, Case{"c", true, true, true}}) {
    SCOPED_TRACE(std::string(c.ha) + (c.fill ? " fill" : ""));
    open(box2({{"blkHa", c.ha}, {"fillH", c.fill}}));
    caretIn(10);
    settings();
    MarginBarCtrl &m = grid2()->marginBarCtrl();
    EXPECT_EQ(handleOf(m, MoveBarType::leftTop) != nullptr, c.leftTop);
    EXPECT_EQ(handleOf(m, MoveBarType::rightDown) != nullptr, c.rightDown);
    EXPECT_EQ(m.line() != nullptr, c.leftTop || c.rightDown);
    EXPECT_EQ(tunnel->shows, 0);  // a block line asks for no panel
    f.close();
  }
}

TEST_F(GridHandles, TheCommandTogglesHandlesOnlyWhileThePanelIsOpenAndInsideABlock) {
  open(twoLineTable());
  // Panel closed: the command asks for it and toggles nothing.
  tunnel->open = false;
  caretIn(10);
  settings();
  caretIn(5001);
  settings();
  EXPECT_EQ(tunnel->shows, 2);
  EXPECT_EQ(grid2()->marginBarCtrl().line(), nullptr);
  EXPECT_EQ(grid2()->paddingBarCtrl().line(), nullptr);
  // Panel open, a line outside every block: the panel only.
  tunnel->open = true;
  caretIn(2);
  settings();
  EXPECT_EQ(tunnel->shows, 3);
  EXPECT_EQ(grid2()->paddingBarCtrl().line(), nullptr);
  // Panel open on the block line: the margins, and no panel request.
  caretIn(10);
  settings();
  EXPECT_EQ(grid2()->marginBarCtrl().line(), line(10));
  EXPECT_EQ(tunnel->shows, 3);
}

TEST_F(GridHandles, DraggingTheLeftMarginMovesTheBlockAndOneUndoRestoresIt) {
  open(box2());
  caretIn(10);
  settings();
  MarginBarCtrl &m = grid2()->marginBarCtrl();
  ASSERT_NE(handleOf(m, MoveBarType::leftTop), nullptr);
  const QPointF root0 = grid2()->rootBox()->localToHost({});
  const QPointF handle0 = *m.handleOrigin(MoveBarType::leftTop);
  // The arrow is drawn over the document, up and left of the block's corner.
  const QImage img = f.view->host()->renderToImage();
  viewShot(img, "grid2-margin-handle");
  EXPECT_FALSE(blank(img, handleAt(m, MoveBarType::leftTop)));
  EXPECT_TRUE(blank(img, handleAt(m, MoveBarType::leftTop) + QPointF(0, 14)));
  f.doc->rootSubDoc()->changeClear();
  const size_t steps = undoSteps();
  drag(handleAt(m, MoveBarType::leftTop), {41, 3});
  EXPECT_EQ(attr(10, LineAttr::gMarginL), 40);
  EXPECT_FALSE(has(10, LineAttr::gMarginT));
  EXPECT_NEAR(grid2()->rootBox()->localToHost({}).x(), root0.x() + 40, 0.5);
  EXPECT_NEAR(m.handleOrigin(MoveBarType::leftTop)->x(), handle0.x() + 40, 0.5);  // it followed
  EXPECT_TRUE(f.doc->rootSubDoc()->changeTime.has_value());
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_TRUE(f.controller->docGestures && f.controller->pointerOn);

  // From 40 a drag 47 px to the left stops at 0, which removes the key.
  drag(handleAt(m, MoveBarType::leftTop), {-47, 0});
  EXPECT_FALSE(has(10, LineAttr::gMarginL));
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(attr(10, LineAttr::gMarginL), 40);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_FALSE(has(10, LineAttr::gMarginL));
}

TEST_F(GridHandles, TheRightBottomMarginHandleNarrowsTheRightMarginAndClearsTheBottom) {
  open(box2({{"blkHa", "r"}, {"gMarginR", 20}, {"gMarginB", 7}, {"gMarginT", 3}}));
  caretIn(10);
  settings();
  MarginBarCtrl &m = grid2()->marginBarCtrl();
  ASSERT_NE(handleOf(m, MoveBarType::rightDown), nullptr);
  drag(handleAt(m, MoveBarType::rightDown), {6, 0});
  EXPECT_EQ(attr(10, LineAttr::gMarginR), 14);
  EXPECT_FALSE(has(10, LineAttr::gMarginB));
  EXPECT_EQ(attr(10, LineAttr::gMarginT), 3);  // the other handle's key is not touched
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(attr(10, LineAttr::gMarginR), 20);
  EXPECT_EQ(attr(10, LineAttr::gMarginB), 7);
}

TEST_F(GridHandles, ThePaddingHandlesOfTheCaretsCellMoveTwoPaddingsEach) {
  open(twoLineTable());
  caretIn(5001);
  settings();
  EXPECT_EQ(tunnel->shows, 1);  // inside a block the panel opens too
  PaddingBarCtrl &p = grid2()->paddingBarCtrl();
  ASSERT_EQ(p.line(), line(1001));
  ASSERT_NE(handleOf(p, MoveBarType::leftTop), nullptr);
  ASSERT_NE(handleOf(p, MoveBarType::rightDown), nullptr);
  const QPointF text0 = paraRect(5001).topLeft();
  drag(handleAt(p, MoveBarType::leftTop), {10, 6});
  EXPECT_EQ(attr(1001, LineAttr::cellPadL), 10);
  EXPECT_EQ(attr(1001, LineAttr::cellPadT), 6);
  const QPointF text1 = paraRect(5001).topLeft();
  EXPECT_NEAR(text1.x() - text0.x(), 10, 0.5);
  EXPECT_NEAR(text1.y() - text0.y(), 6, 0.5);
  // The handle stands at the padding's inner corner: it moved with it.
  const QPointF cell = line(1001)->blockBox()->localToHost({});
  EXPECT_NEAR(p.handleOrigin(MoveBarType::leftTop)->x(), cell.x() + 10 - 20, 0.5);

  drag(handleAt(p, MoveBarType::rightDown), {-8, -9});
  EXPECT_EQ(attr(1001, LineAttr::cellPadR), 8);
  EXPECT_EQ(attr(1001, LineAttr::cellPadB), 8);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_FALSE(has(1001, LineAttr::cellPadR) || has(1001, LineAttr::cellPadB));
  EXPECT_EQ(attr(1001, LineAttr::cellPadL), 10);
  f.doc->actUndoCont(std::nullopt);  // one undo takes both of the first drag's paddings back
  EXPECT_FALSE(has(1001, LineAttr::cellPadL) || has(1001, LineAttr::cellPadT));
}

TEST_F(GridHandles, HandlesGoOnASecondToggleAScrollATextEditAndTheCaretLeaving) {
  open(twoLineTable());
  caretIn(5001);
  PaddingBarCtrl &p = grid2()->paddingBarCtrl();
  const size_t entries = f.view->host()->overlays().size();
  settings();
  EXPECT_EQ(f.view->host()->overlays().size(), entries + 1);
  settings();
  EXPECT_EQ(p.line(), nullptr);
  EXPECT_EQ(f.view->host()->overlays().size(), entries);

  settings();
  caretIn(6001);  // another line of the same cell keeps them
  EXPECT_EQ(p.line(), line(1001));
  caretIn(5000);  // another cell
  EXPECT_EQ(p.line(), nullptr);

  settings();
  f.controller->scrollController.scrolled();
  EXPECT_EQ(p.line(), nullptr);

  settings();
  ASSERT_NE(p.line(), nullptr);
  f.controller->docChangeNoti.notify();  // what every text edit ends with
  EXPECT_EQ(p.line(), nullptr);
  EXPECT_EQ(f.view->host()->overlays().size(), entries);
}

TEST_F(GridHandles, HoweverAPressEndsTheEditorTakesTapsAgain) {
  open(box2());
  caretIn(10);
  settings();
  QPointF at = handleAt(grid2()->marginBarCtrl(), MoveBarType::leftTop);
  auto press = [&] {
    ++pointer;
    send(PointerKind::down, at);
    EXPECT_FALSE(f.controller->docGestures || f.controller->pointerOn);
  };

  // A cancelled press records what the drag wrote.
  press();
  send(PointerKind::move, at + QPointF(6, 0));
  send(PointerKind::cancel, at + QPointF(6, 0));
  EXPECT_TRUE(f.controller->docGestures && f.controller->pointerOn);
  EXPECT_EQ(attr(10, LineAttr::gMarginL), 6);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_FALSE(has(10, LineAttr::gMarginL));

  // A handle that goes away while pressed puts the start value back and records nothing. (The
  // undo built the block anew, without handles.)
  pump();
  settings();
  MarginBarCtrl &m = grid2()->marginBarCtrl();
  at = handleAt(m, MoveBarType::leftTop);
  const size_t steps = undoSteps();
  press();
  send(PointerKind::move, at + QPointF(12, 0));
  EXPECT_EQ(attr(10, LineAttr::gMarginL), 12);
  m.clear();
  EXPECT_TRUE(f.controller->docGestures && f.controller->pointerOn);
  EXPECT_FALSE(has(10, LineAttr::gMarginL));
  send(PointerKind::up, at + QPointF(12, 0));
  EXPECT_EQ(undoSteps(), steps);

  // After a release a tap on the document places the caret again.
  settings();
  drag(handleAt(m, MoveBarType::leftTop), {4, 0});
  const QRectF after = paraRect(3);
  ASSERT_FALSE(after.isEmpty());
  ++pointer;
  send(PointerKind::down, after.center());
  send(PointerKind::up, after.center());
  EXPECT_EQ(f.controller->focus().line, line(3));
}

TEST_F(GridHandles, ABlockBuiltAgainTakesTheOldHandlesAwayEvenMidPress) {
  open(box2());
  caretIn(10);
  const size_t entries = f.view->host()->overlays().size();
  settings();
  MarginBarCtrl &m = grid2()->marginBarCtrl();
  const QPointF at = handleAt(m, MoveBarType::leftTop);
  ++pointer;
  send(PointerKind::down, at);
  send(PointerKind::move, at + QPointF(8, 0));
  // A peer's edit rebuilds the block's group: a new view without handles.
  f.controller->notiGroupRefresh(line(10));
  pump();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.controller->docGestures && f.controller->pointerOn);
  EXPECT_FALSE(has(10, LineAttr::gMarginL));
  send(PointerKind::move, at + QPointF(20, 0));
  send(PointerKind::up, at + QPointF(20, 0));
  EXPECT_FALSE(has(10, LineAttr::gMarginL));
  EXPECT_EQ(f.view->host()->overlays().size(), entries);
  EXPECT_EQ(grid2()->marginBarCtrl().line(), nullptr);
}

TEST_F(GridHandles, ThePaddingHandlesOfAPaperCellMoveItsPaddings) {
  f.load(Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"inside"})}},
                                 Json{{"u", 3}, {"c", Json::array({"after"})}}})}});
  paperSetOld(line(2), 0, true);  // the editor's command: a load makes papers version-2 grids
  f.open(vxeDocumentColumn(), {900, 800});
  pump();
  VxeLine *cell = paperCellGet(line(2));
  ASSERT_NE(cell, nullptr);
  caretIn(2);
  settings();
  VxePaper *paper = findBox<VxePaper>(f.view->host()->root());
  ASSERT_NE(paper, nullptr);
  ASSERT_NE(paper->paddingBarCtrl(), nullptr);
  PaddingBarCtrl &p = *paper->paddingBarCtrl();
  ASSERT_EQ(p.line(), cell);
  const QPointF text0 = paraRect(2).topLeft();
  drag(handleAt(p, MoveBarType::leftTop), {6, 4});
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadL), 6);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadT), 4);
  EXPECT_NEAR(paraRect(2).left() - text0.x(), 6, 0.5);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadL), 0);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadT), 0);
}

// ---- the version-1 grid

struct Grid1Handles : Grid1View {
  PanelTunnel *tunnel = nullptr;
  void SetUp() override {
    Grid1View::SetUp();
    VxeTunnel::install(std::make_unique<PanelTunnel>());
  }
  void TearDown() override {
    Grid1View::TearDown();
    VxeTunnel::install(nullptr);
  }
  void settings() {
    EXPECT_TRUE(f.controller->handleAction(VxeAction::attrDialog, f.view.get()));
    pump();
  }
  QPointF middle(BlockHandleCtrl &c, MoveBarType t) {
    const std::optional<QPointF> o = c.handleOrigin(t);
    EXPECT_TRUE(o.has_value());
    return o.value_or(QPointF()) + QPointF(11, 15);
  }
};

TEST_F(Grid1Handles, MarginAndPaddingDragsOfAVersionOneGridUndoInOneStep) {
  VxeLineUi *block = openGrid1(false);
  f.controller->updateSelection(TextSelection::collapsed(block->docOffset()));
  pump();
  const size_t entries = f.view->host()->overlays().size();
  settings();
  MarginBarCtrl &m = grid1()->marginBarCtrl();
  ASSERT_EQ(m.line(), block);
  drag(middle(m, MoveBarType::leftTop), {10, 0});
  EXPECT_EQ(block->attrGetInt(LineAttr::gMarginL), 10);
  VxeLine *cell = header(block, 1);
  f.controller->updateSelection(TextSelection::collapsed(cell->children().front()->docOffset()));
  // The caret left the block line (and entering the grid's cells built the grid anew).
  pump();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.view->host()->overlays().size(), entries);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(block->attrGetInt(LineAttr::gMarginL), 0);
  pump();

  settings();
  PaddingBarCtrl &p = grid1()->paddingBarCtrl();
  ASSERT_EQ(p.line(), cell);
  drag(middle(p, MoveBarType::leftTop), {4, 8});
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadL), 4);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadT), 8);
  f.doc->actUndoCont(std::nullopt);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadL), 0);
  EXPECT_EQ(cell->attrGetInt(LineAttr::cellPadT), 0);
}

// ---- the version-1 grid's row filter

struct Grid1Filter : Grid1View {
  VxeLineUi *block = nullptr;
  /// The 2 x 2 grid with two rows more; the first cells read "Head", "Apple", "banana", "cherry".
  void SetUp() override {
    Grid1View::SetUp();
    block = openGrid1(false);
    for (int i = 0; i < 2; ++i)
      opRowAddNext(block->children().back()->children().front()->children().front(), 0);
    const char *texts[] = {"Head", "Apple", "banana", "cherry"};
    for (int r = 0; r < 4; ++r) {
      VxeLine *content = block->children()[size_t(r)]->children().front()->children().front();
      f.doc->doReplace(int(content->docOffset()), int(content->length()), QString::fromLatin1(texts[r]),
                       std::nullopt, f.doc->genUndoUid());
    }
    pump();
    grid1()->uiRefresh();
    pump();
  }
  bool rowShown(int r) { return !cellRect(block->children()[size_t(r)]->children().front()).isEmpty(); }
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (int r = 0; r < 4; ++r) out.push_back(rowShown(r));
    return out;
  }
  void filter(const QString &text) {
    grid1()->filterCtrl()->setText(text);
    pump();
  }
  void wait(int ms) {
    CoClock::advance(ms);
    pump();
  }
};

TEST_F(Grid1Filter, RowsWithoutTheTextGo200msAfterItLastChanged) {
  ASSERT_TRUE(grid1()->filterUse());
  const std::vector<bool> all{true, true, true, true};
  EXPECT_EQ(shown(), all);
  // The filter icon right of the title: a press shows the field.
  const std::vector<ItemButton *> icons = findAll<ItemButton>(grid1());
  ASSERT_EQ(icons.size(), 1u);
  const QPointF icon = icons.front()->localToHost({7, 7});
  ++pointer;
  send(PointerKind::down, icon);
  send(PointerKind::up, icon);
  pump();
  EXPECT_TRUE(grid1()->filterShow());
  ASSERT_NE(grid1()->filterField(), nullptr);
  EXPECT_TRUE(grid1()->filterField()->isVisible());
  viewShot(f.view->host()->renderToImage(), "grid1-filter");
  // The field stands right of the title, above the header row, 150 wide.
  const QRect field = grid1()->filterField()->geometry();
  EXPECT_EQ(field.width(), 150);
  EXPECT_LE(field.bottom(), cellRect(header(block, 0)).top() + 1);
  filter("A");
  wait(150);
  filter("AN");  // the delay starts again
  wait(150);
  EXPECT_EQ(shown(), all);
  wait(50);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));  // "banana", and the first row
  filter("ch");
  wait(200);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true}));
  filter("");
  wait(200);
  EXPECT_EQ(shown(), all);
}

TEST_F(Grid1Filter, TheFilterHoldsThroughEditsAndRebuildsAndGoesWithItsField) {
  grid1()->filterToggle();
  filter("apple");
  wait(200);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
  // Text typed into a shown cell and a rebuild of the grid keep the rows filtered.
  VxeLine *apple = block->children()[1]->children().front()->children().front();
  f.doc->doReplace(int(apple->docOffset()) + 5, 0, "s", std::nullopt, f.doc->genUndoUid());
  pump();
  grid1()->uiRefresh();
  pump();
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
  // Hiding the field shows every row; showing it again filters again.
  grid1()->filterToggle();
  pump();
  EXPECT_FALSE(grid1()->filterField()->isVisible());
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true}));
  grid1()->filterToggle();
  pump();
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(Grid1Filter, APendingFilterDelayEndsWithItsView) {
  grid1()->filterToggle();
  filter("cherry");
  // The block's group is built again before the delay ran out: the old view's timer is gone.
  f.controller->notiGroupRefresh(block);
  pump();
  wait(300);
  EXPECT_FALSE(grid1()->filterShow());  // a new view starts without the field
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(Grid1Filter, TheFilterIconSaysShowFilterInEveryLanguage) {
  std::vector<TooltipBox *> tips = findAll<TooltipBox>(grid1());
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0]->tooltipText(), "Show Filter");
  EXPECT_TRUE(findBox<ItemButton>(tips[0]));  // over the icon
}

}  // namespace
