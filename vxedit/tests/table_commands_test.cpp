// The cell, alignment, group-move and block commands: column and row moves in version-2 and
// legacy grids, paper nudges, alignment targets, group moves over a range, fill colours, new
// blocks and their attributes, table conversion, merges and row deletion.
#include <gtest/gtest.h>

#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/line.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

using A = VxeAction;

std::string cellText(VxeLine *table, int r, int c) {
  return table->children()[r]->children()[c]->first()->text().toStdString();
}

TEST_F(CommandTest, Grid2ColumnMoveSkipsRowsWithAMergedCellAndUndoesInOneStep) {
  GridMaker m;
  make(m.root({m.blockTable(3, 3, [](int r, int c) {
    return r == 1 && c == 1 ? Json{{"mergeH", 2}} : Json::object();
  })}));
  VxeLine *table = doc->root()->children()[1];
  caretIn(table->first()->first()->first(), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::cellRight)); });
  EXPECT_EQ(cellText(table, 0, 0), "0.1");
  EXPECT_EQ(cellText(table, 0, 1), "0.0");
  EXPECT_EQ(cellText(table, 1, 0), "1.0") << "the merged row stays";
  EXPECT_EQ(cellText(table, 2, 1), "2.0");
  EXPECT_EQ(caret(), table->first()->children()[1]->first()->docOffset() + 1)
      << "the caret moves with its cell";
  caretIn(table->first()->children()[2]->first(), 0);
  EXPECT_FALSE(run(A::cellRight)) << "the last column";
}

TEST_F(CommandTest, PaperNudgesStayWithinZeroAndAThousand) {
  GridMaker m;
  Json cell = m.line("c", {{"paperTy", "c"}, {"doc", "num"}, {"p", 1}, {"cellPadL", 3}, {"cellPadT", 998}},
                     Json::array({m.line("in")}));
  make(m.root(
      {m.line("", {{"blk", "paper"}, {"cellW", 300}, {"cellH", 300}, {"p", 1}}, Json::array({cell}))}));
  VxeLine *c = doc->root()->children()[1]->first();
  caretIn(c->first(), 1);
  EXPECT_TRUE(run(A::cellLeft));
  EXPECT_EQ(c->attrGetInt(LineAttr::cellPadL), 0);
  EXPECT_TRUE(run(A::cellRight));
  EXPECT_EQ(c->attrGetInt(LineAttr::cellPadL), 5);
  EXPECT_TRUE(run(A::cellDown));
  EXPECT_EQ(c->attrGetInt(LineAttr::cellPadT), 1000);
  EXPECT_TRUE(run(A::cellUp));
  EXPECT_EQ(c->attrGetInt(LineAttr::cellPadT), 995);
  EXPECT_EQ(caret(), c->first()->docOffset() + 1) << "the caret does not move";
}

TEST_F(CommandTest, AlignmentAtAGridLineStartPositionsTheBlockElseTheText) {
  GridMaker m;
  make(m.root({m.blockTable(1, 1)}));
  VxeLine *block = doc->root()->children()[1];
  VxeLine *before = doc->root()->first();
  controller->updateSelection(TextSelection::collapsed(block->docOffset()));
  if (controller->focus().line == block) {
    EXPECT_TRUE(run(A::hAlignCenter));
    EXPECT_EQ(block->attrGetStr(LineAttr::blkHa), "c");
  }
  caretIn(before, 2);
  EXPECT_TRUE(run(A::hAlignRight));
  EXPECT_EQ(before->attrGetStr(LineAttr::ha), "r");
  const size_t undo = doc->undoList.size();
  EXPECT_TRUE(run(A::vAlignTop)) << "outside a cell there is no target";
  caretIn(block->first()->first()->first(), 0);
  EXPECT_TRUE(run(A::vAlignTop)) << "the default already";
  EXPECT_EQ(doc->undoList.size(), undo);
  EXPECT_TRUE(run(A::vAlignBottom));
  EXPECT_EQ(block->first()->first()->attrGetStr(LineAttr::va), "b");
}

