// Group and heading operations, group moves, numbering, depth and gaps.
#include <gtest/gtest.h>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/core/group_type.h"
#include "vxdoc/tests/step_check.h"

namespace {

using Uids = std::vector<qint64>;

// 2 (group: 3, 4 plain), 5, 6, 7 plain top-level; 8 a group with 9.
const char *kGroups = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["group"], "l": [{"u": 3, "c": ["a"]}, {"u": 4, "c": ["b"]}, {"u": 10, "c": ["c"]}]},
  {"u": 5, "a": {"p": 1}, "c": ["five"]},
  {"u": 6, "c": ["six"]},
  {"u": 7, "c": ["seven"]},
  {"u": 8, "a": {"p": 1}, "c": ["eight"], "l": [{"u": 9, "a": {"p": 1}, "c": ["nine"]}]}]})";

TEST(GroupOps, LevelDownMakesAParagraphFirstThenMovesIt) {
  auto doc = docFrom(kGroups);
  VxeLine *six = L(*doc, 6);
  {
    StepCheck step(*doc);
    EXPECT_TRUE(six->opGroupLevelDown());
    EXPECT_TRUE(six->isPara());
    EXPECT_EQ(six->parent(), doc->root()) << "only made a paragraph";
    step.undoRestores();
  }
  six->opGroupLevelDown();
  StepCheck step(*doc);
  EXPECT_TRUE(six->opGroupLevelDown());
  EXPECT_EQ(six->parent(), L(*doc, 5));
  step.undoRestores();
}

TEST(GroupOps, LevelDownOfAFirstChildIsRefused) {
  auto doc = docFrom(kGroups);
  StepCheck step(*doc);
  EXPECT_FALSE(L(*doc, 9)->opGroupLevelDown());
  step.unchanged();
}

TEST(GroupOps, GroupMakeTakesTheFollowingSiblingsAndLeavesItsGroup) {
  auto doc = docFrom(kGroups);
  StepCheck step(*doc);
  VxeLine *a = L(*doc, 3);
  EXPECT_TRUE(a->opGroupMake());
  EXPECT_TRUE(a->isPara());
  EXPECT_EQ(kids(a), (Uids{4, 10}));
  EXPECT_EQ(kids(doc->root()), (Uids{2, 3, 5, 6, 7, 8}));
  EXPECT_TRUE(L(*doc, 2)->children().empty());
  step.undoRestores();
}

TEST(GroupOps, GroupMakeAtTopLevelStaysAndInADocumentGroupStaysInside) {
  auto doc = docFrom(kGroups);
  {
    StepCheck step(*doc);
    EXPECT_TRUE(L(*doc, 6)->opGroupMake());
    EXPECT_EQ(kids(L(*doc, 6)), (Uids{7, 8}));
    EXPECT_EQ(kids(doc->root()), (Uids{2, 5, 6}));
    step.undoRestores();
  }
  L(*doc, 2)->opDocSet(true, {});
  StepCheck step(*doc);
  EXPECT_TRUE(L(*doc, 3)->opGroupMake());
  EXPECT_EQ(kids(L(*doc, 2)), (Uids{3}));
  step.undoRestores();
  EXPECT_FALSE(L(*doc, 2)->opGroupMake()) << "already a paragraph";
}

TEST(GroupOps, GroupClearPutsItsPlainChildrenAfterIt) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["outer"], "l": [
      {"u": 3, "c": ["plain"]},
      {"u": 4, "a": {"p": 1}, "c": ["inner"], "l": [{"u": 5, "c": ["x"]}, {"u": 6, "c": ["y"]},
                                                     {"u": 7, "a": {"p": 1}, "c": ["sub"]}]},
      {"u": 8, "c": ["next"]}]}]})");
  StepCheck step(*doc);
  VxeLine *inner = L(*doc, 4);
  EXPECT_TRUE(inner->opGroupClear());
  EXPECT_FALSE(inner->isPara());
  EXPECT_EQ(kids(L(*doc, 2)), (Uids{3, 4, 5, 6, 8}));
  EXPECT_EQ(kids(inner), (Uids{7})) << "paragraph children stay";
  step.undoRestores();
}

