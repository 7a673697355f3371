#include <gtest/gtest.h>

#include <map>

#include "cobase/clock.h"
#include "render/render_box.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr qint64 kNow = 1'700'000'000;  // epoch seconds on the manual clock

/// A group view that counts its rebuilds.
struct CountingView : VxeLineViewState {
  int rebuilds = 0;
  RenderBox *renderBox() const override { return nullptr; }
  void uiRefresh() override { ++rebuilds; }
};

class DocUi : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(kNow * 1000); }
  void TearDown() override { CoClock::setReal(); }
  /// Loads the root map; lines are found by uid.
  void load(const char *rootJson) { doc.initRoot(Json::parse(rootJson), false); }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(doc.lineByUid(uid)); }
  int count(MarkingType t) {
    return int(std::count_if(doc.markings.begin(), doc.markings.end(), [t](auto &m) { return m.type == t; }));
  }
  VxeDocUi doc;
};

TEST_F(DocUi, MakesItsLinesAndSubDocumentsOfTheDisplayKinds) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]}]})");
  EXPECT_NE(dynamic_cast<VxeLineUi *>(doc.lineByUid(2)), nullptr);
  EXPECT_NE(dynamic_cast<VxeSubDocUi *>(doc.rootSubDoc()), nullptr);
  EXPECT_EQ(line(2)->paraH, -1);
  EXPECT_EQ(line(2)->blockKey->label, QStringLiteral("line/block2"));
}

TEST_F(DocUi, ReadingALineAgainGivesItANewBlockKeyWithTheSameLabel) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]}]})");
  const VxeLineKey *before = line(2)->blockKey.get();
  CountingView view;
  line(2)->blockKey->attach(&view);
  const Json map = Json::parse(R"({"u":2,"c":["b"]})");
  line(2)->initJson(&map);
  EXPECT_NE(line(2)->blockKey.get(), before);
  EXPECT_EQ(line(2)->blockKey->label, QStringLiteral("line/block2"));
  EXPECT_EQ(line(2)->blockKey->current(), nullptr);  // its block view is built anew
}

TEST_F(DocUi, ChangedNotifiesOnceUntilTheApplicationResetsIt) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]}]})");
  int notices = 0;
  QObject::connect(&doc.eventNoti, &TextValueNotifier::changed, [&] { ++notices; });
  doc.rootSubDoc()->changeMark();
  doc.rootSubDoc()->changeMark();
  EXPECT_EQ(doc.eventNoti.value(), QStringLiteral("changed"));
  EXPECT_EQ(notices, 1);
  doc.eventNoti.setValue("");
  line(2)->updateMts();
  EXPECT_EQ(notices, 3);
}

TEST_F(DocUi, MarkingsOfTheLastDayAndInProgressLinesFoldedChildrenSkipped) {
  const qint64 almostDay = kNow - (23 * 3600 + 59 * 60), day = kNow - 24 * 3600;
  const std::string json = R"({"u":1,"c":[""],"l":[)"
                           R"({"u":2,"a":{"m":)" +
                           std::to_string(almostDay) +
                           R"(},"c":["a"]},)"
                           R"({"u":3,"a":{"m":)" +
                           std::to_string(day) +
                           R"(},"c":["b"]},)"
                           R"({"u":4,"a":{"m":)" +
                           std::to_string(kNow + 600) +
                           R"(,"lc":2},"c":["c"]},)"
                           R"({"u":5,"a":{"f":1},"c":["d"],"l":[{"u":6,"a":{"m":)" +
                           std::to_string(kNow) +
                           R"(},"c":["e"]}]},)"
                           R"({"u":7,"c":["never changed"]}]})";
  load(json.c_str());
  doc.markingLastUpdate();
  EXPECT_EQ(doc.markings, (std::vector<MarkingLine>{{line(2), MarkingType::modified},
                                                    {line(4), MarkingType::modified},
                                                    {line(4), MarkingType::inprogress}}));
  EXPECT_EQ(line(2)->marking, LineMarking::modified);
  EXPECT_FALSE(line(3)->marking.has_value());
  EXPECT_FALSE(line(6)->marking.has_value());
  doc.markingAdd(line(2), MarkingType::modified);  // the same pair twice stays one entry
  EXPECT_EQ(count(MarkingType::modified), 2);
  doc.markingShow(std::set<MarkingType>{MarkingType::find});  // hides the others, keeps them
  EXPECT_EQ(doc.markings.size(), 3u);
}

