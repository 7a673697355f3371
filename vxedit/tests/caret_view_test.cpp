// Caret moves over laid-out documents: wrapped rows keep the column, pages move by the viewport.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "vxdoc/core/line.h"
#include "vxedit/input/key_match.h"
#include "vxedit/tests/view_fixture.h"

namespace {
using namespace VxeKeys;

class CaretViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    keySetInit();
  }
  void TearDown() override {
    f.close();
    CoClock::setReal();
  }
  void press(VxeLogicalKey k, KeyStatus m = {}) {
    f.controller->handleKey(VxeKeyEvent{k, m.alt, m.ctrl, m.shift, m.meta, true});
    f.view->host()->pump();
  }
  ViewFixture f;
};
}  // namespace

TEST_F(CaretViewTest, UpAndDownThroughAWrappedParagraphKeepTheColumn) {
  Json root = viewLinesRoot(3);
  root["l"][1]["c"] =
      Json::array({std::string(60, 'w') + " " + std::string(60, 'x') + " " + std::string(10, 'y')});
  f.load(root);
  f.open(plainGroups(), {200, 400});
  VxeController &c = *f.controller;
  VxeLine *wrapped = f.doc->lineByUid(3);
  const TextRange first = c.getInline(wrapped, 0, TextAffinity::downstream);
  ASSERT_GT(first.end, 0);
  ASSERT_LT(first.end, wrapped->length()) << "the long line must wrap at 200 px";
  c.updateSelection(TextSelection::collapsed(wrapped->docOffset() + 3));
  f.view->host()->pump();  // the caret's line is laid out again before the next key, as on screen
  press(arrowDown);        // the second row, three characters in
  const TextRange second = c.getInline(wrapped, first.end, TextAffinity::downstream);
  EXPECT_EQ(c.focus().line, wrapped);
  EXPECT_EQ(c.focus().offset, second.start + 3);
  press(arrowUp);
  EXPECT_EQ(c.focus().offset, 3);
  press(arrowUp);  // out of the paragraph: the line above, same column
  EXPECT_EQ(c.focus().line, f.doc->lineByUid(2));
  EXPECT_EQ(c.focus().offset, 3);
  // Down to the last row, then out below.
  c.updateSelection(TextSelection::collapsed(wrapped->docOffset() + wrapped->length() - 2));
  f.view->host()->pump();
  press(arrowDown);
  EXPECT_EQ(c.focus().line, f.doc->lineByUid(4));
}

TEST_F(CaretViewTest, PageDownMovesByTheViewportAndNeverPastTheEnd) {
  f.load(viewLinesRoot(200));
  f.open(plainGroups(), {300, 200});
  VxeController &c = *f.controller;
  VxeLine *l = f.doc->lineByUid(5);
  c.updateSelection(TextSelection::collapsed(l->docOffset() + 2));
  f.view->host()->pump();
  const int before = c.focusLineY();
  press(pageDown);
  EXPECT_EQ(c.focus().offset, 0);
  const int moved = c.focusLineY() - before;
  EXPECT_GT(moved, 150);
  EXPECT_LT(moved, 230);
  EXPECT_EQ(c.scrollPosV(), 200);
  press(pageUp);
  EXPECT_EQ(c.scrollPosV(), 0);
  EXPECT_NEAR(c.focusLineY(), before, 30);  // about where it started: a line view lower at most
  const int base = c.selection().base;
  for (int i = 0; i < 100; ++i) press(pageDown, {.shift = true});
  VxeScrollView *sv = f.view->scrollView();
  EXPECT_EQ(c.scrollPosV(), int(sv->maxScrollExtent()));
  EXPECT_EQ(c.selection().base, base);
  EXPECT_GT(c.selection().extent, f.doc->lineByUid(190)->docOffset());
}
