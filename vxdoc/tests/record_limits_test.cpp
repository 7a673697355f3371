// Records are held to what the reader takes back: nothing a peer or a command sends can make a
// note that fails to load. Also the faults of ids, joins, undo of "box" and reloads.
#include <gtest/gtest.h>

#include <functional>

#include "vxdoc/stored/json_depth.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

// Line 2 holds "a😀b" (the emoji is two code units, ids 11 and 12); line 3 "plain", marked for
// alarms (it has none).
const char *kLimitsDoc = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["a\ud83d\ude00b"], "ids": [10, 11, 12, 13]},
  {"u": 3, "a": {"p": 1, "alarmMark": true}, "c": ["plain"], "ids": [20, 21, 22, 23, 24]}]})";

std::string deepValue(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// A line map with `levels` levels of children.
std::string deepLines(int levels, qint64 firstUid) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"u": )" + std::to_string(firstUid + i) + R"(, "c": [], "l": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

struct Refused {
  const char *name;
  std::string record;
  const char *error;
};

TEST(RecordLimits, RecordsTheReaderCouldNotReadBackAreRefusedAndChangeNothing) {
  const std::string big = std::to_string(kMaxId + 1);
  const Refused cases[] = {
      {"uid beyond the reader's range",
       R"({"type":"addLine","sid":0,"lid":)" + big +
           R"(,"cid":-1,"targetLineId":1,"addPos":1,"addPara":true})",
       "out of range"},
      {"uid of a child map beyond the range",
       R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":1,"node":{"u":40,"c":[],"l":[{"u":)" +
           big + R"(,"c":[]}]}})",
       "out of range"},
      {"character id beyond the range",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":["x"],"charIds":[)" + big + R"(],"pre":true})",
       "out of range"},
      {"the same character id twice",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":["xy"],"charIds":[90,90],"pre":true})", "repeats"},
      {"a character id the line holds",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":["x"],"charIds":[21],"pre":true})",
       "in the line already"},
      {"an id repeated after other runs of ids",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":["wxyz"],"charIds":[90,91,5,91],"pre":true})",
       "repeats"},
      {"a run of ids that reaches into the line's",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":["xyz"],"charIds":[18,19,20],"pre":true})",
       "character id 20 is in the line already"},
      {"attribute value nested too deeply",
       R"({"type":"attrSet","sid":0,"lid":3,"cid":-1,"attrSet":"ha","attrVal":)" + deepValue(100) + "}",
       "nested too deeply"},
      {"attribute map nested too deeply",
       R"({"type":"attrSetFull","sid":0,"lid":3,"cid":-1,"node":{"x":)" + deepValue(100) + "}}",
       "nested too deeply"},
      {"content map nested too deeply",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":[{"ty":"fb","v":"b","x":)" + deepValue(100) +
           R"(}],"pre":true})",
       "nested too deeply"},
      {"lines nested deeper than the reader reads",
       R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":1,"node":)" + deepLines(1000, 100) +
           "}",
       "nested too deeply"},
      {"tag list that is not a list",
       R"({"type":"attrSet","sid":0,"lid":3,"cid":-1,"attrSet":"cls","attrVal":3})", "\"cls\" is not a list"},
      {"heading level that is not an integer",
       R"({"type":"attrSet","sid":0,"lid":3,"cid":-1,"attrSet":"toc","attrVal":"x"})",
       "\"toc\" is not an integer"},
      {"tag list of the wrong kind in a whole map",
       R"({"type":"attrSetFull","sid":0,"lid":3,"cid":-1,"node":{"cls":"a"}})", "\"cls\" is not a list"},
      {"insert between the halves of a pair",
       R"({"type":"add","sid":0,"lid":2,"cid":12,"insert":["x"],"charIds":[90],"pre":true})",
       "surrogate pair"},
      {"delete of one half of a pair", R"({"type":"del","sid":0,"lid":2,"cid":13,"delCnt":1,"pre":true})",
       "surrogate pair"},
      {"split between the halves of a pair", R"({"type":"sepLine","sid":0,"cid":12,"targetLineId":2})",
       "surrogate pair"},
      // The heading list reads an alarm-marked line's alarms: one that did not read was applied,
      // the list update then threw and the saved note no longer loaded.
      {"alarm item without a time",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":[{"ty":"im","itype":"alarm","id":7}],"pre":true})",
       "alarm item: \"at\""},
      {"alarm item whose time does not read",
       R"({"type":"add","sid":0,"lid":3,"cid":-1,"insert":[{"ty":"im","itype":"alarm","id":7,"at":"soon"}],)"
       R"("pre":true})",
       "is not a date and time"},
      {"alarm-marked line whose alarm does not read",
       R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":1,"node":{"u":40,"a":{"alarmMark":true},)"
       R"("c":["x",{"ty":"im","itype":"alarm","id":7,"at":5}]}})",
       "alarm item: \"at\""},
  };
  for (const Refused &c : cases) {
    auto doc = docFrom(kLimitsDoc);
    Json before = stored(*doc);
    try {
      CharOp op = CharOp::fromJson(Json::parse(c.record));
      doc->charOpDo(OpFrom::peer(3), op, 0, {});
      ADD_FAILURE() << c.name << ": applied";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(stored(*doc), before) << c.name;
  }
  // Half a pair cannot travel in JSON, but a command may hand one over.
  auto doc = docFrom(kLimitsDoc);
  Json before = stored(*doc);
  CharOp half = CharOp::add(0, 3, -1, Content{CNode(QString(QChar(0xD83D)))}, std::nullopt, true);
  EXPECT_THROW(apply(*doc, half, 1, {}), std::runtime_error);
  EXPECT_EQ(stored(*doc), before);
}

// A note holding the highest ids the reader takes used to hand out the next ones, and the saved
// note never opened again.
TEST(RecordLimits, UsedUpIdsRefuseTheEditAndTheNoteStillLoads) {
  std::string max = std::to_string(kMaxId);
  auto doc = docFrom((R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": )" + max +
                      R"(, "c": ["a"], "ids": [)" + max + "]}]}")
                         .c_str());
  EXPECT_THROW(apply(*doc, CharOp::add(0, kMaxId, -1, Content{CNode("b")}, std::nullopt, true), 1, {}),
               std::runtime_error);
  EXPECT_THROW(apply(*doc, CharOp::sepLine(0, {}, -1, kMaxId), 1, {}), std::runtime_error);
  VxeDoc again;
  EXPECT_NO_THROW(again.initRoot(doc->jsonGetRoot(true)));
  EXPECT_EQ(again.root()->first()->text(), "a");
}

TEST(RecordLimits, CharacterIdsFromRecordsRaiseTheCounter) {
  auto doc = docFrom(kLimitsDoc);
  CharOp peer = CharOp::add(0, 3, -1, Content{CNode("x")}, std::vector<qint64>{500}, true);
  doc->charOpDo(OpFrom::peer(3), peer, 0, {});
  apply(*doc, CharOp::add(0, 3, -1, Content{CNode("y")}, std::nullopt, true), 1, {});
  EXPECT_EQ(doc->lineByUid(3)->ids().back(), 501);
}

// The one attribute without a default: undoing its setting used to write "box": null, which the
// next load read as a box block.
TEST(RecordLimits, UndoingTheBoxAttributeRemovesTheKey) {
  auto doc = docFrom(kLimitsDoc);
  apply(*doc, CharOp::attrSet(0, 3, -1, LineAttr::fromStr("box"), "x"), 1, doc->genUndoUid());
  const UndoItem &entry = doc->undoList.back();
  EXPECT_FALSE(entry.op->toJson().contains("attrVal")) << entry.op->toString().toStdString();
  doc->actUndoCont(0);
  EXPECT_FALSE(doc->lineByUid(3)->attr().contains("box"));
  VxeDoc again;
  again.initRoot(doc->jsonGetRoot(true));
  EXPECT_EQ(again.lineByUid(3)->attrGetStr(LineAttr::blk), "");
}

// Only four styles used to be closed, so an underline ran on into the joined text.
TEST(RecordLimits, JoiningClosesEveryStyleOpenAtTheEnd) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["x", {"ty": "fb", "v": "b"}, "b", {"ty": "ud", "v": "1"}, "u"]},
    {"u": 3, "a": {"p": 1}, "c": ["y"]}]})");
  apply(*doc, CharOp::upLine(0, 3, -1, {}), 1, doc->genUndoUid());
  VxeLine *joined = doc->lineByUid(2);
  EXPECT_EQ(joined->text(), "xbuy");
  for (const char *kind : {"fb", "ud"}) EXPECT_EQ(joined->styleGet(3, kind), "") << "y is plain: " << kind;
  EXPECT_EQ(joined->styleGet(2, "ud"), "1");
}