TEST_F(DocUi, AChangeLessThanTwoWholeMinutesAgoMarksTheLineAtOnce) {
  const std::string json = R"({"u":1,"c":[""],"l":[)"
                           R"({"u":2,"a":{"m":)" +
                           std::to_string(kNow - 119) +
                           R"(},"c":["a"]},)"
                           R"({"u":3,"a":{"m":)" +
                           std::to_string(kNow - 120) + R"(},"c":["b"]}]})";
  load(json.c_str());
  line(2)->markingModifiedSet();
  line(3)->markingModifiedSet();
  EXPECT_EQ(doc.markings, (std::vector<MarkingLine>{{line(2), MarkingType::modified}}));
  EXPECT_FALSE(line(3)->marking.has_value());
  EXPECT_EQ(doc.markingRepaints, 0);  // no editor view: nothing to repaint
}

TEST_F(DocUi, DeletingALineWithItsSubtreeClearsTheirMarkingsAndTheHoverLine) {
  load(
      R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"],"l":[{"u":3,"c":["b"],"l":[{"u":4,"c":["c"]}]}]},{"u":5,"c":["d"]}]})");
  for (qint64 uid : {2, 3, 4, 5}) doc.markingAdd(line(uid), MarkingType::find);
  doc.hoverLine = line(4);
  CharOp del = CharOp::delLine(0, 2, true);
  doc.charOpDo(OpFrom::local(), del, {}, {});
  EXPECT_EQ(doc.markings, (std::vector<MarkingLine>{{line(5), MarkingType::find}}));
  EXPECT_EQ(doc.hoverLine, nullptr);
}

TEST_F(DocUi, APeersRecordRebuildsTheChangedLinesGroupAndMarksItModified) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["ab"]}]})");
  CountingView group;
  line(2)->groupKey.attach(&group);
  CharOp typed = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc.charOpDo(OpFrom::peer(7), typed, {}, {});
  EXPECT_EQ(group.rebuilds, 1);
  EXPECT_EQ(line(2)->text(), QStringLiteral("ab!"));
  EXPECT_EQ(line(2)->marking, LineMarking::modified);  // the record stamped "m" now
  line(2)->groupKey.detach(&group);
}

// One rebuild per changed line and step: a typed key that replaces a character (two records)
// rebuilds its line's group once, when the step ends. The line hears lineChanged from each
// record and no more from the display side, which marks it once at the end.
TEST(DocUiStep, AKeyTellsItsLineOnceAndRebuildsItsGroupOnce) {
  CoClock::setManual(kNow * 1000);
  struct CountingDoc : VxeDocUi {
    std::map<qint64, int> changed;
    void notiLineEvent(VxeLine *line, LineEvent event) override {
      if (line && event == LineEvent::lineChanged) ++changed[line->uid];
      VxeDocUi::notiLineEvent(line, event);
    }
  } doc;
  doc.initRoot(Json::parse(R"({"u":1,"c":[""],"l":[{"u":2,"c":["ab"],"a":{"p":1}},{"u":3,"c":["cd"]}]})"),
               false);
  auto *two = static_cast<VxeLineUi *>(doc.lineByUid(2));
  CountingView group;
  two->groupKey.attach(&group);
  const int pos = two->docOffset() + 1;
  doc.doReplace(pos, 1, "x", pos, doc.genUndoUid());
  EXPECT_EQ(two->text(), QStringLiteral("ax"));
  EXPECT_EQ(group.rebuilds, 1);
  EXPECT_EQ(doc.changed, (std::map<qint64, int>{{2, 2}}));
  EXPECT_EQ(two->marking, LineMarking::modified);
  EXPECT_EQ(doc.step().change.content.lines(), std::vector<VxeLine *>{two});
  // Undo is one step too.
  doc.changed.clear();
  doc.actUndoCont(pos);
  EXPECT_EQ(two->text(), QStringLiteral("ab"));
  EXPECT_EQ(group.rebuilds, 2);
  EXPECT_EQ(doc.changed, (std::map<qint64, int>{{2, 2}}));
  two->groupKey.detach(&group);
  CoClock::setReal();
}

