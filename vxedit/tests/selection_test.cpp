#include <QRegularExpression>

#include "cobase/cl.h"
#include "testing/test_log.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/controller_fixture.h"

namespace {
class SelectionKeyHost : public VxeTunnel {
 public:
  bool useToolbarKey() override { return true; }
};
}  // namespace

TEST_F(ControllerTest, SelectionIsClampedIntoTheDocument) {
  make(kThreeLines);  // total length 7
  struct Case {
    TextSelection in, out;
  } cases[] = {
      {TextSelection::collapsed(-5), TextSelection::collapsed(0)},
      {TextSelection{2, 10}, TextSelection{2, 7}},
      {TextSelection{9, 9}, TextSelection{7, 7}},
  };
  for (const Case &c : cases) {
    caret(1);
    const int before = view.pushes;
    controller->updateSelectionSilent(c.in, SilentSelOpt{.source = ChangeSource::remote});
    EXPECT_EQ(controller->selection().base, c.out.base);
    EXPECT_EQ(controller->selection().extent, c.out.extent);
    EXPECT_EQ(view.pushes, before + 1) << "a clamp pushes the value to the platform";
  }
}

TEST_F(ControllerTest, FocusLineChangeAndLineRefreshes) {
  make(kThreeLines);
  caret(5);
  EXPECT_EQ(controller->focus().line, line(3));
  EXPECT_EQ(controller->events, QStringList{"focus 2>3"});
  EXPECT_EQ(view.calls, (QStringList{"para 2", "para 3", "line 3"}));
  view.calls.clear();
  controller->updateSelection(TextSelection::collapsed(6), {.refreshAll = true});
  EXPECT_TRUE(view.calls.isEmpty());
  EXPECT_EQ(controller->events.size(), 1);
}

TEST_F(ControllerTest, AutoScrollTimerRunsExactlyWhileARangeExists) {
  make(kThreeLines);
  EXPECT_FALSE(controller->selectionScrollRunning());
  range(1, 5);
  EXPECT_TRUE(controller->selectionScrollRunning());
  CoClock::advance(900);
  EXPECT_TRUE(controller->selectionScrollRunning());
  caret(2);
  EXPECT_FALSE(controller->selectionScrollRunning());
  controller->updateSelectionSilent(TextSelection{-2, 3});  // a negative base is a caret at 0
  EXPECT_FALSE(controller->selectionScrollRunning());
  range(0, 3);
  scope.reset();  // a tick that finds no scope stops it
  CoClock::advance(300);
  EXPECT_FALSE(controller->selectionScrollRunning());

  auto single = std::make_unique<TestController>(doc.get(), InterfaceMode::mouse,
                                                 ControllerOpt{.operMode = VxeOperMode::single});
  single->updateSelection(TextSelection{0, 2});
  EXPECT_FALSE(single->selectionScrollRunning());
}

TEST_F(ControllerTest, CellSelectionSetAndClearedWithBlockRebuilds) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"grid2","gridTy":"t","p":1},"c":[""],"l":[
          {"u":3,"a":{"gridTy":"r","p":1},"c":[""],"l":[
            {"u":4,"a":{"gridTy":"c","p":1},"c":[""],"l":[{"u":5,"c":["ab"]}]},
            {"u":6,"a":{"gridTy":"c","p":1},"c":[""],"l":[{"u":7,"c":["cd"]}]}]}]},
          {"u":8,"c":["after"]}]})");
  const int inFirst = line(5)->docOffset(), inSecond = line(7)->docOffset() + 1;
  range(inFirst, inFirst + 1);  // inside one cell: no cell selection
  EXPECT_FALSE(controller->selCells);
  view.calls.clear();
  range(inFirst, inSecond);
  ASSERT_TRUE(controller->selCells);
  EXPECT_EQ(controller->selCells->firstCell, line(4));
  EXPECT_EQ(controller->selCells->lastCell, line(6));
  EXPECT_TRUE(view.calls.contains("block 2"));
  view.calls.clear();
  caret(inSecond);
  EXPECT_FALSE(controller->selCells);
  EXPECT_TRUE(view.calls.contains("block 2"));
}

