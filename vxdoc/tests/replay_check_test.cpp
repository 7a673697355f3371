// The replay twin: records replay to the same dump; changes without records are caught.
#include <gtest/gtest.h>

#include <QStringList>

#include "vxdoc/tests/op_test_util.h"

namespace {

const char *kReplayDoc = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["abc"], "ids": [10, 11, 12]},
  {"u": 3, "a": {}, "c": ["de"], "ids": [20, 21], "l": [{"u": 4, "a": {"p": 1}, "c": ["f"], "ids": [30]}]}]})";

TEST(ReplayTwin, RecordsOfEveryKindReplayToTheSameDump) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  const char *records[] = {
      R"({"type":"add","sid":0,"lid":2,"cid":11,"insert":["X"],"pre":true})",
      R"({"type":"sepLine","sid":0,"cid":12,"targetLineId":2})",
      R"({"type":"addLine","sid":0,"cid":-1,"targetLineId":1,"addPos":-1,"addPara":true})",
      R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":false})",
      R"({"type":"upLine","sid":0,"lid":4,"cid":30})",
  };
  for (const char *r : records) {
    CharOp op = CharOp::fromJson(Json::parse(r));
    doc->charOpDo(OpFrom::local(), op, 1, {});
  }
  EXPECT_FALSE(doc->testCheck());
  doc->actUndoCont(0);
  doc->actUndoCont(0);
  doc->actRedoCont(0);
  EXPECT_TRUE(catcher.diffs.empty());
}

TEST(ReplayTwin, PeerRecordsReachTheTwinToo) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  CharOp local = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), local, 1, {});
  CharOp peer =
      CharOp::fromJson(Json::parse(R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":false})"));
  doc->charOpDo(OpFrom::peer(8), peer, 1, {});
  EXPECT_FALSE(doc->testCheck());
  EXPECT_TRUE(catcher.diffs.empty());
}

TEST(ReplayTwin, AChangeWithoutARecordIsReportedWhereTheFormsPartAndTheLogHoldsNoText) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  CharOp op = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  VxeLine *line = doc->lineByUid(3);
  rawSetText(line, "dX");  // no record
  std::optional<ReplayDiff> d = doc->testCheck();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->docWindow.contains("\"dX\""));
  EXPECT_TRUE(d->twinWindow.contains("\"de\""));
  EXPECT_EQ(d->docWindow.left(100), d->twinWindow.left(100));
  ASSERT_EQ(catcher.diffs.size(), 1u);
  QString logged = catcher.diffs[0].toString();
  EXPECT_EQ(logged, "diffPos- " + QString::number(d->pos) + " test - " + QString::number(d->twinLength) +
                        " cur  - " + QString::number(d->docLength));
}

// Text, tree and ids used to be all the check saw.
TEST(ReplayTwin, StylesAttributesAndLinesAddedWithoutARecordAreReported) {
  const std::function<void(VxeDoc &)> rawChanges[] = {
      [](VxeDoc &d) { d.lineByUid(2)->styleInsert(1, "fb", "b", true); },
      [](VxeDoc &d) { d.lineByUid(2)->attrSetValue(LineAttr::toc, 1); },
      [](VxeDoc &d) { d.root()->lineAdd(true); },  // a last line: the start of the form is the same
  };
  for (const auto &change : rawChanges) {
    ReplayDiffCatcher catcher;
    auto doc = docFrom(kReplayDoc);
    CharOp op = CharOp::add(0, 4, -1, Content{CNode("g")}, std::nullopt, true);
    doc->charOpDo(OpFrom::local(), op, 1, {});
    change(*doc);
    EXPECT_TRUE(doc->testCheck());
    EXPECT_EQ(catcher.diffs.size(), 1u);
  }
}

