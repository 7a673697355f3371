// Caret moves on documents without views (every line one row): characters, words, lines through
// grids, legacy tables, hidden answers, and the column-width keys.
#include "vxdoc/tests/replay_diff_catcher.h"
#include "vxedit/controller/text_util.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/controller_fixture.h"

namespace {
using namespace VxeKeys;

/// Line maps with fresh uids: lines, version-2 tables, and a root around them.
class Maps {
 public:
  Json line(const std::string &text, Json attr = Json::object(), Json children = Json()) {
    Json m{{"u", ++uid_}, {"a", std::move(attr)}, {"c", {text}}};
    if (!children.is_null()) m["l"] = std::move(children);
    return m;
  }
  /// A table of cells holding one line "r.c" each; `cellAttr` adds to a cell's attributes.
  Json table(int rows, int cols, const std::function<Json(int, int)> &cellAttr = {},
             Json attr = Json::object()) {
    Json rs = Json::array();
    for (int r = 0; r < rows; ++r) {
      Json cs = Json::array();
      for (int c = 0; c < cols; ++c) {
        Json a = cellAttr ? cellAttr(r, c) : Json::object();
        a["gridTy"] = "c", a["doc"] = "num";
        cs.push_back(line("c", a, Json::array({line(std::to_string(r) + "." + std::to_string(c))})));
      }
      rs.push_back(line("r", {{"gridTy", "r"}}, cs));
    }
    attr["gridTy"] = "t";
    return line("", std::move(attr), rs);
  }
  Json blockTable(int rows, int cols, const std::function<Json(int, int)> &cellAttr = {}) {
    return table(rows, cols, cellAttr, Json{{"blk", "grid2"}, {"cellW", 300}});
  }
  /// "before", the lines, "after".
  Json root(std::vector<Json> lines) {
    Json l = Json::array({line("before")});
    for (Json &x : lines) l.push_back(std::move(x));
    l.push_back(line("after"));
    return Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", l}};
  }

 private:
  qint64 uid_ = 1;
};

/// The fixture's controller records arrowLeft; this one moves.
class NavController : public TestController {
 public:
  using TestController::TestController;
  void keyArrowLeft() override { VxeController::keyArrowLeft(); }
};

class CaretNavTest : public ControllerTest {
 protected:
  /// Loads the root into a controller whose arrow keys are the editor's own.
  void makeJson(const Json &root) {
    scope.reset(), controller.reset();
    doc = std::make_unique<RecordingDoc>();
    doc->initRoot(root, false);
    controller = std::make_unique<NavController>(doc.get(), InterfaceMode::mouse, ControllerOpt{});
    controller->useVx = false;
    scope =
        std::make_unique<VxeScope>(controller.get(), &focusNode, nullptr, nullptr, VxeEditMode::editable());
    scope->selectionKey.attach(&overlay);
    scope->textKey.attach(&view);
  }
  bool press(VxeLogicalKey k, KeyStatus m = {}) {
    return controller->handleKey(VxeKeyEvent{k, m.alt, m.ctrl, m.shift, m.meta, true});
  }
  /// The caret's line text and offset in it.
  std::pair<QString, int> at() {
    const LinePos &f = controller->focus();
    return {f.line->text(), int(f.offset)};
  }
  void caretIn(VxeLine *l, int offset = 0) { caret(l->docOffset() + offset); }
  VxeLine *byText(const QString &text) {
    VxeLine *found = nullptr;
    doc->root()->lineVisit([&](VxeLine *l) {
      if (l->text() == text && !found) found = l;
      return true;
    });
    EXPECT_TRUE(found) << text.toStdString();
    return found;
  }
  Maps m;
};

}  // namespace