TEST_F(CommandTest, VerticalAlignmentOverSelectedCellsIsOneStep) {
  GridMaker m;
  make(m.root({grid1Block(m, 2, 2, [](int r, int c) {
    return r == 0 && c == 0 ? Json{{"va", "b"}} : Json();
  })}));
  VxeLine *block = doc->root()->children()[1];
  VxeLine *first = block->first()->first(), *last = block->children()[1]->children()[1];
  caretIn(first->first(), 0);
  controller->selCells = SelCells{block, first, last};
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::vAlignBottom)); });
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(block->children()[r]->children()[c]->attrGetStr(LineAttr::va), "b");
}

TEST_F(CommandTest, GroupDownMovesTheSelectedLinesBelowTheNextAndSelectsThemAgain) {
  make(lines({"1", "2", "3", "4", "5"}));
  rangeOver(line(3), 0, line(5), 0);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::groupDown)); });
  QStringList order;
  for (VxeLine *l : doc->root()->children()) order << l->text();
  EXPECT_EQ(order, (QStringList{"1", "4", "2", "3", "5"}));
  EXPECT_EQ(controller->selection().start(), line(3)->docOffset());
  EXPECT_EQ(controller->selection().end(), line(4)->docOffset() + 1);
  rangeOver(line(2), 0, line(5), 0);
  EXPECT_FALSE(run(A::groupUp)) << "the range starts at the first child";
}

TEST_F(CommandTest, FillColourTwiceLeavesNoColour) {
  make(lines({"a"}));
  caretIn(line(2), 0);
  EXPECT_TRUE(run(A::fillLineYellow));
  EXPECT_EQ(line(2)->attrGetStr(LineAttr::lineCr), "y");
  EXPECT_TRUE(run(A::fillLineYellow));
  EXPECT_EQ(line(2)->attrFind("lineCr"), nullptr);
}

TEST_F(CommandTest, NewVersion2GridGetsItsBorderInTheSameStep) {
  make(lines({"abc", "next"}));
  caretIn(line(2), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::grid2)); });
  VxeLine *block = blockGetRoot(controller->focus().line, true);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->attrGetStr(LineAttr::blk), "grid2");
  EXPECT_EQ(block->attrGetInt(LineAttr::blockBdRadius), 2);
  EXPECT_EQ(block->attrGetInt(LineAttr::blockBdTy), 2);
  EXPECT_DOUBLE_EQ(block->attrGetDouble(), 0.5);
}

TEST_F(CommandTest, TableConversionBackClearsOnlyTheTableRoot) {
  GridMaker m;
  make(m.root({m.line("box", {{"blk", "box"}, {"p", 1}}, Json::array({m.line("inner")}))}));
  VxeLine *box = doc->root()->children()[1];
  VxeLine *inner = box->lineLast();
  const QString boxKind = box->attrGetStr(LineAttr::blk);
  ASSERT_FALSE(boxKind.isEmpty());
  caretIn(inner, 0);
  EXPECT_TRUE(run(A::tableConv));
  EXPECT_EQ(inner->attrGetStr(LineAttr::blk), "tbl");
  caretIn(inner, 0);
  EXPECT_TRUE(run(A::tableConv));
  EXPECT_EQ(inner->attrGetStr(LineAttr::blk), "");
  EXPECT_EQ(box->attrGetStr(LineAttr::blk), boxKind) << "the enclosing block keeps its kind";
}

TEST_F(CommandTest, Grid2MergeRefusesMixedWidthsAndMergesAColumnDownwards) {
  GridMaker m;
  make(m.root({m.blockTable(3, 3, [](int r, int c) {
    return r == 0 && c == 1 ? Json{{"cellW", 80}} : Json();
  })}));
  VxeLine *table = doc->root()->children()[1];
  VxeLine *a = grid2TableCellAt(table, 0, 0), *b = grid2TableCellAt(table, 0, 2);
  caretIn(a->first(), 0);
  controller->selCells = SelCells{table, a, b};
  const Json before = stored(*doc);
  EXPECT_TRUE(controller->handleAction(A::grid2Merge, nullptr));
  EXPECT_EQ(stored(*doc), before) << "fixed and flexible cells are not merged";
  controller->selCells = SelCells{table, a, grid2TableCellAt(table, 2, 0)};
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::merge)); });
  EXPECT_EQ(a->attrGetInt(LineAttr::mergeV), 3);
  EXPECT_EQ(a->attrGetInt(LineAttr::mergeH), 0);
}

