// Applying edit records: every kind forwards, through its inverse and through the inverse of
// the inverse; the checks that keep a bad record from changing anything; peers and undo ids.
#include <gtest/gtest.h>

#include "vxdoc/tests/op_test_util.h"

namespace {

// Documents in the normalised form the primitives keep (an empty line holds no run at all).
// Lines 2 ("hello"), 3 (plain, styled, with child 4) and 5 (empty) under the root.
const char *kDoc = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["hello"], "ids": [10, 11, 12, 13, 14]},
  {"u": 3, "a": {}, "c": ["ab", {"ty": "fb", "v": "b"}, "cd"], "ids": [20, 21, 22, 23],
   "l": [{"u": 4, "a": {"p": 1}, "c": ["kid"], "ids": [30, 31, 32]}]},
  {"u": 5, "a": {"p": 1, "ha": "c"}, "c": [], "ids": []}]})";

// A table line with one row and its caption.
const char *kCaptioned = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 6, "a": {"p": 1}, "c": ["t"], "ids": [50], "desc": {"u": 7, "a": {"p": 1}, "c": ["cap"], "ids": [51, 52, 53]},
   "l": [{"u": 8, "a": {}, "c": ["row"], "ids": [54, 55, 56]}]}]})";

// An empty paragraph with attributes of its own, then a plain line with text.
const char *kEmptyFirst = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 7, "a": {"p": 1, "ha": "c"}, "c": [], "ids": []},
  {"u": 8, "a": {"ha": "r"}, "c": ["text"], "ids": [40, 41, 42, 43]}]})";

// A line with a link marker inside its text.
const char *kLinked = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["ab", {"ty": "lk", "v": "x"}, "cd"], "ids": [10, 11, 12, 13]}]})";

struct Case {
  const char *name;
  const char *doc;
  const char *record;
  const char *expectText;  // the indented dump after the record (only the listed lines' start)
};