TEST(TextUtil, WordPositionsAndBoundaries) {
  const QString two = "hello world";
  struct Case {
    int from, next, prev;
  };
  for (const Case c :
       {Case{0, 5, 0}, Case{4, 6, 0}, Case{5, 11, 0}, Case{11, 11, 6}, Case{8, 11, 6}, Case{6, 11, 0}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(textWordNextPos(two, c.from), c.next);
    EXPECT_EQ(textWordPrevPos(two, c.from), c.prev);
  }
  EXPECT_EQ(wordBoundary("a.b", 2), (TextRange{2, 3}));
  EXPECT_EQ(wordBoundary(".bb", 1), (TextRange{1, 3}));
  EXPECT_EQ(wordBoundary("say (hi) now", 6), (TextRange{5, 7}));
  EXPECT_EQ(wordBoundary("", 0), (TextRange{0, 0}));
}

TEST_F(CaretNavTest, LeftAndRightByCharacterAndWord) {
  makeJson(Json::parse(R"({"u":1,"c":[""],"l":[{"u":2,"c":["hello world"]},{"u":3,"c":["x"]}]})"));

  const TextSelection start = controller->selection();
  press(arrowLeft, {.shift = true});  // at 0: nothing
  EXPECT_EQ(controller->selection(), start);
  press(arrowLeft);
  EXPECT_EQ(controller->selection().extent, 0);
  press(arrowRight, {.ctrl = true});
  EXPECT_EQ(controller->selection().extent, 5);
  press(arrowRight, {.ctrl = true, .shift = true});
  EXPECT_EQ(controller->selection(), (TextSelection{5, 11}));
  press(arrowRight, {.ctrl = true});  // at the row's end: one further, onto the next line
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(12));
  press(arrowLeft, {.ctrl = true});  // at the row's start: one back
  EXPECT_EQ(controller->selection().extent, 11);
  press(arrowLeft, {.ctrl = true});
  EXPECT_EQ(controller->selection().extent, 6);
  press(arrowRight, {.shift = true});
  EXPECT_EQ(controller->selection(), (TextSelection{6, 7}));
  press(arrowLeft);
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(6));
  press(arrowRight, {.alt = true, .ctrl = true});  // nothing
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(6));
}

TEST_F(CaretNavTest, UpAndDownKeepTheColumnAndLoseItOnAShortLine) {
  makeJson(Json::parse(
      R"({"u":1,"c":[""],"l":[{"u":2,"c":["abcdef"]},{"u":3,"c":["ab"]},{"u":4,"c":["abcdef"]}]})"));
  caretIn(line(2), 5);
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"ab", 2}));
  press(arrowDown);  // the column is the short line's now
  EXPECT_EQ(at(), (std::pair<QString, int>{"abcdef", 2}));
  press(arrowDown);  // the last line: its end
  EXPECT_EQ(at(), (std::pair<QString, int>{"abcdef", 6}));
  caretIn(line(2), 4);
  press(arrowUp);  // the first line: offset 0
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(0));
  caretIn(line(3), 1);
  press(arrowUp, {.shift = true});
  EXPECT_EQ(controller->selection(), (TextSelection{8, 1}));
  press(arrowDown, {.alt = true, .ctrl = true});
  EXPECT_EQ(controller->selection(), (TextSelection{8, 1}));
}

TEST_F(CaretNavTest, DownAndUpThroughALegacyGridWithAVerticalMerge) {
  // Rows of two cells "r.c"; cell 0.0 spans two rows, so 1.0 lies under it.
  auto cell = [&](const std::string &text, Json attr = Json::object()) {
    attr["doc"] = "num";
    return m.line("c", attr, Json::array({m.line(text)}));
  };
  Json rows = Json::array();
  for (int r = 0; r < 3; ++r)
    rows.push_back(
        m.line("r", Json::object(),
               Json::array({cell(std::to_string(r) + ".0", r == 0 ? Json{{"mergeV", 2}} : Json::object()),
                            cell(std::to_string(r) + ".1")})));
  makeJson(m.root({m.line("", {{"blk", "grid"}}, rows)}));
  caretIn(byText("0.0"), 1);
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"2.0", 1}));
  press(arrowDown);  // from the last row out of the table
  EXPECT_EQ(at(), (std::pair<QString, int>{"after", 1}));
  caretIn(byText("2.0"));
  press(arrowUp);  // the merged cell above spans down to this row
  EXPECT_EQ(at().first, "0.0");
  caretIn(byText("1.1"));
  press(arrowUp);
  EXPECT_EQ(at().first, "0.1");
  caretIn(byText("before"));
  press(arrowDown);  // the block line is passed: into the first cell
  EXPECT_EQ(at().first, "0.0");
}

