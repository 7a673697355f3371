// Undo and redo by user step, snapshot entries and the entry texts.
#include <gtest/gtest.h>

#include "cobase/cl.h"
#include "testing/test_log.h"
#include "vxdoc/tests/op_test_util.h"

namespace {

const char *kUndoDoc = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["abc"], "ids": [10, 11, 12]},
  {"u": 3, "a": {"p": 1}, "c": ["x"], "ids": [20],
   "widgets": [{"u": 9, "a": {"p": 1, "widgetType": "rect"}, "c": []}]}]})";

CharOp typing(qint64 lid, const char *text) {
  return CharOp::add(0, lid, -1, Content{CNode(text)}, std::nullopt, true);
}

TEST(Undo, UndoIdsStartAtTwoAndCount) {
  VxeDoc doc;
  EXPECT_EQ(doc.genUndoUid(), 2);
  EXPECT_EQ(doc.genUndoUid(), 3);
}

TEST(Undo, AStepOfThreeRecordsUndoesAndRedoesInOneCall) {
  auto doc = docFrom(kUndoDoc);
  qint64 step = doc->genUndoUid();
  apply(*doc, typing(2, "d"), 3, step);
  apply(*doc, typing(2, "e"), 4, step);
  apply(*doc, CharOp::attrSet(0, 2, -1, LineAttr::ha, "c"), 5, step);
  ASSERT_EQ(doc->undoList.size(), 3u);

  auto r = doc->actUndoCont(6);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->offset, OptInt(3)) << "the caret from before the step";
  EXPECT_TRUE(doc->undoList.empty());
  EXPECT_EQ(doc->redoList.size(), 3u);
  EXPECT_EQ(doc->lineByUid(2)->text(), "abc");
  EXPECT_FALSE(doc->lineByUid(2)->attr().contains("ha"));

  r = doc->actRedoCont(7);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->offset, OptInt(6)) << "the caret given to the undo";
  EXPECT_TRUE(doc->redoList.empty());
  EXPECT_EQ(doc->undoList.size(), 3u);
  EXPECT_EQ(doc->lineByUid(2)->text(), "abcde");
  EXPECT_EQ(doc->lineByUid(2)->attr()["ha"], "c");
  // Redo replays in the order of the step: the oldest record's inverse is at the bottom again.
  EXPECT_EQ(*doc->undoList[0].op->delCnt, 1);
  EXPECT_EQ(doc->undoList[2].op->type, CharOpType::attrSet);
}

TEST(Undo, TwoStepsNeedTwoCalls) {
  auto doc = docFrom(kUndoDoc);
  apply(*doc, typing(2, "d"), 3, doc->genUndoUid());
  apply(*doc, typing(2, "e"), 4, doc->genUndoUid());
  doc->actUndoCont(5);
  EXPECT_EQ(doc->lineByUid(2)->text(), "abcd");
  doc->actUndoCont(5);
  EXPECT_EQ(doc->lineByUid(2)->text(), "abc");
  EXPECT_FALSE(doc->actUndoCont(5));
  EXPECT_EQ(doc->redoList.size(), 2u) << "an empty undo list leaves the redo list";
}

TEST(Undo, EntriesWithoutUndoIdUndoOneByOne) {
  auto doc = docFrom(kUndoDoc);
  VxeLine *host = doc->lineByUid(3);
  host->widgetRemove(1, host->side().widgets->front());
  VxeLine *line = doc->lineByUid(2);
  doc->undoNewLine(line, 2);
  doc->undoNewLine(line, 3);
  ASSERT_EQ(doc->undoList.size(), 3u);
  for (size_t left : {2u, 1u, 0u}) {
    doc->actUndoCont(0);
    EXPECT_EQ(doc->undoList.size(), left);
  }
  EXPECT_EQ(host->side().widgets->size(), 1u);
}