const Case kCases[] = {
    {"insert inside a run", kDoc,
     R"({"type":"add","sid":0,"lid":2,"cid":12,"insert":["X"],"charIds":[100],"pre":true})",
     "+heXllo - 2[10, 11, 100, 12"},
    {"insert at the end", kDoc,
     R"({"type":"add","sid":0,"lid":2,"cid":-1,"insert":["!"],"charIds":[100],"pre":true})", "+hello! - 2"},
    {"insert before an unknown id appends", kDoc,
     R"({"type":"add","sid":0,"lid":2,"cid":999,"insert":["!"],"charIds":[100],"pre":true})", "+hello! - 2"},
    {"insert without ids takes fresh ones", kDoc,
     R"({"type":"add","sid":0,"lid":2,"cid":10,"insert":["A"],"pre":true})", "+Ahello - 2"},
    {"delete before a character", kDoc, R"({"type":"del","sid":0,"lid":2,"cid":13,"delCnt":2,"pre":true})",
     "+hlo - 2[10, 13, 14]"},
    {"delete at the end", kDoc, R"({"type":"del","sid":0,"lid":2,"cid":-1,"delCnt":1,"pre":true})",
     "+hell - 2"},
    {"delete across a style marker", kDoc, R"({"type":"del","sid":0,"lid":3,"cid":23,"delCnt":2,"pre":true})",
     "+hello - 2[10, 11, 12, 13, 14]\n-ad - 3[20, 23]"},
    {"replace in one record", kDoc,
     R"({"type":"add","sid":0,"lid":2,"cid":14,"delCnt":3,"insert":["ip"],"charIds":[100,101],"pre":true})",
     "+hipo - 2"},
    {"add an empty line", kDoc,
     R"({"type":"addLine","sid":0,"lid":50,"cid":-1,"targetLineId":1,"addPos":1,"addPara":true})",
     "+hello - 2[10, 11, 12, 13, 14]\n+ - 50[]"},
    {"add a line from a map with a child", kDoc,
     R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":4,"addPos":-1,"addPara":false,
         "node":{"u":60,"a":{},"c":["new"],"ids":[70,71,72],"l":[{"u":61,"a":{"p":1},"c":["in"]}]}})",
     ""},
    {"add a description line", kDoc,
     R"({"type":"addLine","sid":0,"lid":62,"cid":-1,"targetLineId":3,"addPos":-1,"addPara":true,"lineType":"desc"})",
     ""},
    {"delete a line with its children", kDoc, R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":true})",
     "+hello - 2[10, 11, 12, 13, 14]\n+ - 5[]"},
    {"delete a line, its child goes to the paragraph before", kDoc,
     R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":false})",
     "+hello - 2[10, 11, 12, 13, 14]\n +kid - 4[30, 31, 32]\n+ - 5[]"},
    {"delete the last child of a folded line", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
       {"u": 2, "a": {"p": 1, "f": 1}, "c": ["a"], "ids": [10], "l": [{"u": 3, "a": {}, "c": ["b"], "ids": [11]}]}]})",
     R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":true})", "+a - 2[10]"},
    {"delete a caption", kCaptioned, R"({"type":"delLine","sid":0,"targetLineId":7,"fullDel":true})",
     "+t - 6[50]\n -row - 8[54, 55, 56]\n"},
    {"split a line", kDoc, R"({"type":"sepLine","sid":0,"lid":60,"cid":12,"targetLineId":2})",
     "+he - 2[10, 11]\n+llo - 60[12, 13, 14]"},
    {"split a styled line under another parent", kDoc,
     R"({"type":"sepLine","sid":0,"lid":60,"cid":22,"targetLineId":3,"sepParentId":2,"sepPos":0,"node":{"ha":"r"}})",
     "+hello - 2[10, 11, 12, 13, 14]\n -cd - 60[22, 23]\n-ab - 3[20, 21]"},
    {"join an empty line into the line before", kDoc, R"({"type":"upLine","sid":0,"lid":5,"cid":-1})", ""},
    {"join a line with a child", kDoc, R"({"type":"upLine","sid":0,"lid":3,"cid":20,"targetLineId":2})",
     "+helloabcd - 2[10, 11, 12, 13, 14, 20, 21, 22, 23]\n +kid - 4"},
    {"join a folded line into a line with text", R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
       {"u": 2, "a": {"p": 1}, "c": ["a"], "ids": [10]},
       {"u": 3, "a": {"f": 1}, "c": ["b"], "ids": [11], "l": [{"u": 4, "a": {}, "c": ["c"], "ids": [12]}]}]})",
     R"({"type":"upLine","sid":0,"lid":3,"cid":11,"targetLineId":2})", "+ab - 2[10, 11]"},
    {"join into an empty line", kEmptyFirst, R"({"type":"upLine","sid":0,"lid":8,"cid":40,"targetLineId":7})",
     "-text - 7[40, 41, 42, 43]"},
    {"move a child", kDoc,
     R"({"type":"giveChildren","sid":0,"lid":3,"cid":20,"parentLineId":2,"childrenPos":0,"childrenIds":[4]})",
     "+hello - 2[10, 11, 12, 13, 14]\n +kid - 4"},
    {"move two lines under a third", kDoc,
     R"({"type":"giveChildren","sid":0,"lid":1,"cid":-1,"parentLineId":5,"childrenIds":[2,3]})",
     "+ - 5[]\n +hello - 2"},
    {"set an attribute", kDoc, R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"ha","attrVal":"c"})",
     ""},
    {"set an attribute to its default", kDoc,
     R"({"type":"attrSet","sid":0,"lid":5,"cid":-1,"attrSet":"ha","attrVal":"l"})", ""},
    {"clear the paragraph flag", kDoc,
     R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"p","attrVal":0})", "-hello - 2"},
    {"replace the attributes", kDoc,
     R"({"type":"attrSetFull","sid":0,"lid":3,"cid":-1,"node":{"p":1,"ha":"r"}})",
     "+hello - 2[10, 11, 12, 13, 14]\n+abcd - 3"},
    {"apply a style", kDoc,
     R"({"type":"styleApply","sid":0,"lid":2,"cid":12,"style":"fb","styleVal":"b","styleReplace":false})",
     ""},
    {"insert a link marker", kDoc,
     R"({"type":"nodeInsert","sid":0,"lid":2,"cid":12,"node":{"ty":"lk","v":"x"}})", ""},
    {"remove a link marker", kLinked,
     R"({"type":"nodeRemove","sid":0,"lid":2,"cid":12,"node":{"ty":"lk","v":"x"}})", ""},
};