// Each copy stamps the lines it changes from its own clock.
TEST(ReplayTwin, ChangeStampsAloneAreNoDifference) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  CharOp op = CharOp::add(0, 4, -1, Content{CNode("g")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  doc->lineByUid(2)->attrSetInt(LineAttr::m, 5);
  doc->lineByUid(4)->attrSetInt(LineAttr::m, 7);
  EXPECT_FALSE(doc->testCheck());
  EXPECT_TRUE(catcher.diffs.empty());
}

TEST(ReplayTwin, OffWithoutATwin) {
  ReplayCheck::autoStart = false;
  auto doc = docFrom(kReplayDoc);
  CharOp op = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  ReplayCheck::autoStart = true;
  EXPECT_FALSE(doc->replayTwin());
  EXPECT_FALSE(doc->testCheck());
}

TEST(ReplayTwin, TheDebugPrintShowsTheDumpAndBothLists) {
  static QStringList printed;
  printed.clear();
  QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext &, const QString &text) { printed << text; });
  auto doc = docFrom(kReplayDoc);
  doc->print1("f11");
  CharOp op = CharOp::add(0, 2, -1, Content{CNode("!")}, std::vector<qint64>{40}, true);
  doc->charOpDo(OpFrom::local(), op, 1, 5);
  doc->print1("f11");
  qInstallMessageHandler(previous);
  ASSERT_EQ(printed.size(), 7);
  EXPECT_EQ(printed[0], "f11 ----------------------------\n" + docFrom(kReplayDoc)->toIndentText(true));
  EXPECT_EQ(printed[1], "  redo - 0");
  EXPECT_EQ(printed[2], "  undo - 0");
  EXPECT_EQ(printed[5], "  undo - 1");
  EXPECT_EQ(printed[6], "  - " + doc->undoList[0].toString());
}

// The daily view: day memos as extra sub-documents under the main root.
const char *kMemoA =
    R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["ab"], "ids": [50, 51]}]})";
const char *kMemoB =
    R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["cd"], "ids": [60, 61]}]})";

TEST(ReplayTwin, ExtraSubDocumentsReplayOnTheTwinAndChangesWithoutRecordsInThemAreReported) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  VxeSubDoc *a = doc->subDocAdd(doc->root(), Json::parse(kMemoA), false);
  VxeSubDoc *b = doc->subDocAdd(doc->root(), Json::parse(kMemoB), true);
  doc->testInit();
  ASSERT_TRUE(doc->replayTwin());
  ASSERT_EQ(doc->replayTwin()->subDocs.size(), 2u);
  EXPECT_EQ(doc->replayTwin()->subDocs[1]->id, b->id);
  for (VxeSubDoc *sd : {b, a}) {
    CharOp op = CharOp::add(sd->id, 2, -1, Content{CNode("!")}, std::nullopt, true);
    doc->charOpDo(OpFrom::local(), op, 1, {});
  }
  CharOp line = CharOp::fromJson(Json::parse(R"({"type":"addLine","sid":)" + std::to_string(b->id) +
                                             R"(,"cid":-1,"targetLineId":2,"addPos":-1,"addPara":true})"));
  doc->charOpDo(OpFrom::local(), line, 1, {});
  doc->actUndoCont(0);
  EXPECT_FALSE(doc->testCheck());
  EXPECT_TRUE(catcher.diffs.empty());

  rawSetText(a->lineByUid(2), "zz");  // no record
  EXPECT_TRUE(doc->testCheck());
  EXPECT_EQ(catcher.diffs.size(), 1u);
}

// A memo replaced after a remote change comes without a record: the twin starts again.
TEST(ReplayTwin, ReplacingAnExtraSubDocumentStartsTheTwinAgain) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kReplayDoc);
  VxeSubDoc *a = doc->subDocAdd(doc->root(), Json::parse(kMemoA), false);
  doc->subDocAdd(doc->root(), Json::parse(kMemoB), true);
  doc->testInit();
  VxeSubDoc *fresh = doc->subDocReplace(a, Json::parse(kMemoB));
  ASSERT_NE(fresh, a);
  CharOp op = CharOp::add(fresh->id, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  EXPECT_FALSE(doc->testCheck());
  EXPECT_TRUE(catcher.diffs.empty());
}

TEST(ReplayTwin, AnExtraTreeHungBelowTheMainRootsChildrenGetsNoTwin) {
  auto doc = docFrom(kReplayDoc);
  doc->subDocAdd(doc->lineByUid(2), Json::parse(kMemoA), false);
  doc->testInit();
  EXPECT_FALSE(doc->replayTwin());
}

}  // namespace
