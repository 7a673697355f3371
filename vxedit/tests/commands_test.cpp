// The command dispatcher and the commands over lines: the number table, the end-line rule,
// word deletions, check boxes, questions and translation, folding, separators and splits,
// and undo and redo with the caret restored after the frame.
#include <gtest/gtest.h>

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/commands/clip_share.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

using A = VxeAction;

TEST(VxeActionTable, NumbersNameTheirCommandsWithGapsAt66And120) {
  int count = 0;
  for (int i = -1; i <= 145; ++i)
    if (vxeActionFromIndex(i)) ++count;
  EXPECT_EQ(count, 142);
  EXPECT_FALSE(vxeActionFromIndex(66));
  EXPECT_FALSE(vxeActionFromIndex(120));
  EXPECT_FALSE(vxeActionFromIndex(144));
  struct Case {
    int number;
    VxeAction action;
  };
  for (const Case &k :
       {Case{0, A::clipCopy}, Case{20, A::fontBold}, Case{65, A::columnDelete}, Case{67, A::cellUp},
        Case{119, A::separateNonGroupLine}, Case{121, A::tableCopy}, Case{143, A::confirm}})
    EXPECT_EQ(vxeActionFromIndex(k.number), k.action) << k.number;
  EXPECT_EQ(toString(A::fontRed), "VxeAction.fontRed");
}

TEST_F(CommandTest, CommandsLeftToTheApplicationAnswerFalseAndChangeNothing) {
  make(lines({"abc", "de"}));
  caretIn(line(2), 1);
  const Json before = stored(*doc);
  for (VxeAction a : {A::paperDelete,   A::comment,       A::quote,          A::gridDelete,  A::insertObject,
                      A::insertDoc,     A::link,          A::alarm,          A::script,      A::showToc,
                      A::lineTag,       A::doc,           A::tableCopy,      A::tableDelete, A::boxDelete,
                      A::msDelete,      A::unlink,        A::openInBrowser,  A::heading,     A::headingLevel1,
                      A::headingLevel2, A::headingLevel3, A::horizontalRule, A::image,       A::cameraImage,
                      A::galleryImage,  A::confirm})
    EXPECT_FALSE(run(a)) << vxeActionName(a);
  EXPECT_EQ(stored(*doc), before);
}

TEST_F(CommandTest, OnTheEndLineOnlyPasteAndUndoRunAndThePasteUndoesWithItsLine) {
  make(lines({"abc"}), true);
  VxeLine *end = doc->root()->last();
  ASSERT_TRUE(end->isEndLine());
  caretIn(end, 0);
  EXPECT_FALSE(run(A::fontBold));
  EXPECT_FALSE(run(A::delLine));
  const Json before = stored(*doc);
  g_clip() = ClipShare{};
  controller->exClipboardSet("xyz", "");
  EXPECT_TRUE(run(A::clipPaste));
  ASSERT_EQ(doc->root()->childrenCount(), 3);
  EXPECT_EQ(doc->root()->children()[1]->text(), "xyz");
  EXPECT_TRUE(doc->root()->last()->isEndLine());
  EXPECT_EQ(caret(), doc->root()->children()[1]->docOffset() + 3);
  EXPECT_TRUE(run(A::undo));
  EXPECT_EQ(stored(*doc), before);
}

TEST_F(CommandTest, WordDeletionsJoinLinesAtTheirEdgesAndTakeWholeWords) {
  make(lines({"ab cd", "ef"}));
  caretIn(line(2), 5);
  EXPECT_TRUE(run(A::deleteWord));
  EXPECT_EQ(line(2)->text(), "ab cdef");

  make(lines({"ab cd", "ef"}));
  caretIn(line(3), 0);
  EXPECT_TRUE(run(A::deletePrevWord));
  EXPECT_EQ(line(2)->text(), "ab cdef");

  make(lines({"ab cd", "ef"}));
  caretIn(line(2), 5);
  EXPECT_TRUE(run(A::deletePrevWord));
  EXPECT_EQ(line(2)->text(), "ab ");
  EXPECT_EQ(caret(), 3);
}

TEST_F(CommandTest, LeftAndRightStopAtTheDocumentEnds) {
  make(lines({"ab", "c"}));
  caretIn(line(2), 0);
  EXPECT_FALSE(run(A::left));
  EXPECT_EQ(caret(), 0);
  EXPECT_TRUE(run(A::right));
  EXPECT_EQ(caret(), 1);
  controller->keyStatus.shift = true;
  EXPECT_TRUE(run(A::right));
  EXPECT_EQ(controller->selection(), (TextSelection{1, 2, controller->selection().affinity}));
}