// An attribute record that an undo, a redo or a peer applies (a check box, a cell's width from a
// drag) rebuilds what shows the line: its group, or for a row or cell of a block the block's
// view. An edit made here rebuilds its views itself (a drag must keep the handle it runs in).
TEST_F(DocUi, AttributeChangesOfUndoRedoAndPeersRebuildTheViewShowingTheLine) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["ab"],"a":{"lc":-1}},
          {"u":3,"c":[""],"a":{"blk":"grid2","gridTy":"t"},"l":[
            {"u":4,"c":["r"],"a":{"gridTy":"r"},"l":[
              {"u":5,"c":["c"],"a":{"gridTy":"c","cellW":60},"l":[{"u":6,"c":["x"]}]}]}]}]})");
  CountingView group, block;
  line(2)->groupKey.attach(&group);
  line(3)->groupKey.attach(&block);
  line(2)->opAttrSet(LineAttr::lc, 0, doc.genUndoUid());
  EXPECT_EQ(group.rebuilds, 0);
  doc.actUndoCont({});
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), -1);
  EXPECT_EQ(group.rebuilds, 1);
  doc.actRedoCont({});
  EXPECT_EQ(group.rebuilds, 2);
  line(5)->opAttrSet(LineAttr::cellW, 90, doc.genUndoUid());
  doc.actUndoCont({});
  EXPECT_EQ(block.rebuilds, 1);
  CharOp peer = CharOp::attrSet(0, 5, -1, LineAttr::cellW, 120);
  doc.charOpDo(OpFrom::peer(7), peer, {}, {});
  EXPECT_EQ(block.rebuilds, 2);
  EXPECT_EQ(group.rebuilds, 2);
  line(2)->groupKey.detach(&group);
  line(3)->groupKey.detach(&block);
}

TEST_F(DocUi, RefUpdateKeepsTheReverseListsInStep) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]},{"u":3,"c":["b"]},{"u":4,"c":["c"]}]})");
  line(2)->refUpdate({line(3), line(4)});
  EXPECT_EQ(line(3)->refBy, (std::vector<VxeLineUi *>{line(2)}));
  line(2)->refUpdate({line(3), line(4)});  // the same list changes nothing
  EXPECT_EQ(line(3)->refBy->size(), 1u);
  line(2)->refUpdate({});
  EXPECT_TRUE(line(3)->refBy->empty());
  EXPECT_TRUE(line(4)->refBy->empty());
}

// ---- geometry estimates

TEST_F(DocUi, GetYAddsGapsHeightsAndFixedAmountsWithoutAnyLayout) {
  load(
      R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]},{"u":3,"c":["b"],"l":[{"u":4,"c":["c"]},{"u":5,"c":["d"]}]}]})");
  line(2)->groupH = 40;
  line(3)->paraH = 20;
  line(3)->gapTop = 5;
  line(4)->paraH = 22;  // no group height: paragraph, gap and 4
  line(4)->gapTop = 3;
  line(5)->gapTop = 2;
  // 2 (own gap) + 22 + 3 + 4 (line 4) + 20 + 5 + 4 (parent) + 40 (line 2's group) + 15
  EXPECT_EQ(line(5)->getY(), 2 + 29 + 29 + 40 + 15);
  line(4)->groupH = 50;
  EXPECT_EQ(line(5)->getY(), 2 + 50 + 29 + 40 + 15);
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["a"]}]})");
  EXPECT_EQ(line(2)->getY(), 15);
}

TEST_F(DocUi, LineAndFontHeightsByFontSizeStep) {
  // The root is a group parent, as in a note: its children are at document level 1.
  load(R"({"u":1,"a":{"doc":"num"},"c":[""],"l":[)"
       R"({"u":2,"c":["plain"]},)"
       R"({"u":3,"c":[{"ty":"fs","v":"14"},"big"]},)"
       R"({"u":4,"a":{"doc":"g"},"c":["group"],"l":[{"u":6,"c":[{"ty":"fs","v":"9"},"x"]}]},)"
       R"({"u":7,"c":["t"],"l":[{"u":9,"a":{"toc":1},"c":["not in a group"]}]},)"
       R"({"u":8,"a":{"toc":1},"c":["heading"]}]})");
  EXPECT_EQ(line(2)->lineHeight(), 22);
  EXPECT_EQ(line(3)->lineHeight(), 60);
  EXPECT_EQ(line(3)->fontHeight(), 40);
  EXPECT_EQ(line(2)->fontHeight(), 14);       // the default host's size
  EXPECT_EQ(line(6)->lineHeight(), 14 + 10);  // "fs" 9 at document level 2
  EXPECT_EQ(line(8)->fontHeight(), 27);       // a heading of level 1: 30 - 3
  EXPECT_EQ(line(9)->fontHeight(), 14);       // its parent is no group parent: level 0
  EXPECT_EQ(line(2)->horizontalAlign(), Qt::AlignLeft);
}