TEST(Undo, FloatingObjectsMarkTheDocumentChangedBothWays) {
  auto doc = docFrom(kUndoDoc);
  VxeLine *host = doc->lineByUid(3);
  VxeLine *shape = host->side().widgets->front();
  doc->undoWidgetAdd(host, 1, shape, doc->genUndoUid());
  VxeSubDoc *sd = doc->rootSubDoc();
  sd->changeClear();
  doc->actUndoCont(0);
  EXPECT_TRUE(host->side().widgets->empty());
  EXPECT_TRUE(sd->changeTime);
  sd->changeClear();
  doc->actRedoCont(0);
  EXPECT_EQ(host->side().widgets->size(), 1u);
  EXPECT_TRUE(sd->changeTime) << "redo changes the document as undo does";
}

// A line snapshot restored re-reads the host's floating objects into the same objects; undoing
// the object's insertion afterwards still takes it out.
TEST(Undo, AFloatingObjectComesOutAfterItsHostWasRestored) {
  ReplayDiffCatcher rawChangesAhead;
  auto doc = docFrom(kUndoDoc);
  VxeLine *host = doc->lineByUid(3);
  VxeLine *shape = host->side().widgets->front();
  size_t arena = doc->lineArenaSize();
  doc->undoWidgetAdd(host, 1, shape, doc->genUndoUid());
  doc->undoLine(host, 2, doc->genUndoUid());
  rawSetText(host, "typed");
  doc->actUndoCont(0);
  EXPECT_EQ(host->text(), "x");
  ASSERT_EQ(host->side().widgets->size(), 1u);
  EXPECT_EQ(host->side().widgets->front(), shape);
  EXPECT_EQ(doc->lineArenaSize(), arena);
  doc->actUndoCont(0);
  EXPECT_TRUE(host->side().widgets->empty());
  doc->actRedoCont(0);
  ASSERT_EQ(host->side().widgets->size(), 1u);
  EXPECT_EQ(host->side().widgets->front()->uid, 9);
  doc->actRedoCont(0);
  EXPECT_EQ(host->text(), "typed");
  ASSERT_EQ(host->side().widgets->size(), 1u);
  doc->actUndoCont(0);
  doc->actUndoCont(0);
  EXPECT_TRUE(host->side().widgets->empty()) << "again after a redo of both";
}

TEST(Undo, ALineSnapshotKeepsTheCharacterIds) {
  ReplayDiffCatcher rawChangesAhead;
  auto doc = docFrom(kUndoDoc);
  VxeLine *line = doc->lineByUid(2);
  apply(*doc, CharOp::del(0, 2, 12, 1), 1, doc->genUndoUid());  // "ac", ids 10 and 12
  doc->undoLine(line, 2, doc->genUndoUid());
  std::vector<qint64> rawIds{50, 51, 52};
  rawSetText(line, "xyz", &rawIds);  // a change made without records
  doc->actUndoCont(0);
  EXPECT_EQ(line->text(), "ac");
  EXPECT_EQ(line->ids(), (std::vector<qint64>{10, 12}));
  doc->actUndoCont(0);
  EXPECT_EQ(line->text(), "abc") << "the older record still finds character 12";
  EXPECT_EQ(line->ids(), (std::vector<qint64>{10, 11, 12}));
  doc->actRedoCont(0);
  doc->actRedoCont(0);
  EXPECT_EQ(line->text(), "xyz");
}