TEST_F(CommandTest, CheckLineOverSeveralLinesIsOneStepThatBoxesAllOrClearsAll) {
  Json root = lines({"a", "b", "c"});
  root["l"][0]["a"]["lc"] = 0;
  root["l"][1]["a"]["lc"] = 1;
  make(root);
  rangeOver(line(2), 0, line(4), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::checkLine)); });
  for (qint64 uid : {2, 3, 4}) EXPECT_EQ(line(uid)->attrGetInt(LineAttr::lc), 0) << uid;
  EXPECT_TRUE(run(A::checkLine));
  for (qint64 uid : {2, 3, 4}) EXPECT_EQ(line(uid)->attrGetInt(LineAttr::lc), -1) << uid;
}

TEST_F(CommandTest, QnaMarksTheNonEmptyLinesAndGivesEachAnAnswerLineInOneStep) {
  make(lines({"q1", "", "q3"}));
  rangeOver(line(2), 0, line(4), 2);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::qna)); });
  EXPECT_TRUE(line(2)->attrGetBool(LineAttr::qna));
  EXPECT_FALSE(line(3)->attrGetBool(LineAttr::qna));
  EXPECT_TRUE(line(4)->attrGetBool(LineAttr::qna));
  EXPECT_EQ(line(2)->childrenCount(), 1);
  EXPECT_EQ(line(4)->childrenCount(), 1);
  rangeOver(line(2), 0, line(4), 2);
  EXPECT_TRUE(run(A::qna));  // all question lines already: the flag goes from all
  EXPECT_FALSE(line(2)->attrGetBool(LineAttr::qna));
  EXPECT_FALSE(line(4)->attrGetBool(LineAttr::qna));
}

class EchoTranslator : public VxeTunnel {
 public:
  QCoro::Task<QString> transDo(QString text) override { co_return "T:" + text; }
};

TEST_F(CommandTest, TranslationPassesOverAQuestionWithoutAnAnswerLine) {
  Json root = lines({"one", "two"});
  root["l"][0]["a"]["qna"] = true;  // no answer line
  root["l"][1]["a"]["qna"] = true;
  root["l"][1]["l"] = Json::array({Json{{"u", 9}, {"a", {{"p", 1}}}, {"c", {"old"}}}});
  make(root);
  VxeTunnel::install(std::make_unique<EchoTranslator>());
  rangeOver(line(2), 0, line(3), 3);
  EXPECT_TRUE(run(A::trans));
  QCoreApplication::processEvents();
  VxeTunnel::install(nullptr);
  // Which side of a card shows is each user's own study state, kept out of the records.
  doc->replayTwin()->lineByUid(3)->qnaSafe().showA = true;
  EXPECT_EQ(line(2)->childrenCount(), 0);
  EXPECT_EQ(line(9)->text(), "T:two");
  EXPECT_TRUE(line(3)->qnaSafe().showA);
}

TEST_F(CommandTest, FoldMakesALineFoldableAndFoldedThenUnfoldsIt) {
  Json root = lines({"parent", "plain"});
  root["l"][0]["a"]["f"] = -1;
  root["l"][0]["l"] = Json::array({Json{{"u", 9}, {"a", {{"p", 1}}}, {"c", {"child"}}}});
  root["l"][1]["a"]["f"] = -1;
  make(root);
  caretIn(line(2), 0);
  EXPECT_TRUE(run(A::fold));
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::f), 1);
  EXPECT_TRUE(run(A::fold));
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::f), 0);
  caretIn(line(3), 0);
  EXPECT_TRUE(run(A::foldable));  // a childless line that cannot fold stays so
  EXPECT_EQ(line(3)->attrGetInt(LineAttr::f), -1);
}

TEST_F(CommandTest, SeparatorAddsASeparatorLineAfterTextAndTurnsItBack) {
  make(lines({"abc", "next"}));
  caretIn(line(2), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::separator)); });
  VxeLine *sep = line(2)->siblingNext();
  ASSERT_NE(sep, line(3));
  EXPECT_EQ(sep->attrGetInt(LineAttr::sp), 1);
  EXPECT_EQ(line(2)->text(), "abc");
  EXPECT_EQ(caret(), sep->docOffset());
  caretIn(sep, 0);  // the step's undo and redo ran past the controller
  EXPECT_TRUE(run(A::separator));
  EXPECT_EQ(sep->attrGetInt(LineAttr::sp), -1);
}