TEST_F(CommandTest, RowDeleteOverThreeSelectedLegacyRowsIsOneStep) {
  GridMaker m;
  make(m.root({grid1Block(m, 4, 2)}));
  VxeLine *block = doc->root()->children()[1];
  VxeLine *first = block->first()->first(), *last = block->children()[2]->children()[1];
  caretIn(first->first(), 0);
  controller->selCells = SelCells{block, first, last};
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::rowDelete)); });
  EXPECT_EQ(gridTexts(block), (std::vector<std::vector<std::string>>{{"3.0", "3.1"}}));
}

TEST_F(CommandTest, RowAndColumnCommandsOutsideABlock) {
  make(lines({"a"}));
  caretIn(line(2), 0);
  EXPECT_FALSE(run(A::rowAdd));
  EXPECT_FALSE(run(A::columnAdd));
  EXPECT_TRUE(run(A::rowDelete));
  EXPECT_TRUE(run(A::columnDelete));
  EXPECT_FALSE(run(A::cellUp));
  EXPECT_FALSE(run(A::grid2Merge));
}

}  // namespace

namespace {

class RecordingCommands : public VxeController {
 public:
  using VxeController::VxeController;
  QStringList actions;
  bool handleAction(VxeAction a, VxeViewContext context) override {
    actions << vxeActionName(a);
    return VxeController::handleAction(a, context);
  }
};

TEST_F(CommandTest, RowAddInAVersion2GridHandsOverThroughTheDispatcher) {
  GridMaker m;
  make(m.root({m.blockTable(2, 2)}));
  auto recording =
      std::make_unique<RecordingCommands>(doc.get(), InterfaceMode::mouse, ControllerOpt{.useVx = false});
  scope = std::make_unique<VxeScope>(recording.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
  scope->selectionKey.attach(&overlay);
  scope->textKey.attach(&view);
  VxeLine *table = doc->root()->children()[1];
  recording->updateSelection(TextSelection::collapsed(table->first()->first()->first()->docOffset()));
  EXPECT_TRUE(recording->handleAction(VxeAction::rowAdd, &context));
  QCoreApplication::processEvents();
  EXPECT_EQ(recording->actions, (QStringList{"rowAdd", "grid2RowAdd"}));
  EXPECT_EQ(table->childrenCount(), 3);
  EXPECT_EQ(recording->selection().extent, table->children()[1]->first()->first()->docOffset())
      << "the caret goes into the new row after the frame";
  scope.reset();
}

TEST_F(CommandTest, TableIsAVersion2TableInDeveloperModeAndALegacyGridOtherwise) {
  class Dev : public VxeTunnel {
    bool isDev() override { return true; }
  };
  for (const bool dev : {false, true}) {
    make(lines({"x", "after"}));
    if (dev) VxeTunnel::install(std::make_unique<Dev>());
    caretIn(line(2), 1);
    EXPECT_TRUE(run(A::table));
    VxeTunnel::install(nullptr);
    VxeLine *block = blockGetRoot(controller->focus().line, true);
    ASSERT_TRUE(block) << dev;
    EXPECT_EQ(block->attrGetStr(LineAttr::blk), dev ? "grid2" : "grid");
    EXPECT_TRUE(dev ? bool(grid2CellGet(controller->focus().line))
                    : bool(gridCellGet(controller->focus().line)));
  }
}

}  // namespace

namespace {

TEST_F(CommandTest, PaperConversionBackCountsTheCellsTextAgainForPeersToo) {
  GridMaker m;
  Json cell = m.line("c", {{"paperTy", "c"}, {"doc", "num"}, {"p", 1}}, Json::array({m.line("in")}));
  make(m.root(
      {m.line("", {{"blk", "paper"}, {"cellW", 300}, {"cellH", 300}, {"p", 1}}, Json::array({cell}))}));
  VxeLine *block = doc->root()->children()[1];
  ASSERT_FALSE(block->first()->textCounted());
  caretIn(block->first()->first(), 0);
  if (!doc->replayTwin()) doc->testInit();
  EXPECT_TRUE(run(A::paperConv));
  EXPECT_EQ(block->attrGetStr(LineAttr::blk), "");
  EXPECT_TRUE(block->first()->textCounted());
  expectPeerSame(*doc);
}

}  // namespace