// The child lists go back through records: a peer that never saw the paste (made on the tree
// directly) ends with the same note after the undo and after the redo, and the lines are the
// same objects each time.
TEST(Undo, ANewLineEntryPutsBackTheChildListsForPeersToo) {
  RecordingDoc doc;
  doc.initRoot(Json::parse(kUndoDoc), false);
  auto peer = docFrom(kUndoDoc);
  auto sendToPeer = [&] {
    for (const CharOp &op : doc.sent) {
      CharOp received = CharOp::fromJson(op.toJson());
      peer->charOpDo(OpFrom::peer(1), received, {}, {});
    }
    doc.sent.clear();
  };
  VxeLine *focus = doc.lineByUid(2);
  doc.undoNewLine(focus, 4);
  ReplayDiffCatcher rawChangesAhead;
  VxeLine *pasted = doc.root()->lineAdd(true, 70, LineType::normal, 1);
  rawSetText(focus, "abcPASTE");
  VxeLine *kid = focus->lineAdd(true, 71);
  size_t arena = doc.lineArenaSize();
  auto r = doc.actUndoCont(9);
  EXPECT_EQ(r->offset, OptInt(4));
  EXPECT_EQ(doc.root()->childrenIds(), (std::vector<qint64>{2, 3}));
  EXPECT_EQ(doc.lineByUid(2), focus);
  EXPECT_EQ(focus->text(), "abc");
  EXPECT_TRUE(focus->children().empty());
  sendToPeer();
  EXPECT_EQ(stored(*peer), stored(doc));
  doc.actRedoCont(9);
  EXPECT_EQ(doc.root()->childrenIds(), (std::vector<qint64>{2, 70, 3}));
  EXPECT_EQ(doc.lineByUid(70), pasted);
  EXPECT_EQ(doc.lineByUid(71), kid);
  EXPECT_EQ(pasted->parent(), doc.root());
  EXPECT_EQ(focus->text(), "abcPASTE");
  EXPECT_EQ(doc.undoList.size(), 1u);
  EXPECT_EQ(doc.lineArenaSize(), arena);
  sendToPeer();
  EXPECT_EQ(stored(*peer), stored(doc));
}

TEST(Undo, UnhandledKindsFail) {
  auto doc = docFrom(kUndoDoc);
  doc->undoAdd(UndoItem(UndoType::tableNew));
  try {
    doc->actUndo(0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "unknown undo type");
  }
  doc->redoAdd(UndoItem(UndoType::groupMoveDown));
  try {
    doc->actRedo(0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "unknown action type for actRedo");
  }
}

TEST(Undo, OtherEditsKeepTheRedoList) {
  auto doc = docFrom(kUndoDoc);
  apply(*doc, typing(2, "d"), 3, doc->genUndoUid());
  doc->actUndoCont(3);
  apply(*doc, CharOp::attrSet(0, 2, -1, LineAttr::ha, "r"), {}, doc->genUndoUid());
  EXPECT_EQ(doc->redoList.size(), 1u);
}

// The heading and comment lists follow the lines a step touched, also attributes written
// without a record; the replay check compares them with lists made from the whole tree.
TEST(Undo, AStepSettlesTheHeadingAndCommentListsOfTheLinesItTouched) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "c": ["a"]},
    {"u": 3, "a": {"toc": 0}, "c": ["b"]},
    {"u": 4, "a": {"toc": -1, "lc": 2}, "c": ["c"]},
    {"u": 5, "a": {"lc": 1, "m": 5}, "c": ["d"]},
    {"u": 6, "a": {"toc": 2}, "c": ["e"], "l": [{"u": 7, "a": {"toc": 1}, "c": ["f"]}]}]})");
  VxeSubDoc *sd = doc->rootSubDoc();
  doc->lineByUid(5)->attrSetValue(LineAttr::toc, 3);
  doc->lineByUid(6)->attrErase("toc");
  doc->lineByUid(2)->sideEdit().cmts.emplace();
  apply(*doc, typing(2, "x"), 1, doc->genUndoUid());
  doc->actUndoCont(2);
  std::vector<qint64> toc;
  for (VxeLine *l : sd->tocLines) toc.push_back(l->uid);
  EXPECT_EQ(toc, (std::vector<qint64>{3, 4, 5, 7}));
  EXPECT_EQ(doc->lineByUid(3)->attr()["toc"], 1) << "a stored heading level of 0 is read as 1";
  ASSERT_EQ(sd->commentLines.size(), 1u);
  EXPECT_EQ(sd->commentLines[0]->uid, 2);
}

TEST(Undo, EntryTexts) {
  UndoItem bare(UndoType::widgetRemove);
  EXPECT_EQ(bare.toString(), "widgetRemove -");
  UndoItem rec = UndoItem::charOp(4, 1, CharOp::del(0, 2, 12, 1));
  EXPECT_EQ(rec.toString(),
            R"(charOp - uid:4,op:{"type":"del","sid":0,"lid":2,"cid":12,"pre":true,"delCnt":1})");
  UndoItem snap(UndoType::line);
  snap.uid = 5;
  snap.snapMut().json = Json::parse(R"({"u":2,"c":["secret"]})");
  EXPECT_EQ(snap.toString(), R"(line - uid:5,json:{"values":4})") << "a line's text stays out of the log";
  EXPECT_EQ(toString(UndoType::newLine), "UndoType.newLine");
}