TEST(CharOpDo, EveryKindUndoesToTheStoredFormAndRedoes) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    auto doc = docFrom(c.doc);
    Json before = stored(*doc);
    CharOp op = CharOp::fromJson(Json::parse(c.record));
    qint64 step = doc->genUndoUid();
    doc->charOpDo(OpFrom::local(), op, 7, step);
    Json after = stored(*doc);
    EXPECT_NE(after, before) << "the record changed nothing";
    EXPECT_TRUE(doc->toIndentText().contains(c.expectText)) << doc->toIndentText().toStdString();
    ASSERT_FALSE(doc->undoList.empty());

    auto undone = doc->actUndoCont(3);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->offset, OptInt(7));
    EXPECT_EQ(stored(*doc), before) << stored(*doc).dump() << "\n" << before.dump();
    EXPECT_TRUE(doc->undoList.empty());

    doc->actRedoCont(3);
    EXPECT_EQ(stored(*doc), after) << stored(*doc).dump() << "\n" << after.dump();
    EXPECT_TRUE(doc->redoList.empty());

    doc->actUndoCont(3);
    EXPECT_EQ(stored(*doc), before) << "second undo";
  }
}

TEST(CharOpDo, NewLinesKeepTheirUidsAndIdsThroughUndoAndRedo) {
  auto doc = docFrom(kDoc);
  CharOp op = CharOp::addLine(0, {}, -1, 1, -1, true, std::nullopt);
  CharOpResult r = doc->charOpDo(OpFrom::local(), op, 0, {});
  ASSERT_TRUE(r.addedLine);
  qint64 uid = r.addedLine->uid;
  EXPECT_EQ(op.lid, OptInt(uid)) << "the record carries the new uid";
  CharOp typed = CharOp::add(0, uid, -1, Content{CNode("xy")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), typed, 0, {});
  ASSERT_TRUE(typed.charIds) << "fresh ids go into the record";
  std::vector<qint64> ids = *typed.charIds;
  doc->actUndoCont(0);
  doc->actUndoCont(0);
  EXPECT_FALSE(doc->lineByUid(uid));
  doc->actRedoCont(0);
  doc->actRedoCont(0);
  VxeLine *again = doc->lineByUid(uid);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ids(), ids);
  EXPECT_EQ(again->text(), "xy");
}

TEST(CharOpDo, ResultsReportWhatChanged) {
  auto doc = docFrom(kDoc);
  struct Changes : DocObserver {
    DocChange last;
    void recordApplied(const CharOp &, bool) override {}
    void changeApplied(const DocChange &change, bool) override { last = change; }
  };
  auto owned = std::make_unique<Changes>();
  Changes *changes = owned.get();
  doc->observerAdd(std::move(owned));
  CharOp del = CharOp::del(0, 3, 23, 2);
  CharOpResult r = doc->charOpDo(OpFrom::local(), del, 0, {});
  EXPECT_EQ(changes->last.content.lines(), std::vector<VxeLine *>{doc->lineByUid(3)});
  EXPECT_TRUE(changes->last.parents.empty());
  ASSERT_TRUE(r.delObjs && r.delCharIds);
  EXPECT_EQ(contentToJson(*r.delObjs), Json::parse(R"(["b", {"ty":"fb","v":"b"}, "c"])"));
  EXPECT_EQ(*r.delCharIds, (std::vector<qint64>{21, 22}));

  CharOp delLine = CharOp::delLine(0, 2, true);
  VxeLine *deleted = doc->lineByUid(2);
  r = doc->charOpDo(OpFrom::local(), delLine, 0, {});
  EXPECT_EQ(changes->last.parents.lines(), std::vector<VxeLine *>{doc->root()});
  EXPECT_TRUE(changes->last.removed.contains(deleted));
  EXPECT_EQ(r.continueOffset, std::optional<int>(0)) << "the next sibling now starts the document";
}