TEST_F(CaretNavTest, Grid2MergedCellsAndTheRootTable) {
  // 3 x 2; cell 1.0 spans two columns and two rows, covering 1.1, 2.0 and 2.1.
  makeJson(m.root({m.blockTable(3, 2, [](int r, int c) {
    return r == 1 && c == 0 ? Json{{"mergeH", 2}, {"mergeV", 2}} : Json::object();
  })}));
  caretIn(byText("0.1"), 2);
  press(arrowDown);  // the cell below is covered: the covering cell
  EXPECT_EQ(at(), (std::pair<QString, int>{"1.0", 2}));
  caretIn(byText("1.0"));
  press(arrowUp);
  EXPECT_EQ(at().first, "0.0");
  press(arrowUp);  // the first row of the root's own table: the root
  EXPECT_EQ(controller->focus().line, byText("0.0")->parent()->parent()->parent());
  press(arrowUp);
  EXPECT_EQ(at().first, "before");
}

TEST_F(CaretNavTest, Grid2NestedTableIsLeftBelowItsLastRow) {
  Json inner = m.table(2, 1);
  Json cell =
      m.line("c", {{"gridTy", "c"}, {"doc", "num"}}, Json::array({m.line("top"), inner, m.line("below")}));
  Json row = m.line("r", {{"gridTy", "r"}}, Json::array({cell}));
  makeJson(m.root({m.line("", {{"blk", "grid2"}, {"gridTy", "t"}, {"cellW", 300}}, Json::array({row}))}));
  caretIn(byText("0.0"));
  press(arrowDown);
  EXPECT_EQ(at().first, "1.0");
  press(arrowDown);
  EXPECT_EQ(at().first, "below");
  press(arrowUp);
  EXPECT_EQ(at().first, "1.0");
}

TEST_F(CaretNavTest, HiddenAnswersAreSkipped) {
  makeJson(m.root({m.line("question", {{"qna", true}}, Json::array({m.line("answer")})), m.line("next")}));
  caretIn(byText("before"), 3);
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"question", 3}));
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"next", 3}));
  press(arrowUp);  // up onto the answer's line lands on the question
  EXPECT_EQ(at().first, "question");
  caretIn(byText("question"), 8);
  press(arrowRight);
  EXPECT_EQ(at(), (std::pair<QString, int>{"next", 0}));
  press(arrowLeft);  // back at the start of the line after the question: onto the question's end
  EXPECT_EQ(at(), (std::pair<QString, int>{"question", 8}));
  byText("question")->qnaSafe().showA = true;
  caretIn(byText("before"), 3);
  press(arrowDown), press(arrowDown);
  EXPECT_EQ(at().first, "answer");
}

// An answer of several levels: the line above the one after it is the answer's deepest line.
TEST_F(CaretNavTest, HiddenAnswersWithChildrenAreSkippedWhole) {
  Json deep = m.line("answer", Json::object(),
                     Json::array({m.line("deep", Json::object(), Json::array({m.line("deeper")}))}));
  Json inner = m.line("inner question", {{"qna", true}}, Json::array({m.line("inner answer")}));
  Json shown = m.line("shown", {{"qna", true}}, Json::array({m.line("shown answer"), inner}));
  makeJson(m.root({m.line("question", {{"qna", true}}, Json::array({deep})), m.line("next"), shown}));
  byText("shown")->qnaSafe().showA = true;
  caretIn(byText("next"), 2);
  press(arrowUp);
  EXPECT_EQ(at(), (std::pair<QString, int>{"question", 2}));
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"next", 2}));
  caretIn(byText("next"), 0);
  press(arrowLeft);
  EXPECT_EQ(at(), (std::pair<QString, int>{"question", 8}));
  press(arrowRight);
  EXPECT_EQ(at(), (std::pair<QString, int>{"next", 0}));
  // A hidden answer inside a shown one: Up from the line after the shown question's subtree.
  caretIn(byText("after"), 1);
  press(arrowUp);
  EXPECT_EQ(at(), (std::pair<QString, int>{"inner question", 1}));
  press(arrowDown);
  EXPECT_EQ(at(), (std::pair<QString, int>{"after", 1}));
}