TEST_F(ControllerTest, MindmapBlockSwitchesTheKeyMode) {
  make(
      R"({"u":1,"c":[""],"l":[{"u":2,"c":["x"]},{"u":3,"a":{"blk":"mindmap","p":1},"c":["m"],"l":[{"u":4,"c":["n"]}]}]})");
  controller->mindmapEdit = true;
  caret(line(4)->docOffset());
  EXPECT_EQ(controller->keyMode, VxeKeyMode::mindmap);
  EXPECT_FALSE(controller->mindmapEdit);
  caret(0);
  EXPECT_EQ(controller->keyMode, VxeKeyMode::normal);
}

TEST_F(ControllerTest, EditingValueAroundTheFocusLine) {
  make(kThreeLines);
  EditingValue v = controller->plainTextEditingValue();
  EXPECT_EQ(v.text, "\nabc\n");
  EXPECT_EQ(v.selection.extent, 1);
  caret(6);
  v = controller->plainTextEditingValue();
  EXPECT_EQ(v.text, "\nde\n");
  EXPECT_EQ(v.selection.base, 3);
  EXPECT_EQ(v.selection.extent, 3);
  range(1, 5);  // "a|bc" .. "d|e"
  v = controller->plainTextEditingValue();
  EXPECT_EQ(v.text, "\nae\n");
  EXPECT_EQ(v.selection, (TextSelection{2, 2, controller->selection().affinity, false}));
  EXPECT_EQ(controller->inputSelection, v.selection);
  EXPECT_EQ(controller->plainTextEditingValueFull().text, "abc\nde\n");
}

TEST_F(ControllerTest, PlatformSelectionMovesWhileARangeExists) {
  make(kThreeLines);
  range(1, 5);
  controller->plainTextEditingValue();  // hands out a caret at value position 2
  controller->replaceText(3, 0, "", {.inSelection = TextSelection::collapsed(3)});
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(6, controller->selection().affinity));

  range(5, 2);  // anchor 5, extent 2
  controller->plainTextEditingValue();
  controller->replaceText(1, 0, "", {.inSelection = TextSelection{3, 1}});
  EXPECT_EQ(controller->selection().base, 5);
  EXPECT_EQ(controller->selection().extent, 1);
}

TEST_F(ControllerTest, PlatformCaretMapsToTheDocumentAndShiftKeepsTheAnchor) {
  make(kThreeLines);
  caret(5);
  controller->plainTextEditingValue();
  controller->replaceText(1, 0, "", {.inSelection = TextSelection::collapsed(1)});
  EXPECT_EQ(controller->selection().extent, 4);  // value position 1 = start of "de"
  caret(5);
  controller->keyStatus.shift = true;
  controller->replaceText(3, 0, "", {.inSelection = TextSelection::collapsed(3)});
  EXPECT_EQ(controller->selection().base, 5);
  EXPECT_EQ(controller->selection().extent, 6);
}

TEST_F(ControllerTest, RefusedInputPushesTheValueBack) {
  make(kThreeLines, {.operMode = VxeOperMode::single});
  const QString before = doc->toPlainText();
  int pushes = view.pushes;
  controller->replaceText(1, 0, "\n", {.inSelection = TextSelection::collapsed(2)});
  EXPECT_EQ(controller->events, QStringList{"nextFocus"});
  EXPECT_EQ(view.pushes, pushes + 1);

  controller->keyMode = VxeKeyMode::mindmap;
  controller->replaceText(1, 0, "x", {});
  EXPECT_EQ(view.pushes, pushes + 2);
  controller->keyMode = VxeKeyMode::normal;

  overlay.shown = true;
  VxeTunnel::install(std::make_unique<SelectionKeyHost>());
  controller->replaceText(1, 0, "f", {});
  EXPECT_EQ(view.pushes, pushes + 3);
  VxeTunnel::install(nullptr);

  scope->setEditMode(VxeEditMode::readOnly());
  controller->replaceText(1, 0, "x", {});
  EXPECT_EQ(view.pushes, pushes + 3);  // a read-only editor ignores the edit without pushing
  EXPECT_EQ(doc->toPlainText(), before);
}