TEST_F(DocUi, GridNodeMinimumSizesAddAlongTheirDivision) {
  struct SizedView : VxeLineViewState {
    explicit SizedView(QSizeF s) { box.layout(BoxConstraints::tight(s)); }
    RenderBox box;
    RenderBox *renderBox() const override { return const_cast<RenderBox *>(&box); }
    void uiRefresh() override {}
  };
  load(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"gridTy":"v"},"c":["v"],"l":[{"u":3,"a":{"gridTy":"c"},"c":["c"]},{"u":4,"a":{"gridTy":"c"},"c":["c"]}]}]})");
  SizedView a({100, 40}), b({60, 80});
  line(3)->groupKey.attach(&a);
  line(4)->groupKey.attach(&b);
  EXPECT_EQ(line(2)->gridCellMinSize(), QSizeF(160, 80));
  line(2)->attrSetStr(LineAttr::gridTy, "h");
  EXPECT_EQ(line(2)->gridCellMinSize(), QSizeF(100, 120));
  line(3)->groupKey.detach(&a);
  line(4)->groupKey.detach(&b);
}

TEST_F(DocUi, FlexColumnsTakeTheirLaidOutWidthsAsWeightsInOneUndoStep) {
  struct SizedView : VxeLineViewState {
    explicit SizedView(QSizeF s) { box.layout(BoxConstraints::tight(s)); }
    RenderBox box;
    RenderBox *renderBox() const override { return const_cast<RenderBox *>(&box); }
    void uiRefresh() override {}
  };
  load(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"gridTy":"t"},"c":["t"],"l":[{"u":3,"a":{"gridTy":"r"},"c":["r"],"l":[)"
      R"({"u":4,"a":{"gridTy":"c","cellW":100},"c":["c"]},{"u":5,"a":{"gridTy":"c","cellW":-1},"c":["c"]}]}]}]})");
  SizedView fixed({100, 20}), flex({150.7, 20});
  line(4)->blockKey->attach(&fixed);
  line(5)->blockKey->attach(&flex);
  const size_t undoBefore = doc.undoList.size();
  const qint64 step = doc.genUndoUid();
  line(2)->tableUpdateFlexSize(step);
  EXPECT_EQ(line(4)->attrGetInt(LineAttr::cellW), 100);
  EXPECT_EQ(line(5)->attrGetInt(LineAttr::cellW), -150);
  EXPECT_EQ(doc.undoList.size(), undoBefore + 1);
  line(5)->opAttrSet(LineAttr::cellW, 80, doc.genUndoUid());
  const size_t undoFixed = doc.undoList.size();
  line(2)->tableUpdateFlexSize(doc.genUndoUid());  // every column fixed: nothing recorded
  EXPECT_EQ(doc.undoList.size(), undoFixed);
}

TEST_F(DocUi, TableStateAndCellBoxAreFoundThroughTheBlockKeys) {
  struct Table : VxeGridTableState {
    RenderBox *renderBox() const override { return nullptr; }
    void uiRefresh() override {}
    void setHiLine(VxeLineUi *) override {}
  };
  struct Grid : VxeGrid2State {
    Table *root = nullptr;
    RenderBox box;
    RenderBox *renderBox() const override { return nullptr; }
    void uiRefresh() override {}
    RenderBox *rootBox() const override { return const_cast<RenderBox *>(&box); }
    VxeGridTableState *rootState() const override { return root; }
    void setHiPart(const VxeLine *) override {}
  };
  // A grid block (2) whose root node is a table, and a table (7) nested in a cell of it.
  load(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"grid2","gridTy":"t"},"c":["t"],"l":[)"
      R"({"u":3,"a":{"gridTy":"r"},"c":["r"],"l":[{"u":4,"a":{"gridTy":"c"},"c":["c"],"l":[{"u":5,"c":["x"]},)"
      R"({"u":7,"a":{"gridTy":"t"},"c":["t"],"l":[{"u":8,"a":{"gridTy":"r"},"c":["r"],"l":[)"
      R"({"u":9,"a":{"gridTy":"c"},"c":["c"],"l":[{"u":10,"c":["y"]}]}]}]}]}]}]}]})");
  Table rootTable, nested;
  Grid grid;
  grid.root = &rootTable;
  line(2)->blockKey->attach(&grid);
  line(7)->blockKey->attach(&nested);
  EXPECT_EQ(line(3)->grid2TableState(), &rootTable);  // a row of the block's root table
  EXPECT_EQ(line(5)->grid2TableState(), &rootTable);  // a content line of its cell
  EXPECT_EQ(line(10)->grid2TableState(), &nested);    // the nested table's own state
  EXPECT_EQ(line(8)->grid2TableState(), &nested);
  EXPECT_EQ(line(2)->cellBox(), &grid.box);  // a block line: its grid's root node box
  line(2)->blockKey->detach(&grid);
  line(7)->blockKey->detach(&nested);
}