TEST(RecordLimits, AFailedSnapshotRestoreKeepsTheLine) {
  auto doc = docFrom(kLimitsDoc);
  VxeLine *line = doc->lineByUid(3);
  EXPECT_THROW(line->snapshotRestore(Json::parse(R"({"u": 3, "c": 5})")), std::runtime_error);
  EXPECT_EQ(line->text(), "plain");
  EXPECT_EQ(line->ids(), (std::vector<qint64>{20, 21, 22, 23, 24}));
  EXPECT_EQ(doc->derivedCheck(), QString());
}

// Each reload used to keep every line of the note it replaced.
TEST(RecordLimits, ReloadingFreesTheLinesItReplaced) {
  VxeDoc doc;
  doc.initRoot(Json::parse(kLimitsDoc));
  size_t arena = doc.lineArenaSize();
  for (int i = 0; i < 3; ++i) doc.initRoot(Json::parse(kLimitsDoc));
  EXPECT_EQ(doc.lineArenaSize(), arena);
  EXPECT_EQ(doc.lineByUid(3)->text(), "plain");
}

// A reload used to keep the undo and redo lists of the note before (an undo then applied its
// records to the new note), the lines they held and the character id counter.
TEST(RecordLimits, AReloadStartsAFreshHistoryAndIdCounter) {
  const char *kOther = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1}, "c": ["other"], "ids": [3, 4, 5, 6, 7]}]})";
  struct Case {
    const char *name;
    std::function<void(VxeDoc &)> load;
  } cases[] = {
      {"from a tree", [&](VxeDoc &d) { d.initRoot(Json::parse(kOther), false); }},
      {"from stored text", [&](VxeDoc &d) { d.loadStored(kOther, false); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VxeDoc fresh;
    c.load(fresh);
    auto doc = docFrom(kLimitsDoc);
    for (int i = 0; i < 3; ++i)
      apply(*doc, CharOp::add(0, 3, -1, Content{CNode("xyz")}, std::nullopt, true), 1, doc->genUndoUid());
    doc->actUndoCont(0);
    ASSERT_FALSE(doc->undoList.empty());
    ASSERT_FALSE(doc->redoList.empty());
    c.load(*doc);
    EXPECT_TRUE(doc->undoList.empty());
    EXPECT_TRUE(doc->redoList.empty());
    EXPECT_FALSE(doc->actUndoCont(0));
    EXPECT_FALSE(doc->actRedoCont(0));
    EXPECT_EQ(doc->lineArenaSize(), fresh.lineArenaSize());
    EXPECT_EQ(doc->charIdCnt, 7);
    EXPECT_EQ(doc->genUndoUid(), fresh.genUndoUid());
    apply(*doc, CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true), 1, doc->genUndoUid());
    EXPECT_EQ(doc->lineByUid(2)->ids().back(), 8);
    doc->actUndoCont(0);
    EXPECT_EQ(stored(*doc), stored(fresh));
  }
}

}  // namespace
