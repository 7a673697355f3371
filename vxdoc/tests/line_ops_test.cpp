// Line operations: each is one undo step and replays on the twin (the environment checks).
#include <gtest/gtest.h>

#include "vxdoc/records/char_op.h"
#include "vxdoc/tests/step_check.h"

namespace {

const char *kFlat = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["abc"]},
  {"u": 3, "a": {"p": 1, "f": 1}, "c": ["folded"], "l": [{"u": 4, "c": ["kid"]}]},
  {"u": 5, "a": {"p": 1, "qna": true}, "c": ["question"], "l": [{"u": 6, "c": ["answer"]}, {"u": 7, "c": ["more"]}]},
  {"u": 8, "a": {"p": 1}, "c": ["end"]}]})";

struct RefusalCase {
  const char *name;
  const char *doc;
  bool endLine;
  qint64 uid;
  bool full;
  bool deleteA;
  bool refused;
};

TEST(LineOps, DelLineRefusalsAndWhatTheyAllow) {
  const char *single = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["only"]}]})";
  const char *withEnd =
      R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["a"]}, {"u": 8, "a": {"p": 1}, "c": [""]}]})";
  const RefusalCase cases[] = {
      {"the only line", single, false, 2, false, false, true},
      {"the only line, full", single, false, 2, true, false, true},
      {"the end line", withEnd, true, 8, false, false, true},
      {"a last line with text is no end line", kFlat, true, 8, false, false, false},
      {"the last line without an end line", kFlat, false, 8, false, false, false},
      {"a folded line", kFlat, false, 3, false, false, true},
      {"a folded line, full", kFlat, false, 3, true, false, false},
      {"the answer of a question", kFlat, false, 6, false, false, true},
      {"the answer with deleteA", kFlat, false, 6, false, true, false},
      {"the second child of a question", kFlat, false, 7, false, false, false},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.name);
    VxeDoc doc;
    doc.initRoot(Json::parse(c.doc), c.endLine);
    StepCheck step(doc);
    VxeLine *line = L(doc, c.uid);
    auto r = line->opDelLine(7, {}, c.deleteA, c.full);
    EXPECT_EQ(!r, c.refused);
    if (c.refused) {
      step.unchanged();
      continue;
    }
    EXPECT_EQ(doc.lineByUid(c.uid), nullptr);
    if (c.full) {
      EXPECT_EQ(doc.lineByUid(4), nullptr) << "the children go with a full delete";
    }
    step.undoRestores();
  }
}

TEST(LineOps, DeletedLineGivesTheCaretTheNextLine) {
  auto doc = docFrom(kFlat);
  StepCheck step(*doc);
  auto r = L(*doc, 2)->opDelLine(3, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->caretOffset, L(*doc, 3)->docOffset());
  step.undoRestores();
}

struct CellCase {
  const char *name;
  const char *doc;
  qint64 uid;
};

// The last content line of a cell is emptied, never deleted, so the cell keeps a line.
TEST(LineOps, LastLineOfACellIsClearedInstead) {
  const CellCase cases[] = {
      {"version-2 cell", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "grid2", "gridTy": "t"}, "c": ["t"], "l": [
           {"u": 3, "a": {"p": 1, "gridTy": "r"}, "c": ["r"], "l": [
             {"u": 4, "a": {"p": 1, "gridTy": "c"}, "c": ["c"], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]}]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
      {"version-1 grid cell", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "grid"}, "c": ["g"], "l": [
           {"u": 3, "a": {"p": 1}, "c": ["r"], "l": [
             {"u": 4, "a": {"p": 1}, "c": ["c"], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]}]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
      {"table cell", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "tbl"}, "c": ["g"], "l": [
           {"u": 3, "a": {"p": 1}, "c": ["r"], "l": [
             {"u": 4, "a": {"p": 1}, "c": ["c"], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]}]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
      {"paper cell", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "paper"}, "c": ["p"], "l": [
           {"u": 4, "a": {"p": 1, "paperTy": "c"}, "c": ["c"], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
      {"multi-stage column", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "ms"}, "c": ["m"], "l": [
           {"u": 4, "a": {"p": 1}, "c": ["col"], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
      {"box", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
         {"u": 2, "a": {"p": 1, "blk": "box"}, "c": [""], "l": [{"u": 5, "a": {"p": 1}, "c": ["cell text"]}]},
         {"u": 9, "a": {"p": 1}, "c": ["after"]}]})",
       5},
  };
  for (const CellCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = docFrom(c.doc);
    StepCheck step(*doc);
    VxeLine *line = L(*doc, c.uid);
    auto r = line->opDelLine(4, {});
    ASSERT_TRUE(r);
    ASSERT_EQ(doc->lineByUid(c.uid), line);
    EXPECT_EQ(line->length(), 0);
    EXPECT_EQ(r->caretOffset, line->docOffset());
    step.undoRestores();
  }
}

TEST(LineOps, ABlockInAVersion2CellIsTakenApartWhenItsLineIsDeleted) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "blk": "grid2", "gridTy": "t"}, "c": ["t"], "l": [
      {"u": 3, "a": {"p": 1, "gridTy": "r"}, "c": ["r"], "l": [
        {"u": 4, "a": {"p": 1, "gridTy": "c"}, "c": ["c"], "l": [
          {"u": 5, "a": {"p": 1, "blk": "paper"}, "c": ["inner"], "l": [{"u": 6, "c": ["a"]}, {"u": 7, "c": ["b"]}]}]}]}]},
    {"u": 9, "a": {"p": 1}, "c": ["after"]}]})");
  StepCheck step(*doc);
  VxeLine *line = L(*doc, 5);
  ASSERT_TRUE(line->opDelLine(4, {}));
  EXPECT_FALSE(line->attrGetBlock());
  EXPECT_TRUE(line->children().empty());
  EXPECT_EQ(line->length(), 0);
  step.undoRestores();
}