TEST(GroupOps, GroupClearRefusals) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["first"]},
    {"u": 3, "a": {"p": 1, "toc": 1}, "c": ["heading"]},
    {"u": 4, "c": ["plain"]},
    {"u": 5, "a": {"p": 1, "blk": "paper"}, "c": ["block"]},
    {"u": 6, "a": {"p": 1}, "c": ["after a block"]}]})");
  StepCheck step(*doc);
  for (qint64 uid : {2, 3, 4, 6}) EXPECT_FALSE(L(*doc, uid)->opGroupClear()) << uid;
  step.unchanged();
}

TEST(GroupOps, GroupClearsOfSeveralLinesUndoAsOneStep) {
  auto doc = docFrom(kGroups);
  StepCheck step(*doc);
  qint64 id = doc->genUndoUid();
  EXPECT_TRUE(L(*doc, 5)->opGroupClear(id));
  EXPECT_TRUE(L(*doc, 8)->opGroupClear(id));
  step.undoRestores();
}

TEST(GroupOps, EnterInAPlainLineOfAGroupLeavesTheGroup) {
  auto doc = docFrom(kGroups);
  StepCheck step(*doc);
  VxeLine *n = L(*doc, 4)->doSeparateLine(0, 3, true, true, true);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->text(), "b");
  EXPECT_EQ(kids(L(*doc, 2)), (Uids{3, 4}));
  EXPECT_EQ(n->parent(), doc->root());
  EXPECT_EQ(n->parentIndex(), 1);
  EXPECT_EQ(kids(n), (Uids{10}));
  step.undoRestores();
}

// The new line's fold, block and check box are records of the step: undo takes them back and
// the twin gets them.
TEST(GroupOps, EnterCarriesFoldBlockAndCheckBoxAsRecords) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "lc": 0}, "c": ["todo"]},
    {"u": 3, "a": {"p": 1, "f": 1}, "c": ["folded"], "l": [{"u": 4, "c": ["k"]}]}]})");
  // A stored legacy table is converted at load; the kind can only come back as a record.
  apply(*doc, CharOp::attrSet(0, 3, -1, LineAttr::blk, "tbl"), {}, 0);
  StepCheck step(*doc);
  VxeLine *n = L(*doc, 3)->doSeparateLine(3, 2);
  EXPECT_EQ(n->attrGetInt(LineAttr::f), 1);
  EXPECT_EQ(L(*doc, 3)->attrGetInt(LineAttr::f), -1);
  EXPECT_EQ(n->attrGetStr(LineAttr::blk), "tbl");
  EXPECT_EQ(L(*doc, 3)->attrGetStr(LineAttr::blk), "");
  step.undoRestores();
}

TEST(GroupOps, ANewParagraphAfterACheckBoxGetsOne) {
  auto doc = docFrom(
      R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1, "lc": 1}, "c": ["todo"]}]})");
  StepCheck step(*doc);
  VxeLine *n = L(*doc, 2)->doSeparateLine(4, 4);
  EXPECT_EQ(n->attrGetInt(LineAttr::lc), 0);
  step.undoRestores();
}

TEST(GroupOps, EnterWithoutGroupLineKeepsTheNewLineUnderAParagraph) {
  auto doc = docFrom(kGroups);
  StepCheck step(*doc);
  VxeLine *n = L(*doc, 2)->doSeparateLine(2, 1, true, true, false);
  EXPECT_FALSE(n->isPara());
  EXPECT_EQ(L(*doc, 2)->first(), n);
  EXPECT_EQ(kids(n), (Uids{3, 4, 10}));
  step.undoRestores();
}