TEST(CharOpDo, DeletingWithoutChildrenMovesThemUnderTheSameUndoId) {
  auto doc = docFrom(kDoc);
  CharOp op = CharOp::delLine(0, 3, false);
  doc->charOpDo(OpFrom::local(), op, 0, 42);
  ASSERT_EQ(doc->undoList.size(), 2u);
  EXPECT_EQ(doc->undoList[0].op->type, CharOpType::giveChildren);
  EXPECT_EQ(doc->undoList[1].op->type, CharOpType::addLine);
  EXPECT_EQ(doc->undoList[0].uid, OptInt(42));
  EXPECT_EQ(doc->undoList[1].uid, OptInt(42));
}

// ---- bad records

struct Bad {
  const char *name;
  const char *record;
  const char *error;
  const char *doc = kDoc;
};

const Bad kBad[] = {
    {"an added uid that exists",
     R"({"type":"addLine","sid":0,"lid":2,"cid":-1,"targetLineId":1,"addPos":-1,"addPara":true})",
     "charOp addLine: line[2] exists already"},
    {"an added child uid that exists",
     R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":-1,"addPara":true,
       "node":{"u":60,"a":{},"c":["x"],"l":[{"u":4,"a":{},"c":["y"]}]}})",
     "charOp addLine: line[4] exists already"},
    {"a missing parent",
     R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":99,"addPos":-1,"addPara":true})",
     "charOp addLine: parent line[99] is missing"},
    {"an add position out of range",
     R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":9,"addPara":true})",
     "charOp addLine: addPos[9] is out of range"},
    {"a second description line", R"({"type":"addLine","sid":0,"lid":70,"cid":-1,"targetLineId":6,"addPos":-1,
       "addPara":true,"lineType":"desc"})",
     "charOp addLine: line[6] has a description line already", kCaptioned},
    {"a missing line to delete", R"({"type":"delLine","sid":0,"targetLineId":99,"fullDel":true})",
     "charOp delLine: target line[99] is missing"},
    {"deleting the root", R"({"type":"delLine","sid":0,"targetLineId":1,"fullDel":true})",
     "charOp delLine: target line[1] has no parent"},
    {"a split under a missing parent",
     R"({"type":"sepLine","sid":0,"cid":12,"targetLineId":2,"sepParentId":99,"sepPos":0})",
     "charOp sepLine: new parent line[99] is missing"},
    {"a split to a uid that exists", R"({"type":"sepLine","sid":0,"lid":3,"cid":12,"targetLineId":2})",
     "charOp sepLine: line[3] exists already"},
    {"a join into a missing line", R"({"type":"upLine","sid":0,"lid":3,"cid":20,"targetLineId":99})",
     "charOp upLine: receiving line[99] is missing"},
    {"a join into its own child", R"({"type":"upLine","sid":0,"lid":3,"cid":20,"targetLineId":4})",
     "charOp upLine: the receiving line lies inside the joined line"},
    {"a join into the root", R"({"type":"upLine","sid":0,"lid":2,"cid":10,"targetLineId":1})",
     "charOp upLine: receiving line[1] has no parent"},
    {"a move under its own child",
     R"({"type":"giveChildren","sid":0,"lid":1,"cid":-1,"parentLineId":4,"childrenIds":[3]})",
     "charOp giveChildren: line[3] would move under itself"},
    {"a move of a missing line",
     R"({"type":"giveChildren","sid":0,"lid":1,"cid":-1,"parentLineId":2,"childrenIds":[4,99]})",
     "charOp giveChildren: moved line[99] is missing"},
    {"an unknown attribute", R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"zz","attrVal":1})",
     "unknown LineAttr[zz]"},
    {"a deletion longer than the text before",
     R"({"type":"del","sid":0,"lid":2,"cid":11,"delCnt":9,"pre":true})",
     "charOp del: delCnt[9] does not fit before position 1"},
    {"ids that do not match the insert",
     R"({"type":"add","sid":0,"lid":2,"cid":-1,"insert":["ab"],"charIds":[1],"pre":true})",
     "charOp add: charIds do not match the insert"},
    {"a node that takes a position",
     R"({"type":"nodeInsert","sid":0,"lid":2,"cid":-1,"node":{"ty":"im","id":"f"}})",
     "charOp nodeInsert: node takes a character position"},
    {"a line map with a malformed child",
     R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":-1,"addPara":true,
         "node":{"u":60,"a":{},"c":["x"],"cmts":[{"u":80,"a":{},"c":["note"]}],"l":[{"u":61,"c":5}]}})",
     "charOp addLine: node does not read: l[0]: content is not an array"},
    {"a floating object that is a child line",
     R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":true,"lineType":"widget"})",
     "charOp delLine: line[3] is no floating object"},
    {"a child list taking a line from elsewhere",
     R"({"type":"childrenSet","sid":0,"lid":3,"cid":-1,"node":{"l":[{"u":2,"a":{},"c":["x"]}]}})",
     "charOp childrenSet: line[2] exists already"},
    {"a child list naming one line twice",
     R"({"type":"childrenSet","sid":0,"lid":3,"cid":-1,"node":{"l":[{"u":4,"c":["x"]},{"u":4,"c":["y"]}]}})",
     "charOp childrenSet: line[4] repeats in the record"},
    {"a child list that does not read",
     R"({"type":"childrenSet","sid":0,"lid":3,"cid":-1,"node":{"l":[{"u":4,"c":["x"]},{"u":50,"c":7}]}})",
     "charOp childrenSet: node does not read: content is not an array"},
    {"a child list without a list", R"({"type":"childrenSet","sid":0,"lid":3,"cid":-1,"node":{"l":5}})",
     "charOp childrenSet: node holds no child list"},
    {"an unknown sub-document", R"({"type":"add","sid":7,"lid":2,"cid":-1,"insert":["x"]})",
     "invalid subDoc ID[7]"},
    {"an unknown script action", R"({"type":"script","sid":0,"scriptAct":"run","node":{"uid":"a"}})",
     "Unknown ScriptAction[run]"},
};