TEST_F(CommandTest, SplitsCutTheLineAtTheCaretAndMoveTheCaretToTheNewLine) {
  make(lines({"abcd"}));
  caretIn(line(2), 1);
  EXPECT_TRUE(run(A::separateNonGroupLine));
  VxeLine *next = line(2)->lineNext();
  ASSERT_TRUE(next);
  EXPECT_EQ(line(2)->text(), "a");
  EXPECT_EQ(next->text(), "bcd");
  EXPECT_EQ(caret(), next->docOffset());
}

TEST_F(CommandTest, UndoAndRedoPutTheCaretBackAfterTheFrame) {
  make(lines({"abc", "de"}));
  caretIn(line(3), 1);
  EXPECT_TRUE(run(A::delLine));
  EXPECT_FALSE(line(3));
  caretIn(line(2), 0);
  EXPECT_TRUE(controller->handleAction(A::undo, &context));
  ASSERT_TRUE(line(3));
  EXPECT_EQ(caret(), 0) << "the caret waits for the frame";
  QCoreApplication::processEvents();
  EXPECT_EQ(caret(), line(3)->docOffset() + 1);
  EXPECT_TRUE(run(A::redo));
  EXPECT_FALSE(line(3));
  caretIn(line(2), 0);
  EXPECT_TRUE(controller->handleAction(A::undo, nullptr)) << "without a view nothing is undone";
  EXPECT_FALSE(line(3));
}

}  // namespace

namespace {

TEST_F(CommandTest, ExpressionTurnsTheCaretsLineIntoAnExpressionInOneStep) {
  make(lines({"1+2", "x y"}));
  caretIn(line(2), 1);
  expectOneStep(*doc, [&] { EXPECT_TRUE(run(A::expression)); });
  EXPECT_EQ(line(2)->text(), "1+2=RESULT");
  EXPECT_TRUE(line(2)->attrGetBool(LineAttr::exp));
  EXPECT_EQ(line(2)->styleGet(0, "expression"), "e");
  EXPECT_EQ(caret(), line(2)->docOffset());
  rangeOver(line(2), 1, line(3), 1);
  EXPECT_FALSE(run(A::expression)) << "a range over two lines";
}

TEST_F(CommandTest, CheckChangeTicksAndInlineBoxesGoInAtTheCaret) {
  Json root = lines({"task"});
  root["l"][0]["a"]["lc"] = 0;
  make(root);
  caretIn(line(2), 2);
  EXPECT_TRUE(run(A::checkChange));
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), 1);
  EXPECT_TRUE(run(A::checkChange));
  EXPECT_EQ(line(2)->attrGetInt(LineAttr::lc), 0);
  const int length = line(2)->length();
  caretIn(line(2), 2);
  EXPECT_TRUE(run(A::checkInline));
  EXPECT_EQ(line(2)->length(), length + 1);
  EXPECT_EQ(caret(), line(2)->docOffset() + 3) << "the caret moves past the box after the frame";
  EXPECT_GT(overlay.lineBtnRefreshes, 0);
}

TEST_F(CommandTest, LevelDownIndentsTheLineUnderItsPreviousSibling) {
  make(lines({"a", "b"}));
  caretIn(line(3), 1);
  EXPECT_TRUE(run(A::levelDown));
  EXPECT_EQ(line(3)->parent(), line(2));
  EXPECT_EQ(caret(), line(3)->docOffset() + 1) << "the caret keeps its place in the line";
  EXPECT_TRUE(run(A::levelUp));
  EXPECT_EQ(line(3)->parent(), doc->root());
}

TEST_F(CommandTest, TocIsRefusedOnABlockLineAndGroupClearOnTheFirstLine) {
  GridMaker m;
  make(m.root({m.blockTable(1, 1)}));
  VxeLine *first = doc->root()->first();
  caretIn(first, 0);
  EXPECT_FALSE(controller->handleAction(A::groupClear, nullptr));
  EXPECT_TRUE(run(A::toc));
  EXPECT_TRUE(first->tocGet());
  VxeLine *block = doc->root()->children()[1];
  controller->updateSelection(TextSelection::collapsed(block->docOffset()));
  if (controller->focus().line == block) {
    EXPECT_FALSE(controller->handleAction(A::toc, nullptr));
  }
}

}  // namespace
