// The formatting commands: toggles over a caret's line and over ranges, the font size steps,
// strike with grey and the three-state check reset, the free colour through the picker, and
// formatting the lines of a cell selection.
#include <gtest/gtest.h>

#include "vxdoc/core/line.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxedit/commands/color_picker.h"
#include "vxedit/commands/format_steps.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

using A = VxeAction;

TEST(FontSizeStep, MovesOneStepAndStopsAtBothEnds) {
  struct Case {
    const char *from;
    bool larger;
    const char *to;
  };
  for (const Case &k : {Case{"", true, "10"}, Case{"10", true, "11"}, Case{"16", true, "17"},
                        Case{"17", true, "17"}, Case{"10", false, ""}, Case{"", false, ""},
                        Case{"17", false, "16"}, Case{"9", true, "9"}, Case{"x", false, "x"}})
    EXPECT_EQ(fontSizeStep(k.from, k.larger), k.to) << k.from << (k.larger ? " larger" : " smaller");
}

TEST(FontColorValue, ReadsAndWritesAlphaFirst) {
  EXPECT_EQ(fontColorInitial("#80102030"), QColor::fromRgba(0x80102030));
  EXPECT_EQ(fontColorInitial("#102030"), QColor::fromRgba(0xff102030));
  EXPECT_EQ(fontColorInitial("r"), QColor(Qt::blue));
  EXPECT_EQ(fontColorInitial("#zz"), QColor(Qt::blue));
  EXPECT_EQ(fontColorValue(QColor::fromRgba(0x80a0b0c0)), "#80a0b0c0");
}

TEST_F(CommandTest, BoldOnACaretTogglesTheWholeLineAndRedReplacesBlue) {
  make(lines({"abc", "de"}));
  caretIn(line(2), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::fontBold)); });
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fb"), "b");
  EXPECT_EQ(style(line(3), 0, "fb"), "");
  EXPECT_TRUE(view.calls.contains("line 2")) << "one line formatted: only its view is rebuilt";
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::fontBold));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fb"), "");

  EXPECT_TRUE(run(A::fontBlue));
  EXPECT_TRUE(run(A::fontRed));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "r");
  EXPECT_TRUE(run(A::fontRed));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "");
}

TEST_F(CommandTest, LargerStepsEachLineFromItsOwnSizeInOneStep) {
  Json root = lines({"", "de"});
  root["l"][0]["c"] = Json::array({Json{{"ty", "fs"}, {"v", "12"}}, "abc"});
  make(root);
  rangeOver(line(2), 0, line(3), 2);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::fontLarge)); });
  EXPECT_EQ(style(line(2), 0, "fs"), "13");
  EXPECT_EQ(style(line(3), 0, "fs"), "10");
  rangeOver(line(2), 0, line(3), 2);
  EXPECT_TRUE(run(A::fontSmall));
  EXPECT_TRUE(run(A::fontSmall));
  EXPECT_EQ(style(line(2), 0, "fs"), "11");
  EXPECT_EQ(style(line(3), 0, "fs"), "") << "smaller stops at the default size";
}

TEST_F(CommandTest, StrikeGreysTheTextAndStrikeAgainTakesTheColourAway) {
  Json root = lines({"abc"});
  root["l"][0]["c"] = Json::array({Json{{"ty", "fc"}, {"v", "b"}}, "abc"});
  make(root);
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::fontStrike));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "sr"), "s");
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "g");
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::fontStrike));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "sr"), "");
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "") << "the colour it had before is gone too";
}

TEST_F(CommandTest, StrikeOnAThreeStateBoxInProgressResetsItInTheSameStep) {
  Json root = lines({"task"});
  root["l"][0]["a"]["lc3"] = true;
  root["l"][0]["a"]["lc"] = 2;
  make(root);
  caretIn(line(2), 2);
  const size_t undoBefore = doc->undoList.size();
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::fontStrike)); });
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), 0);
  EXPECT_EQ(line(2)->styleGetRange(0, 4, "sr"), "s");
  EXPECT_EQ(undoIdsSince(undoBefore).size(), 1u);
}

class PickRed : public VxeColorPicker {
 public:
  QColor initial;
  QCoro::Task<std::optional<QColor>> pick(VxeViewContext, QColor start) override {
    initial = start;
    co_return QColor::fromRgba(0xffff0000);
  }
};
class WithAppContext : public VxeTunnel {
 public:
  QWidget *widget = nullptr;
  VxeViewContext appContext() override { return widget; }
};

TEST_F(CommandTest, FontColorAppliesThePickedColourAndStartsAtTheCurrentOne) {
  Json root = lines({"abc"});
  root["l"][0]["c"] = Json::array({Json{{"ty", "fc"}, {"v", "#ff00ff00"}}, "abc"});
  make(root);
  auto host = std::make_unique<WithAppContext>();
  host->widget = &context;
  VxeTunnel::install(std::move(host));
  auto picker = std::make_unique<PickRed>();
  PickRed *seen = picker.get();
  VxeColorPicker::install(std::move(picker));
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::fontColor));
  EXPECT_EQ(seen->initial, QColor::fromRgba(0xff00ff00));
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "#ffff0000");
  VxeColorPicker::install(nullptr);
  VxeTunnel::install(nullptr);
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::fontColor)) << "the default picker chooses nothing";
  EXPECT_EQ(line(2)->styleGetRange(0, 3, "fc"), "#ffff0000");
}

TEST_F(CommandTest, BoldOverSelectedCellsFormatsEveryLineAndEmptyLinesDoNotDecide) {
  GridMaker m;
  Json block = grid1Block(m, 1, 2);
  block["l"][0]["l"][1]["l"].push_back(m.line(""));
  make(m.root({block}));
  VxeLine *b = doc->root()->children()[1];
  VxeLine *c0 = b->first()->children()[0], *c1 = b->first()->children()[1];
  caretIn(c0->first(), 0);
  controller->selCells = SelCells{b, c0, c1};
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::fontBold)); });
  EXPECT_EQ(c0->first()->styleGetRange(0, 3, "fb"), "b");
  EXPECT_EQ(c1->first()->styleGetRange(0, 3, "fb"), "b");
  EXPECT_TRUE(run(A::fontBold));
  EXPECT_EQ(c0->first()->styleGetRange(0, 3, "fb"), "");
  EXPECT_EQ(c1->first()->styleGetRange(0, 3, "fb"), "");
}

}  // namespace