TEST_F(ControllerTest, IgnoredInputIsLoggedByLengthOnly) {
  CaptureCl log;
  make(kThreeLines);
  controller->inputIgnoreOnce("bs");
  controller->replaceText(1, 0, "hunter2", {});
  EXPECT_FALSE(controller->ignoreInputOnce);
  EXPECT_TRUE(log.console.contains("ignore once inPos:1 del:0 insert:7 chars")) << log.console.toStdString();
  controller->replaceText(2, 0, "s3cret", {});
  EXPECT_FALSE(log.console.contains("hunter2"));
  EXPECT_FALSE(log.console.contains("s3cret"));
}

namespace {
// A legacy grid of three rows and two columns between two lines; cell (0, 1) may span rows.
std::string legacyGrid(int mergeV) {
  auto cell = [](int uid, const char *text, int merge) {
    std::string a = merge ? R"("a":{"p":1,"mergeV":)" + std::to_string(merge) + "}," : R"("a":{"p":1},)";
    return "{\"u\":" + std::to_string(uid) + "," + a + R"("c":[""],"l":[{"u":)" + std::to_string(uid + 1) +
           R"(,"c":[")" + text + "\"]}]}";
  };
  auto row = [](int uid, const std::string &a, const std::string &b) {
    return "{\"u\":" + std::to_string(uid) + R"(,"a":{"p":1},"c":[""],"l":[)" + a + "," + b + "]}";
  };
  return R"({"u":1,"c":[""],"l":[{"u":2,"c":["before"]},{"u":10,"a":{"blk":"grid","p":1},"c":["g"],"l":[)" +
         row(11, cell(12, "a", 0), cell(14, "b", mergeV)) + "," +
         row(16, cell(17, "c", 0), cell(19, "d", 0)) + "," + row(21, cell(22, "e", 0), cell(24, "f", 0)) +
         R"(]},{"u":30,"c":["after"]}]})";
}
}  // namespace

TEST_F(ControllerTest, LegacyGridCaretLeavesCellAndRowLines) {
  const std::string grid = legacyGrid(0);
  make(grid.c_str());
  // The load takes the rows and cells out of the positions; the redirect guards a grid whose
  // structure lines still take positions, so they are given back here.
  for (VxeLine *row : line(10)->children()) {
    row->setTextCounted(true);
    for (VxeLine *cell : row->children()) cell->setTextCounted(true);
  }
  caret(2);  // in "before"
  controller->events.clear();
  caret(line(12)->docOffset());  // onto the first cell's own line, coming from before the grid
  EXPECT_EQ(controller->focus().line, line(13));
  EXPECT_EQ(controller->selection().extent, line(13)->docOffset());
  EXPECT_EQ(controller->events, QStringList{"focus 2>13"});

  caret(line(12)->docOffset());  // back out of the cell's content: the line before the grid
  EXPECT_EQ(controller->focus().line, line(2));
  EXPECT_EQ(controller->selection().extent, 6);

  controller->events.clear();
  caret(line(11)->docOffset());  // a row line from outside: the row's first content line
  EXPECT_EQ(controller->focus().line, line(13));
  EXPECT_EQ(controller->events, QStringList{"focus 2>13"});

  caret(line(20)->docOffset());
  caret(line(16)->docOffset());  // back out of row 1: the end of row 0
  EXPECT_EQ(controller->focus().line, line(15));
  EXPECT_EQ(controller->selection().extent, line(15)->docOffset() + 1);
}

TEST_F(ControllerTest, LegacyGridCaretNeverStaysUnderAMergedCell) {
  const std::string grid = legacyGrid(2);  // cell (0, 1) covers (1, 1)
  make(grid.c_str());
  struct Case {
    qint64 fromUid;
    int fromOffset;
    qint64 toUid;
    int toOffset;
  } cases[] = {
      {18, 1, 15, 0},  // from the column on the left: the merged cell's start
      {30, 3, 15, 1},  // from outside the block: the old offset, at most the length
      {15, 1, 25, 1},  // out of the merged cell downwards: the first cell below the merge
  };
  for (const Case &c : cases) {
    caret(line(c.fromUid)->docOffset() + c.fromOffset);
    caret(line(20)->docOffset());
    EXPECT_EQ(controller->focus().line, line(c.toUid)) << "from " << c.fromUid;
    EXPECT_EQ(controller->focus().offset, c.toOffset) << "from " << c.fromUid;
  }
}