TEST(GroupOps, HeadingInADocumentGroupGathersAndReleases) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1, "doc": "num"}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["title"]},
    {"u": 3, "a": {"p": 1}, "c": ["x"]},
    {"u": 4, "c": ["y"]},
    {"u": 5, "a": {"p": 1, "toc": 1, "doc": "num"}, "c": ["next heading"]},
    {"u": 6, "a": {"p": 1}, "c": ["z"]}]})");
  VxeLine *h = L(*doc, 2);
  {
    StepCheck step(*doc);
    h->opTocSet(true);
    EXPECT_EQ(kids(h), (Uids{3, 4}));
    EXPECT_TRUE(h->tocGet());
    EXPECT_TRUE(h->docGet());
    EXPECT_EQ(doc->rootSubDoc()->tocLines, (std::vector<VxeLine *>{h, L(*doc, 5)}));
    step.undoRestores();
  }
  h->opTocToggle();
  StepCheck step(*doc);
  h->opTocToggle();
  EXPECT_FALSE(h->tocGet());
  EXPECT_EQ(kids(doc->root()), (Uids{2, 3, 4, 5, 6}));
  step.undoRestores();
}

// The load reads a stored heading level of 0 as 1. The table-of-contents test only reads: a
// line that holds a "toc" of 0 all the same (set on the tree, as a peer's older copy may send
// it) is listed, and checking it, placing it and rebuilding the lists leave the note as it was
// and not marked changed.
TEST(GroupOps, TheTableOfContentsTestChangesNothing) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "toc": 0}, "c": ["h"]},
    {"u": 3, "a": {"p": 1}, "c": ["x"]}]})");
  EXPECT_EQ(L(*doc, 2)->attrGetInt(LineAttr::toc), 1);
  VxeSubDoc *sd = doc->rootSubDoc();
  L(*doc, 3)->attrSetInt(LineAttr::toc, 0);
  sd->changeClear();
  const Json before = doc->jsonGetRoot(true);

  EXPECT_TRUE(sd->tocCheck(L(*doc, 3)));
  EXPECT_TRUE(sd->tocPlaceSelf(L(*doc, 3)));
  doc->tocRebuildAll();
  Uids listed;
  for (VxeLine *l : sd->tocLines) listed.push_back(l->uid);
  EXPECT_EQ(listed, (Uids{2, 3}));
  EXPECT_EQ(doc->jsonGetRoot(true), before);
  EXPECT_FALSE(sd->changeTime.has_value());
}

// A to-do line joins the headings while its check box is ticked ("lc" 2), in document order,
// and leaves them when it is not; each placing tells the views.
TEST(GroupOps, TocPlaceSelfFollowsTheToDoState) {
  class CountingDoc : public VxeDoc {
   public:
    int tocNotices = 0;
    void notiLineEvent(VxeLine *line, LineEvent event) override {
      VxeDoc::notiLineEvent(line, event);
      if (event == LineEvent::tocChanged) ++tocNotices;
    }
  } doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "toc": 1}, "c": ["first heading"]},
    {"u": 3, "a": {"p": 1, "lc": 1}, "c": ["to do"]},
    {"u": 4, "a": {"p": 1, "toc": 2}, "c": ["second heading"]}]})"),
               false);
  VxeSubDoc *sd = doc.rootSubDoc();
  VxeLine *todo = L(doc, 3);
  ASSERT_EQ(sd->tocLines, (std::vector<VxeLine *>{L(doc, 2), L(doc, 4)}));
  struct Case {
    int lc;
    bool listed;
  } cases[] = {{2, true}, {2, true}, {1, false}, {0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lc);
    todo->opAttrSet(LineAttr::lc, c.lc, 0);
    int before = doc.tocNotices;
    EXPECT_EQ(sd->tocPlaceSelf(todo), c.listed);
    EXPECT_EQ(doc.tocNotices, before + 1);
    std::vector<VxeLine *> expected{L(doc, 2), L(doc, 4)};
    if (c.listed) expected.insert(expected.begin() + 1, todo);
    EXPECT_EQ(sd->tocLines, expected) << "once, in document order";
  }
}