// The list logs are built only when shown; when shown they read as always, but for the deleted
// text, which they give by its size.
TEST(Undo, ListLogLines) {
  CaptureCl cl;
  auto doc = docFrom(kUndoDoc);
  apply(*doc, CharOp::del(0, 2, 12, 1), 1, 4);
  doc->actUndoCont(2);
  EXPECT_TRUE(cl.console.contains(
      R"(undo:     undoAdd[0] - charOp - uid:4,op:{"type":"del","sid":0,"lid":2,"cid":12,"insert":{"positions":1},"charIds":[11],"pre":true}
)")) << cl.console.toStdString();
  EXPECT_TRUE(cl.console.contains("undo: actUndoCont - 1\n"));
  EXPECT_TRUE(cl.console.contains(
      R"(undo:     redoAdd[0] - charOp - uid:4,op:{"type":"del","sid":0,"lid":2,"cid":12,"pre":true,"delCnt":1}
)"));
}

}  // namespace

namespace {

// Undoing a line snapshot used to change the line where no record showed it: a peer, and the
// replay twin, kept the text the undo took back.
TEST(Undo, ALineSnapshotIsUndoneThroughRecordsAPeerSees) {
  auto doc = docFrom(kUndoDoc);
  VxeLine *line = doc->lineByUid(2);
  doc->undoLine(line, 1, doc->genUndoUid());
  apply(*doc, CharOp::add(0, 2, -1, Content{CNode("zz")}, std::nullopt, true), 1, 0);  // no entry
  apply(*doc, CharOp::attrSet(0, 2, -1, LineAttr::ha, "c"), 1, 0);
  doc->actUndoCont(0);
  EXPECT_EQ(line->text(), "abc");
  EXPECT_FALSE(line->attr().contains("ha"));
  EXPECT_EQ(doc->replayTwin()->lineByUid(2)->text(), "abc");
  EXPECT_FALSE(doc->testCheck());
  doc->actRedoCont(0);
  EXPECT_EQ(line->text(), "abczz");
  EXPECT_EQ(doc->replayTwin()->lineByUid(2)->text(), "abczz");
}

}  // namespace

namespace {

// What the common kinds cannot carry goes to peers as one lineSet record with the line's map.
TEST(Undo, WhatNoOtherRecordCarriesGoesAsALineSetRecord) {
  auto doc = docFrom(kUndoDoc);  // line 3 holds a floating object
  VxeLine *host = doc->lineByUid(3);
  doc->undoLine(host, 1, doc->genUndoUid());
  host->widgetTake(host->side().widgets->front());  // a change made on the tree directly
  struct Seen : DocObserver {
    std::vector<CharOp> ops;
    void recordApplied(const CharOp &op, bool) override { ops.push_back(op); }
  };
  auto owned = std::make_unique<Seen>();
  Seen *seen = owned.get();
  doc->observerAdd(std::move(owned));
  doc->actUndoCont(0);
  ASSERT_EQ(host->side().widgets->size(), 1u);
  ASSERT_FALSE(seen->ops.empty());
  CharOp sent = CharOp::fromJson(seen->ops.back().toJson());
  EXPECT_EQ(sent.type, CharOpType::lineSet);
  ASSERT_TRUE(sent.ext().node);
  EXPECT_TRUE(sent.ext().node->contains("widgets"));

  VxeDoc peer;
  peer.initRoot(Json::parse(kUndoDoc), false);
  peer.lineByUid(3)->widgetTake(peer.lineByUid(3)->side().widgets->front());
  peer.charOpDo(OpFrom::peer(2), sent, 0, {});
  EXPECT_EQ(peer.lineByUid(3)->side().widgets->size(), 1u);
  EXPECT_EQ(peer.derivedCheck(), QString());
}

}  // namespace