TEST_F(ControllerTest, BringIntoViewBuildsALazyGroupFirst) {
  make(kThreeLines);
  controller->silent = true;  // the caret is placed without bringing it into view
  caret(5);
  controller->silent = false;
  view.calls.clear();
  controller->focusBringIntoView(1);
  CoClock::advance(10);
  EXPECT_EQ(view.calls, QStringList{"show 3"});
  EXPECT_TRUE(controller->bringRunning());
  CoClock::advance(10);
  EXPECT_EQ(view.calls, (QStringList{"show 3", "bring 3 at 5 margin 60"}));
  EXPECT_FALSE(controller->bringRunning());
}

TEST_F(ControllerTest, BringIntoViewGivesUpAfterItsTicks) {
  CaptureCl log;
  make(kThreeLines);
  view.buildOnShow = false;
  controller->focusBringIntoView(0);
  CoClock::advance(21 * 10);
  EXPECT_TRUE(controller->bringRunning());
  EXPECT_EQ(view.calls.filter("show").size(), 21);
  CoClock::advance(10);
  EXPECT_FALSE(controller->bringRunning());
  EXPECT_TRUE(log.console.contains("over cnt"));
  controller->operMode = VxeOperMode::single;  // one-line fields never scroll
  controller->focusBringIntoView(0);
  EXPECT_FALSE(controller->bringRunning());
}

TEST_F(ControllerTest, ACaretMoveWhileBringingIntoViewStartsTheTicksOver) {
  CaptureCl log;
  make(kThreeLines);
  view.buildOnShow = false;
  controller->focusBringIntoView(0);
  CoClock::advance(15 * 10);
  ASSERT_EQ(view.calls.filter("show").size(), 15);
  controller->focusBringIntoView(2);
  // No tick acts within a period of the move, and the move gets its 21 ticks of its own.
  CoClock::advance(9);
  EXPECT_EQ(view.calls.filter("show").size(), 15);
  int ticks = 0;
  while (controller->bringRunning() && ticks < 40) {
    CoClock::advance(10);
    ++ticks;
  }
  EXPECT_EQ(view.calls.filter("show").size(), 15 + 21);
  EXPECT_GE(ticks, 22);
  EXPECT_TRUE(log.console.contains("over cnt"));
}

TEST_F(ControllerTest, DraggingARangeNearTheTopScrollsUpEvery300ms) {
  make(kThreeLines);
  view.offset = 120;
  overlay.pointer = QPointF(100, 20);  // 20 pixels below the top of the view
  range(1, 5);
  view.calls.clear();
  CoClock::advance(300);
  EXPECT_EQ(view.calls, QStringList{"scroll 70 in 100"});
  CoClock::advance(200);
  EXPECT_EQ(view.calls, (QStringList{"scroll 70 in 100", "drag"}));
  CoClock::advance(100);
  EXPECT_EQ(view.calls.last(), "scroll 20 in 100");
  overlay.pointer = QPointF(100, 300);  // the middle: nothing
  view.calls.clear();
  CoClock::advance(600);
  EXPECT_EQ(view.calls.filter("scroll").size(), 0);
  overlay.pointer.reset();
  caret(2);
}

TEST_F(ControllerTest, LegacyGridRangeAcrossCellsSelectsTheirRectangle) {
  const std::string grid = legacyGrid(0);
  make(grid.c_str());
  range(line(13)->docOffset(), line(13)->docOffset() + 1);  // inside one cell: none
  EXPECT_FALSE(controller->selCells);
  view.calls.clear();
  range(line(13)->docOffset(), line(25)->docOffset() + 1);  // cell (0, 0) to cell (2, 1)
  ASSERT_TRUE(controller->selCells);
  EXPECT_EQ(controller->selCells->table, line(10));
  EXPECT_EQ(controller->selCells->firstCell, line(12));
  EXPECT_EQ(controller->selCells->lastCell, line(24));
  EXPECT_TRUE(view.calls.contains("block 10"));
  caret(line(30)->docOffset());
  EXPECT_FALSE(controller->selCells);
}