// Enter inside a table's line: the text after the caret continues below the table, in one step.
TEST(GroupOps, DescSeparateMovesTheRestBelowTheTable) {
  struct Case {
    const char *name;
    int offset;
    const char *kept, *moved;
  } cases[] = {
      {"in the middle", 3, "abc", "def"}, {"at the end", 6, "abcdef", ""}, {"at the start", 0, "", "abcdef"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["before"]},
      {"u": 3, "a": {"p": 1, "blk": "tbl"}, "c": ["table"], "l": [{"u": 4, "a": {"p": 1}, "c": ["abcdef"]}]},
      {"u": 5, "a": {"p": 1}, "c": ["after"]}]})");
    StepCheck step(*doc);
    VxeLine *n = L(*doc, 4)->descSeparate(c.offset, 7);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(L(*doc, 4)->text(), c.kept);
    EXPECT_EQ(n->text(), c.moved);
    EXPECT_EQ(n->parent(), doc->root());
    EXPECT_EQ(kids(doc->root()), (Uids{2, 3, n->uid, 5}));
    EXPECT_EQ(kids(L(*doc, 3)), (Uids{4}));
    step.undoRestores();
  }
}

// The parent's list kind and heading kind toggle: the given kind, or General when the parent
// has it already. The list kind is one undo step; the heading kind makes no undo entry.
TEST(GroupMoves, TogglingTheParentsKinds) {
  struct Case {
    const char *before;
    const GroupType &type;
    const GroupType &after;
  } cases[] = {{"", GroupType::num, GroupType::num},
               {"num", GroupType::num, GroupType::general},
               {"num", GroupType::bullet, GroupType::bullet}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.before) + " with " + c.type.key);
    Json root = Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["head"], "l": [{"u": 3, "a": {"p": 1}, "c": ["kid"]}]}]})");
    if (*c.before) root["l"][0]["a"]["t"] = c.before, root["l"][0]["a"]["doc"] = c.before;
    auto doc = std::make_unique<VxeDoc>();
    doc->initRoot(root, false);
    VxeLine *head = L(*doc, 2), *kid = L(*doc, 3);
    {
      StepCheck step(*doc);
      kid->opGroupTypeToggleParent(c.type);
      EXPECT_EQ(head->groupTypeGet(), c.after);
      EXPECT_EQ(doc->undoList.size(), 1u);
      step.undoRestores();
    }
    size_t entries = doc->undoList.size();
    kid->docTypeToggleParent(c.type);
    EXPECT_EQ(head->docType(), c.after);
    if (c.after == GroupType::general) {
      EXPECT_EQ(head->attr()["doc"], "doc");
    }
    EXPECT_EQ(doc->undoList.size(), entries) << "no undo entry";
  }
}

TEST(GroupMoves, MoveDownAndUp) {
  auto doc = docFrom(kGroups);
  {
    StepCheck step(*doc);
    EXPECT_FALSE(L(*doc, 8)->opGroupMoveDown());
    step.unchanged();
  }
  {
    StepCheck step(*doc);
    EXPECT_TRUE(L(*doc, 5)->opGroupMoveDown());
    EXPECT_EQ(kids(doc->root()), (Uids{2, 6, 5, 7, 8}));
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    EXPECT_TRUE(L(*doc, 7)->opGroupMoveUp({}));
    EXPECT_EQ(kids(doc->root()), (Uids{2, 5, 7, 6, 8}));
    step.undoRestores();
  }
  StepCheck step(*doc);
  EXPECT_FALSE(L(*doc, 9)->opGroupMoveUp({})) << "a paragraph first child";
  step.unchanged();
}

TEST(GroupMoves, APlainFirstChildMovedUpChangesPlacesWithItsParent) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["P"], "l": [{"u": 3, "c": ["line"], "l": [{"u": 4, "c": ["own"]}]},
                                               {"u": 5, "c": ["other"]}]}]})");
  StepCheck step(*doc);
  VxeLine *line = L(*doc, 3), *p = L(*doc, 2);
  EXPECT_TRUE(line->opGroupMoveUp({}));
  EXPECT_EQ(kids(doc->root()), (Uids{3}));
  EXPECT_TRUE(line->isPara());
  EXPECT_FALSE(p->isPara());
  EXPECT_EQ(kids(line), (Uids{2, 5}));
  EXPECT_EQ(kids(p), (Uids{4}));
  step.undoRestores();
}