TEST(LineOps, DeletingTheLastChildOfAFoldedLineUnfoldsItInTheSameStep) {
  auto doc = docFrom(kFlat);
  StepCheck step(*doc);
  ASSERT_TRUE(L(*doc, 4)->opDelLine(0, {}));
  EXPECT_EQ(L(*doc, 3)->attrGetInt(LineAttr::f), -1);
  step.undoRestores();
  EXPECT_EQ(L(*doc, 3)->attrGetInt(LineAttr::f), 1);
}

TEST(LineOps, DeleteGroupKeepsAVersion1CellAlive) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "blk": "grid"}, "c": ["g"], "l": [
      {"u": 3, "a": {"p": 1}, "c": ["r"], "l": [
        {"u": 4, "a": {"p": 1}, "c": ["c"], "l": [{"u": 5, "a": {"p": 1}, "c": ["x"], "l": [{"u": 6, "c": ["y"]}]}]}]}]},
    {"u": 9, "a": {"p": 1}, "c": ["after"]}]})");
  StepCheck step(*doc);
  ASSERT_TRUE(L(*doc, 5)->opDoDeleteGroup(2, {}));
  EXPECT_EQ(doc->lineByUid(5), nullptr);
  EXPECT_EQ(doc->lineByUid(6), nullptr);
  ASSERT_EQ(L(*doc, 4)->childrenCount(), 1) << "a fresh line keeps the cell";
  EXPECT_TRUE(L(*doc, 4)->first()->isEmpty());
  step.undoRestores();
}

TEST(LineOps, AddObjsRecordsTheFreshIds) {
  RecordingDoc doc;
  doc.initRoot(Json::parse(kFlat), false);
  StepCheck step(doc);
  VxeLine *line = L(doc, 2);
  line->opAddObjs(1, Content{CNode("xy")}, 1, {});
  EXPECT_EQ(line->text(), "axybc");
  ASSERT_EQ(doc.sent.size(), 1u);
  ASSERT_TRUE(doc.sent[0].charIds);
  EXPECT_EQ(*doc.sent[0].charIds, (std::vector<qint64>{line->ids()[1], line->ids()[2]}));
  step.undoRestores();
}

TEST(LineOps, AttrSetRecordsNoCaret) {
  auto doc = docFrom(kFlat);
  StepCheck step(*doc);
  L(*doc, 2)->opAttrSet(LineAttr::ha, "c", {});
  ASSERT_EQ(doc->undoList.size(), 1u);
  EXPECT_FALSE(doc->undoList.back().caret);
  step.undoRestores();
}

TEST(LineOps, GiveChildrenMovesARangeAndNothingPastTheEnd) {
  auto doc = docFrom(kFlat);
  VxeLine *q = L(*doc, 5), *to = L(*doc, 2);
  {
    StepCheck step(*doc);
    EXPECT_EQ(q->opGiveChildren(to, {}, 5), 0);
    EXPECT_EQ(L(*doc, 8)->opGiveChildren(to, {}), 0) << "no children";
    EXPECT_EQ(q->opGiveChildren(to, {}, 0, 0), 0);
    step.unchanged();
  }
  StepCheck step(*doc);
  EXPECT_EQ(q->opGiveChildren(to, {}, 1, 5), 1);
  EXPECT_EQ(kids(to), (std::vector<qint64>{7}));
  EXPECT_EQ(kids(q), (std::vector<qint64>{6}));
  step.undoRestores();
}