TEST_F(ControllerTest, EnteringAndLeavingALegacyGridRebuildsIt) {
  const std::string grid = legacyGrid(0);
  make(grid.c_str());
  caret(2);
  view.calls.clear();
  caret(line(13)->docOffset());
  EXPECT_TRUE(view.calls.contains("block 10"));
  view.calls.clear();
  caret(line(15)->docOffset());  // within the grid: no rebuild for the focus change
  EXPECT_FALSE(view.calls.contains("block 10"));
  caret(line(30)->docOffset());
  EXPECT_TRUE(view.calls.contains("block 10"));
}

TEST_F(ControllerTest, ParagraphLinesRebuildTheirGroupAndSilentHidesFocusNotices) {
  make(
      R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1},"c":["head"],"l":[{"u":3,"c":["x"]}]},{"u":4,"c":["y"]}]})");
  caret(line(3)->docOffset());
  EXPECT_TRUE(view.calls.contains("group 2"));
  EXPECT_TRUE(view.calls.contains("para 3"));
  controller->silent = true;
  controller->events.clear();
  caret(line(4)->docOffset());
  EXPECT_TRUE(controller->events.filter("focus").size() == 1);  // the hook runs; the base does nothing
  int focusNotices = 0;
  controller->focusLineNoti.addListener(controller.get(), [&] { ++focusNotices; });
  caret(0);
  EXPECT_EQ(focusNotices, 0);
  controller->silent = false;
  caret(line(4)->docOffset());
  EXPECT_EQ(focusNotices, 1);
}

namespace {
// One user edit of kThreeLines ("abc", "de", ""), from a selection to the text and caret after
// it; one undo takes it back whole.
struct EditCase {
  const char *name;
  TextSelection sel;
  std::function<void(TestController &)> edit;
  const char *text;  // the document's plain text after the edit
  int caret;
  bool dropsNextInput = false;  // the platform's own echo of the key is not typed again
};
void typeAt(TestController &c, int index, int count, const QString &text, int after) {
  c.plainTextEditingValue();
  c.replaceText(index, count, text, {.inSelection = TextSelection::collapsed(after)});
}
}  // namespace

TEST_F(ControllerTest, EditsBecomeOneUndoStepEach) {
  const std::vector<EditCase> cases{
      {"a character typed at the caret", TextSelection::collapsed(1),
       [](auto &c) { typeAt(c, 2, 0, "x", 3); }, "axbc\nde\n", 2},
      {"a character typed over a range across two lines",
       {1, 5},
       [](auto &c) { typeAt(c, 2, 0, "x", 3); },
       "axe\n",
       2},
      {"a backward range typed over", {5, 1}, [](auto &c) { typeAt(c, 2, 0, "x", 3); }, "axe\n", 2},
      {"Enter splits the line", TextSelection::collapsed(2), [](auto &c) { typeAt(c, 3, 0, "\n", 4); },
       "ab\nc\nde\n", 3},
      {"Backspace deletes the character before the caret", TextSelection::collapsed(2),
       [](auto &c) { c.keyBackspace(); }, "ac\nde\n", 1},
      {"Delete deletes the character after the caret", TextSelection::collapsed(2),
       [](auto &c) { c.keyDelete(); }, "ab\nde\n", 2},
      {"Delete during a composition still deletes (Backspace is left to the input method)",
       TextSelection::collapsed(2),
       [](auto &c) {
         c.composing = true;
         c.keyDelete();
       },
       "ab\nde\n", 2},
      {"Backspace at a line start joins it to the line before", TextSelection::collapsed(4),
       [](auto &c) { c.keyBackspace(); }, "abcde\n", 3},
      {"Delete at a line end joins the next line", TextSelection::collapsed(3),
       [](auto &c) { c.keyDelete(); }, "abcde\n", 3},
      {"Backspace deletes a range", {1, 5}, [](auto &c) { c.keyBackspace(); }, "ae\n", 1, true},
      {"Delete deletes a range", {5, 1}, [](auto &c) { c.keyDelete(); }, "ae\n", 1, true},
  };
  for (const EditCase &k : cases) {
    SCOPED_TRACE(k.name);
    make(kThreeLines);
    controller->updateSelection(k.sel);
    k.edit(*controller);
    EXPECT_EQ(doc->toPlainText(), k.text);
    EXPECT_EQ(controller->selection().extent, k.caret);
    EXPECT_TRUE(controller->selection().isCollapsed());
    EXPECT_EQ(controller->ignoreInputOnce, k.dropsNextInput);
    ASSERT_FALSE(doc->undoList.empty());
    doc->actUndoCont(controller->selection().extent);
    EXPECT_EQ(doc->toPlainText(), "abc\nde\n");
    EXPECT_TRUE(doc->undoList.empty());
  }
}