TEST(CharOpDo, BadPeerRecordsFailAndChangeNothing) {
  for (const Bad &b : kBad) {
    SCOPED_TRACE(b.name);
    auto doc = docFrom(b.doc);
    Json before = doc->jsonGetRoot(true);
    CharOp op = CharOp::fromJson(Json::parse(b.record));
    try {
      doc->charOpDo(OpFrom::peer(5), op, 1, {});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), b.error);
    }
    EXPECT_EQ(doc->jsonGetRoot(true), before);
    EXPECT_TRUE(doc->undoList.empty());
    EXPECT_TRUE(doc->rootSubDoc()->commentLines.empty()) << "no line outside the tree is listed";
  }
}

TEST(CharOpDo, RecordsThatChangeNothingLeaveNoTrace) {
  const char *records[] = {
      R"({"type":"add","sid":0,"lid":99,"cid":-1,"insert":["x"]})",                   // missing line: logged
      R"({"type":"attrSet","sid":0,"lid":5,"cid":-1,"attrSet":"ha","attrVal":"c"})",  // the present value
      R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"ha","attrVal":"l"})",  // the default, absent
      R"({"type":"caret","sid":0,"lid":2,"cid":11})",
      R"({"type":"nodeRemove","sid":0,"lid":2,"cid":12,"node":{"ty":"lk"}})",  // none there
  };
  for (const char *r : records) {
    SCOPED_TRACE(r);
    auto doc = docFrom(kDoc);
    Json before = doc->jsonGetRoot(true);
    CharOp op = CharOp::fromJson(Json::parse(r));
    doc->charOpDo(OpFrom::local(), op, 1, {});
    EXPECT_EQ(doc->jsonGetRoot(true), before);
    EXPECT_TRUE(doc->undoList.empty());
  }
}

// ---- peers, the hook and undo ids

class CountingDoc : public VxeDoc {
 public:
  std::vector<Json> reported;
  void notiCharOp(const CharOp &op) override {
    reported.push_back(op.toJson());
    VxeDoc::notiCharOp(op);
  }
};