TEST_F(CaretNavTest, LegacyTableWidthKeysWriteWithoutUndo) {
  auto cell = [&](const std::string &text, int w) {
    return m.line("c", {{"doc", "num"}, {"cellW", w}}, Json::array({m.line(text)}));
  };
  ReplayDiffCatcher legacyTwin;  // the self-check twin loads the legacy table converted
  Json rows = Json::array({m.line("r", Json::object(), Json::array({cell("a", 40), cell("b", 30)})),
                           m.line("r", Json::object(), Json::array({cell("c", 0), cell("d", 0)}))});
  makeJson(m.root({m.line("", {{"blk", "grid"}}, rows)}));
  VxeLine *table = byText("a")->parent()->parent()->parent();
  table->attrSetStr(LineAttr::blk, "tbl");  // loading converts legacy tables; the keys meet stored ones
  const size_t undo = doc->undoList.size();
  caretIn(byText("c"));
  press(arrowLeft, {.alt = true, .shift = true});
  EXPECT_EQ(byText("a")->parent()->attrGetInt(LineAttr::cellW), 20);
  press(arrowLeft, {.alt = true, .shift = true});  // 20 is not above 30
  EXPECT_EQ(byText("a")->parent()->attrGetInt(LineAttr::cellW), 20);
  caretIn(byText("d"));
  press(arrowRight, {.alt = true, .shift = true});
  EXPECT_EQ(byText("b")->parent()->attrGetInt(LineAttr::cellW), 50);
  EXPECT_EQ(doc->undoList.size(), undo);
  EXPECT_TRUE(controller->ignoreInputOnce);
  EXPECT_TRUE(view.calls.contains("group " + QString::number(table->uid)));
  scope.reset(), controller.reset(), doc.reset();  // while the twin's differences are still caught
}

// A move to the next or previous line takes that line's place from the focus line's instead of
// looking it up; at every step down and back up through nested lists, a folded line, a
// description, a table and hidden answers the focus must be what a look-up finds.
TEST_F(CaretNavTest, EveryStepsFocusIsWhatALookUpFinds) {
  Json folded = m.line("folded", {{"f", 1}}, Json::array({m.line("hidden child")}));
  Json withDesc = m.line("owner", Json::object(), Json::array({m.line("child")}));
  withDesc["desc"] = m.line("the description");
  Json question = m.line("question", {{"qna", true}}, Json::array({m.line("answer")}));
  makeJson(
      m.root({m.line("list", Json::object(),
                     Json::array({m.line("a", Json::object(), Json::array({m.line("a.1"), m.line("a.2")})),
                                  m.line("b")})),
              folded, withDesc, m.blockTable(2, 2), question, m.line(""), m.line("last")}));
  auto check = [&](int step) {
    const LinePos f = controller->focus();
    const std::optional<LinePos> found = doc->lineByPos(controller->selection().extent);
    ASSERT_TRUE(found) << step;
    EXPECT_EQ(f.line, found->line) << step;
    EXPECT_EQ(f.lineIdx, found->lineIdx) << step;
    EXPECT_EQ(f.offset, found->offset) << step;
  };
  caret(0);
  int steps = 0;
  for (int last = -1; controller->selection().extent != last && steps < 100; ++steps) {
    last = controller->selection().extent;
    press(arrowDown);
    check(steps);
  }
  EXPECT_GT(steps, 10);
  for (int last = -1; controller->selection().extent != last && steps < 200; ++steps) {
    last = controller->selection().extent;
    press(arrowUp);
    check(steps);
  }
  EXPECT_EQ(controller->selection().extent, 0);
}