TEST(GroupMoves, IndentWithSiblingsStopsAtAHeading) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["a"]},
    {"u": 3, "a": {"p": 1, "lc": 0}, "c": []},
    {"u": 4, "c": ["c"]},
    {"u": 5, "a": {"p": 1, "toc": 1}, "c": ["h"]},
    {"u": 6, "c": ["d"]}]})");
  L(*doc, 2)->opAttrSet(LineAttr::lc, 1, {});
  {
    StepCheck step(*doc);
    EXPECT_TRUE(L(*doc, 3)->opGroupLevelDownSibling());
    EXPECT_EQ(kids(L(*doc, 2)), (Uids{3, 4}));
    EXPECT_EQ(L(*doc, 3)->attrGetInt(LineAttr::lc), -1) << "the empty unchecked box goes";
    step.undoRestores();
  }
  StepCheck step(*doc);
  EXPECT_TRUE(L(*doc, 5)->opGroupLevelDownSibling()) << "a heading moves nothing, yet answers true";
  EXPECT_EQ(L(*doc, 5)->parent(), doc->root());
  step.unchanged();
}

TEST(GroupMoves, OutdentSiblingAndBottom) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["P"], "l": [{"u": 3, "a": {"p": 1}, "c": ["a"]}, {"u": 4, "c": ["b"]},
                                               {"u": 5, "c": ["c"]}]},
    {"u": 6, "c": ["after"]}]})");
  {
    StepCheck step(*doc);
    EXPECT_TRUE(L(*doc, 3)->opGroupLevelUpSibling(0));
    EXPECT_EQ(kids(doc->root()), (Uids{2, 3, 4, 5, 6}));
    step.undoRestores();
  }
  {
    StepCheck step(*doc);
    EXPECT_FALSE(L(*doc, 2)->opGroupLevelUpSibling(0)) << "under the root";
    EXPECT_FALSE(L(*doc, 2)->opGroupLevelUpBottom()) << "under the root";
    step.unchanged();
  }
  StepCheck step(*doc);
  EXPECT_TRUE(L(*doc, 4)->opGroupLevelUpBottom());
  EXPECT_TRUE(L(*doc, 4)->isPara());
  EXPECT_EQ(kids(doc->root()), (Uids{2, 4, 6}));
  EXPECT_EQ(kids(L(*doc, 4)), (Uids{5}));
  step.undoRestores();
}

TEST(GroupMoves, OutdentOfABoxsOnlyLineLeavesTheBox) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "c": ["before"]}, {"u": 4, "a": {"p": 1}, "c": ["only"]}, {"u": 5, "c": ["after"]}]})");
  // Stored boxes load as version-2 grids; a legacy box exists only once made at run time.
  VxeLine *box = boxSetLegacy(L(*doc, 4), 0, true);
  ASSERT_EQ(L(*doc, 4)->parent(), box);
  StepCheck step(*doc);
  EXPECT_FALSE(L(*doc, 4)->opGroupLevelUpSibling(0)) << "the line itself does not move up a level";
  EXPECT_EQ(kids(doc->root()), (Uids{2, 4, 5})) << "the box went, its line took its place";
  step.undoRestores();
}