std::unique_ptr<CountingDoc> countingDoc(const char *rootJson = kDoc) {
  auto doc = std::make_unique<CountingDoc>();
  doc->initRoot(Json::parse(rootJson), false);
  return doc;
}

TEST(CharOpDo, APeerPutsBackACaptionAsACaption) {
  auto mine = countingDoc(kCaptioned);
  auto theirs = docFrom(kCaptioned);
  CharOp del = CharOp::delLine(0, 7, true, LineType::desc);
  mine->charOpDo(OpFrom::local(), del, 0, {});
  mine->actUndoCont(0);  // puts the caption back; both records go to the peers
  ASSERT_EQ(mine->reported.size(), 2u);
  for (const Json &sent : mine->reported) {
    CharOp op = CharOp::fromJson(sent);
    theirs->charOpDo(OpFrom::peer(3), op, 1, {});
  }
  VxeLine *table = theirs->lineByUid(6);
  ASSERT_TRUE(table->desc());
  EXPECT_EQ(table->desc()->text(), "cap");
  EXPECT_EQ(table->childrenCount(), 1) << "not an extra row";
  EXPECT_EQ(stored(*theirs), stored(*mine));
}

TEST(CharOpDo, PeerRecordsAreNeitherReportedNorUndoable) {
  for (qint64 peerId : {5, 0}) {
    SCOPED_TRACE(peerId);
    auto doc = countingDoc();
    // Deleting a line with children also moves them: that move is the peer's too.
    CharOp op =
        CharOp::fromJson(Json::parse(R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":false})"));
    doc->charOpDo(OpFrom::peer(peerId), op, 1, {});
    EXPECT_FALSE(doc->lineByUid(3));
    EXPECT_EQ(doc->lineByUid(4)->parent(), doc->lineByUid(2));
    EXPECT_TRUE(doc->reported.empty());
    EXPECT_TRUE(doc->undoList.empty());
    EXPECT_TRUE(doc->redoList.empty());
    EXPECT_EQ(doc->undoUidCnt, 2) << "a fresh undo id is still taken";
  }
}

TEST(CharOpDo, ScriptRecordsReachTheHookFromAnyone) {
  auto doc = countingDoc();
  CharOp script = CharOp::script(0, ScriptAction::add,
                                 Json{{"uid", "a"}, {"name", "n"}, {"code", ""}, {"targets", Json::array()}});
  doc->charOpDo(OpFrom::peer(5), script, 1, {});
  CharOp run = CharOp::scriptRun(0, 2);
  doc->charOpDo(OpFrom::local(), run, 1, {});
  EXPECT_EQ(doc->reported.size(), 2u);
  EXPECT_TRUE(doc->undoList.empty());
}

TEST(CharOpDo, UndoIdZeroAppliesWithoutEntryAndLeaveRedoFillsTheRedoList) {
  auto doc = countingDoc();
  CharOp a = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), a, 1, 0);
  EXPECT_EQ(doc->reported.size(), 1u);
  EXPECT_TRUE(doc->undoList.empty());
  CharOp b = CharOp::add(0, 2, -1, Content{CNode("?")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), b, 1, 9, true);
  EXPECT_TRUE(doc->undoList.empty());
  ASSERT_EQ(doc->redoList.size(), 1u);
  EXPECT_EQ(doc->redoList[0].uid, OptInt(9));
  EXPECT_EQ(doc->lineByUid(2)->text(), "hello!?");
}

TEST(CharOpDo, UnknownKindsChangeNothingAndOnlyLocalOnesAreReported) {
  auto doc = countingDoc();
  CharOp op = CharOp::fromJson(Json{{"type", "teleport"}, {"sid", 0}, {"lid", 2}});
  doc->charOpDo(OpFrom::peer(5), op, 1, {});
  EXPECT_TRUE(doc->reported.empty());
  doc->charOpDo(OpFrom::local(), op, 1, {});
  EXPECT_EQ(doc->reported.size(), 1u);
  EXPECT_TRUE(doc->undoList.empty());
}

}  // namespace