TEST(LineOps, SplitJoinAddAndChangeParent) {
  auto doc = docFrom(kFlat);
  VxeLine *line = L(*doc, 2);
  {
    StepCheck step(*doc);
    VxeLine *n = line->opSeparateLine(1, 1, {});
    ASSERT_TRUE(n);
    EXPECT_EQ(line->text(), "a");
    EXPECT_EQ(n->text(), "bc");
    EXPECT_EQ(n->siblingPrev(), line);
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    L(*doc, 3)->opUpLine(3, {}, {});
    EXPECT_EQ(line->text(), "abcfolded");
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    VxeLine *n = line->opAddLine(true, 1, {}, LineType::normal, std::nullopt, 0);
    ASSERT_TRUE(n);
    EXPECT_EQ(line->first(), n);
    EXPECT_TRUE(n->isPara());
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    L(*doc, 8)->opChangeParent(line, {});
    EXPECT_EQ(L(*doc, 8)->parent(), line);
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    line->opAttrSetFull(Json{{"p", 1}, {"ha", "r"}}, 0, {});
    line->opDel(0, 2, 0, doc->undoList.back().uid);
    EXPECT_EQ(line->text(), "c");
    step.undoRestores();
  }
}

// A split keeps every style marker where it stood relative to the inline items: the new line
// starts in the styles of the part that stays, and a marker that stood after an item at the
// split still stands after it. Undo gives the line back as it was.
TEST(LineOps, ASplitBesideInlineItemsKeepsEachMarkerInItsPlace) {
  const Json chk = {{"ty", "im"}, {"itype", "chk"}, {"vv", 0}};
  const Json bold = {{"ty", "fb"}, {"v", "b"}}, italic = {{"ty", "fi"}, {"v", "i"}};
  struct Case {
    const char *name;
    Json content;
    int at;
    Json kept;
    Json moved;
  };
  const Case cases[] = {
      {"at the line's start, before an item and a marker",
       {chk, bold, "ab"},
       0,
       Json::array(),
       {chk, bold, "ab"}},
      {"after text, before an item and a marker", {"x", chk, bold, "ab"}, 1, {"x"}, {chk, bold, "ab"}},
      {"in a style, before an item and another style",
       {bold, "x", chk, italic, "ab"},
       1,
       {bold, "x"},
       {bold, chk, italic, "ab"}},
      {"right after the item", {chk, bold, "ab"}, 1, {chk}, {bold, "ab"}},
      {"inside a styled run", {bold, "abcd"}, 2, {bold, "ab"}, {bold, "cd"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Json root = {
        {"u", 1},
        {"a", {{"p", 1}}},
        {"c", {""}},
        {"l",
         {{{"u", 2}, {"a", {{"p", 1}}}, {"c", c.content}}, {{"u", 3}, {"a", {{"p", 1}}}, {"c", {"end"}}}}}};
    auto doc = docFrom(root.dump().c_str());
    VxeLine *line = L(*doc, 2);
    StepCheck step(*doc);
    VxeLine *added = line->opSeparateLine(c.at, c.at, {});
    ASSERT_TRUE(added);
    EXPECT_EQ(contentToJson(line->content()), c.kept);
    EXPECT_EQ(contentToJson(added->content()), c.moved);
    step.undoRestores();
  }
}

// The direct tree changes make no records: the twin is not running for them.
TEST(LineOpsDirect, RemoveChangeParentAndGiveChildrenKeepTheLists) {
  bool saved = ReplayCheck::autoStart;
  ReplayCheck::autoStart = false;
  {
    auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1, "toc": 1}, "c": ["h"]},
      {"u": 3, "a": {"p": 1}, "c": ["x"], "l": [{"u": 4, "a": {"toc": 1, "p": 1}, "c": ["sub"]}]}]})");
    VxeLine *h = L(*doc, 2), *x = L(*doc, 3);
    h->changeParent(x, 0);
    EXPECT_EQ(kids(x), (std::vector<qint64>{2, 4}));
    EXPECT_EQ(doc->derivedCheck(), "");
    EXPECT_EQ(x->giveChildren(doc->root(), 0), 2);
    EXPECT_EQ(kids(doc->root()), (std::vector<qint64>{2, 4, 3}));
    doc->listsUpdate();
    EXPECT_EQ(doc->derivedCheck(), "");
    h->remove();
    EXPECT_EQ(doc->lineByUid(2), nullptr);
    EXPECT_EQ(doc->rootSubDoc()->tocLines, (std::vector<VxeLine *>{L(*doc, 4)}));
    EXPECT_EQ(doc->derivedCheck(), "");
  }
  ReplayCheck::autoStart = saved;
}

}  // namespace