// Tab at a line start asks for the indent command and types nothing; a refused indent leaves
// neither an undo step nor a cleared redo list. A tab elsewhere is typed.
TEST_F(ControllerTest, TabAtALineStartIndentsAndRecordsNothingOfItsOwn) {
  struct Case {
    const char *name;
    int caret;
    bool shift;
    bool indentTaken;
    QString text;
    QStringList events;
  };
  const Case cases[] = {
      {"a refused indent", 4, false, false, "abc\nde\n", {"levelDown"}},
      {"a taken indent", 4, false, true, "abc\nde\n", {"levelDown"}},
      {"Shift outdents", 4, true, false, "abc\nde\n", {"levelUp"}},
      {"inside the line the tab is text", 5, false, false, "abc\nd\te\n", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    make(kThreeLines);
    typeAt(*controller, 2, 0, "x", 3);  // a step to undo, so the redo list can be checked
    doc->actUndoCont(controller->selection().extent);
    ASSERT_FALSE(doc->redoList.empty());
    caret(c.caret);
    controller->events.clear();
    controller->actionResult = c.indentTaken;
    controller->keyStatus.shift = c.shift;
    const int pushes = view.pushes;
    const int at = c.caret - line(3)->docOffset() + 1;  // the caret in the platform value
    controller->replaceText(at, 0, "\t", {.inSelection = TextSelection::collapsed(at + 1)});
    EXPECT_EQ(doc->toPlainText(), c.text);
    EXPECT_EQ(controller->events.filter(QRegularExpression("^level")), c.events);
    if (c.events.isEmpty()) continue;
    EXPECT_TRUE(doc->undoList.empty());
    EXPECT_FALSE(doc->redoList.empty());
    EXPECT_GT(view.pushes, pushes);  // the tab goes back out of the platform value
    EXPECT_EQ(controller->plainTextEditingValue().text, "\nde\n");
  }
}

// A peer's record that takes the caret's line out of the tree leaves the caret at the nearest
// live place, and the next key types there (not at the old number, inside another line).
TEST_F(ControllerTest, APeerTakingTheCaretsLineAwayMovesTheCaretToALivePlace) {
  // "top" (2), "head" (3) holding "child" (4), "after" (5).
  const char *note =
      R"({"u":1,"c":[""],"l":[{"u":2,"c":["top"]},{"u":3,"c":["head"],"l":[{"u":4,"c":["child"]}]},)"
      R"({"u":5,"c":["after"]}]})";
  struct Case {
    const char *name;
    qint64 caretLine;
    int caretOffset;
    std::function<CharOp()> record;
    qint64 typedLine;
    QString typed;
  };
  const Case cases[] = {
      {"an ancestor deleted with its children", 4, 2, [] { return CharOp::delLine(0, 3, true); }, 5,
       "Xafter"},
      {"the line itself deleted", 4, 2, [] { return CharOp::delLine(0, 4, false); }, 3, "Xhead"},
      {"the line joined into the one before", 5, 2, [] { return CharOp::upLine(0, 5, std::nullopt, 4); }, 4,
       "childafXter"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    make(note);
    caret(line(c.caretLine)->docOffset() + c.caretOffset);
    ASSERT_EQ(controller->focus().line, line(c.caretLine));
    CharOp op = c.record();
    doc->charOpDo(OpFrom::peer(7), op, std::nullopt, 0);
    ASSERT_NE(controller->focus().line, nullptr);
    EXPECT_TRUE(controller->focus().line->inTree());
    const EditingValue v = controller->plainTextEditingValue();
    const int at = v.selection.extent;
    controller->replaceText(at, 0, "X", {.inSelection = TextSelection::collapsed(at + 1)});
    EXPECT_EQ(line(c.typedLine)->text(), c.typed);
  }
}

TEST_F(ControllerTest, TypingIntoAnEmptyDocument) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"c":[""]}]})");
  EditingValue v = controller->plainTextEditingValue();
  EXPECT_EQ(v.text, "\n\n");
  EXPECT_EQ(v.selection.extent, 1);
  const qint64 next = doc->genUndoUid() + 1;  // the id the edit will take
  controller->replaceText(1, 0, "x", {.inSelection = TextSelection::collapsed(2)});
  EXPECT_EQ(line(2)->text(), "x");
  ASSERT_FALSE(doc->undoList.empty());
  for (const UndoItem &u : doc->undoList) EXPECT_EQ(*u.uid, next);
  v = controller->plainTextEditingValue();
  EXPECT_EQ(v.text, "\nx\n");
  EXPECT_EQ(v.selection, TextSelection::collapsed(2, v.selection.affinity));
}