TEST(GroupMoves, SelectionIndentCollectsParagraphSiblings) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["zero"]},
    {"u": 3, "a": {"p": 1}, "c": ["A"], "l": [{"u": 4, "c": ["inA"]}]},
    {"u": 5, "c": ["plain"]},
    {"u": 6, "a": {"p": 1}, "c": ["B"]},
    {"u": 7, "a": {"p": 1}, "c": ["C"]}]})");
  int a = L(*doc, 3)->docOffset(), inA = L(*doc, 4)->docOffset();
  EXPECT_FALSE(doc->opGroupLevelDownLines(a, a + 1, {})) << "one line";
  {
    StepCheck step(*doc);
    auto r = doc->opGroupLevelDownLines(a, L(*doc, 6)->docOffset(), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(L(*doc, 3)->parent(), L(*doc, 2));
    EXPECT_EQ(L(*doc, 6)->parent(), L(*doc, 5)) << "the end line is passed, so B is the last one taken";
    EXPECT_EQ(L(*doc, 7)->parent(), doc->root());
    step.undoRestores();
  }
  StepCheck step(*doc);
  auto r = doc->opGroupLevelDownLines(a, inA + 1, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(L(*doc, 3)->parent(), L(*doc, 2));
  EXPECT_EQ(L(*doc, 6)->parent(), L(*doc, 5)) << "from A into A's children: A and its next paragraph";
  EXPECT_EQ(L(*doc, 7)->parent(), doc->root());
  EXPECT_EQ(r->start, L(*doc, 3)->docOffset());
  step.undoRestores();
}

// ---- numbering, depth and gaps

TEST(Numbering, NumberIndexSkipsLinesWithoutNumberAndSeparators) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1, "t": "num"}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["one"]},
    {"u": 3, "a": {"p": 1, "pshow": false}, "c": ["hidden"]},
    {"u": 4, "a": {"p": 1}, "c": []},
    {"u": 5, "a": {"p": 1, "sp": 1}, "c": ["---"]},
    {"u": 6, "a": {"p": 1, "lc": 0}, "c": []},
    {"u": 7, "c": ["plain"]},
    {"u": 8, "a": {"p": 1, "blk": "paper"}, "c": []}]})");
  struct Case {
    qint64 uid;
    int index;
  } cases[] = {{2, 0}, {3, -1}, {4, -1}, {5, 1}, {6, 1}, {7, -1}, {8, 2}};
  for (const Case &c : cases) EXPECT_EQ(L(*doc, c.uid)->numberIndex(), c.index) << c.uid;
}

TEST(Numbering, DepthCountsAncestorsOfOneKind) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1, "doc": "doc"}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "t": "bullet"}, "c": ["g"], "l": [
      {"u": 3, "a": {"p": 1, "t": "num"}, "c": ["p"], "l": [
        {"u": 4, "a": {"p": 1, "t": "num"}, "c": ["q"], "l": [{"u": 5, "a": {"p": 1}, "c": ["deep"]}]}]}]},
    {"u": 6, "a": {"p": 1, "toc": 1}, "c": ["heading"]}]})");
  EXPECT_EQ(L(*doc, 5)->numberDepth(), 2);
  EXPECT_EQ(L(*doc, 4)->bulletDepth(), 0);
  EXPECT_EQ(L(*doc, 3)->bulletDepth(), 1);
  EXPECT_EQ(L(*doc, 6)->groupDepth(GroupType::general), 1) << "a heading reads the doc type";
  EXPECT_EQ(GroupType::fromStr("para").name, "unknown");
  EXPECT_FALSE(GroupType::fromStr("para").known);
}

TEST(Numbering, GapsAndDocumentLevel) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1, "doc": "num"}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["first"], "l": [{"u": 3, "a": {"p": 1}, "c": ["deeper"]}]},
    {"u": 4, "a": {"p": 1, "toc": 1}, "c": ["heading"]},
    {"u": 5, "a": {"p": 1, "toc": 1}, "c": ["heading after a sibling"]},
    {"u": 6, "a": {"p": 1, "blk": "box", "doc": "doc"}, "c": ["box"], "l": [{"u": 7, "a": {"p": 1}, "c": ["in box"]}]}]})");
  EXPECT_EQ(L(*doc, 2)->lineGapG(), 0) << "the first line";
  EXPECT_EQ(L(*doc, 4)->docLevel(), 1);
  EXPECT_EQ(L(*doc, 4)->lineGapG(), 30);
  EXPECT_EQ(L(*doc, 5)->lineGapG(), 5);
  EXPECT_EQ(L(*doc, 3)->docLevel(), 0) << "its parent is no group parent";

  auto plain = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["a"]}, {"u": 3, "a": {"p": 1}, "c": ["b"]}]})");
  EXPECT_EQ(L(*plain, 3)->lineGapG(), 5);
}

}  // namespace