TEST_F(DocUi, WidgetAddMakesAVectorObjectAt50WithOne100Square) {
  load(R"({"u":1,"c":[""],"l":[{"u":2,"c":["host"]}]})");
  const size_t before = doc.undoList.size();
  VxeLine *w = line(2)->widgetAdd(3, 77);
  ASSERT_EQ(doc.undoList.size(), before + 1);
  const UndoItem &entry = doc.undoList.back();
  EXPECT_EQ(entry.kind, UndoType::widgetAdd);
  EXPECT_EQ(entry.caret, OptInt(3));
  EXPECT_EQ(entry.uid, OptInt(77));
  EXPECT_EQ(w->attrGetStr(LineAttr::widgetType), "vxv");
  EXPECT_EQ(w->attrGetInt(LineAttr::ptX), 50);
  EXPECT_EQ(w->attrGetInt(LineAttr::ptY), 50);
  EXPECT_EQ(w->attr().at("widgetSvg").dump(),
            R"({"list":[{"type":"rc","x":0.0,"y":0.0,"w":100.0,"h":100.0}],"w":100.0,"h":100.0})");
}

TEST_F(DocUi, PaperSplitsTakeHalfTheCellOnScreenAndCellsKnowTheirPlaceInThePaper) {
  struct View : VxeLineViewState {
    RenderBox *box = nullptr;
    RenderBox *renderBox() const override { return box; }
    void uiRefresh() override {}
  };
  load(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"paper","cellW":300,"cellH":300,"p":1},"c":[""],"l":[)"
       R"({"u":3,"a":{"paperTy":"c","doc":"num","p":1},"c":["c"],"l":[{"u":4,"c":["x"]}]}]}]})");
  // The paper's box holds the cell's box 30 right and 12 down.
  RenderBox paperBox;
  paperBox.layout(BoxConstraints::tight({300, 300}));
  RenderBox *cellBox = paperBox.addChild(std::make_unique<RenderBox>());
  cellBox->layout(BoxConstraints::tight({201, 81}));
  cellBox->setOffset({30, 12});
  View paper, cell;
  paper.box = &paperBox;
  cell.box = cellBox;
  line(2)->blockKey->attach(&paper);
  line(3)->blockKey->attach(&cell);
  EXPECT_EQ(line(3)->cellPtInBlock(), QPointF(30, 12));
  ASSERT_NE(line(3)->paperDivH(4), nullptr);
  EXPECT_EQ(line(3)->children().front()->attrGetInt(LineAttr::paperSize), 40);  // half of 81
  VxeLineUi *part = static_cast<VxeLineUi *>(line(3)->children().back());       // a new cell
  part->blockKey->attach(&cell);
  ASSERT_NE(part->paperDivV(4), nullptr);
  EXPECT_EQ(part->children().front()->attrGetInt(LineAttr::paperSize), 100);  // half of 201
  part->blockKey->detach(&cell);
  line(3)->blockKey->detach(&cell);
  line(2)->blockKey->detach(&paper);
}

}  // namespace