TEST_F(ControllerTest, TheFirstCharacterOfATypedGroupLineRebuildsTheGroup) {
  make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"p":1,"t":"bullet"},"c":["list"],"l":[{"u":3,"c":[""]}]}]})");
  const int at = line(3)->docOffset();
  caret(at);
  view.calls.clear();
  typeAt(*controller, 1, 0, "x", 2);
  EXPECT_TRUE(view.calls.contains("group 2")) << view.calls.join(", ").toStdString();
  EXPECT_FALSE(view.calls.contains("line 3"));
  view.calls.clear();
  controller->keyBackspace();  // the last character goes: the group's marker changes again
  EXPECT_EQ(line(3)->text(), "");
  EXPECT_TRUE(view.calls.contains("group 2")) << view.calls.join(", ").toStdString();
}

TEST_F(ControllerTest, BackspaceAndDeleteClearACellSelectionInOneStep) {
  for (bool backspace : {true, false}) {
    SCOPED_TRACE(backspace ? "Backspace" : "Delete");
    make(R"({"u":1,"c":[""],"l":[{"u":2,"a":{"blk":"grid2","gridTy":"t","p":1},"c":[""],"l":[
            {"u":3,"a":{"gridTy":"r","p":1},"c":[""],"l":[
              {"u":4,"a":{"gridTy":"c","p":1},"c":[""],"l":[{"u":5,"c":["ab"]},{"u":9,"c":["more"]}]},
              {"u":6,"a":{"gridTy":"c","p":1},"c":[""],"l":[{"u":7,"c":["cd"]}]}]}]},
            {"u":8,"c":["after"]}]})");
    range(line(5)->docOffset(), line(7)->docOffset() + 1);
    ASSERT_TRUE(controller->selCells);
    view.calls.clear();
    EXPECT_TRUE(backspace ? controller->keyBackspace() : controller->keyDelete());
    EXPECT_EQ(line(5)->text(), "");
    EXPECT_EQ(line(7)->text(), "");
    EXPECT_EQ(line(9), nullptr);  // a cell keeps its first line only
    EXPECT_EQ(line(8)->text(), "after");
    EXPECT_TRUE(view.calls.contains("block 2"));
    EXPECT_EQ(controller->selection(),
              TextSelection::collapsed(line(7)->docOffset(), controller->selection().affinity));
    EXPECT_EQ(controller->lastSource, ChangeSource::remote);
    EXPECT_TRUE(controller->ignoreInputOnce);
    EXPECT_FALSE(controller->selCells);
    doc->actUndoCont(controller->selection().extent);
    EXPECT_EQ(line(5)->text(), "ab");
    EXPECT_EQ(line(7)->text(), "cd");
    ASSERT_NE(line(9), nullptr);
    EXPECT_EQ(line(9)->text(), "more");
    EXPECT_TRUE(doc->undoList.empty());
  }
}
