// The replay twin: records replay to the same dump; changes without records are caught.
#include <gtest/gtest.h>

#include <QStringList>

#include "vxdoc/tests/op_test_util.h"

namespace {

const char *kDoc = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["abc"], "ids": [10, 11, 12]},
  {"u": 3, "a": {}, "c": ["de"], "ids": [20, 21], "l": [{"u": 4, "a": {"p": 1}, "c": ["f"], "ids": [30]}]}]})";

TEST(ReplayTwin, RecordsOfEveryKindReplayToTheSameDump) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kDoc);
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
  auto doc = docFrom(kDoc);
  CharOp local = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), local, 1, {});
  CharOp peer =
      CharOp::fromJson(Json::parse(R"({"type":"delLine","sid":0,"targetLineId":3,"fullDel":false})"));
  doc->charOpDo(OpFrom::peer(8), peer, 1, {});
  EXPECT_FALSE(doc->testCheck());
  EXPECT_TRUE(catcher.diffs.empty());
}

TEST(ReplayTwin, AChangeWithoutARecordIsReportedWhereTheDumpsPart) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kDoc);
  CharOp op = CharOp::add(0, 2, -1, Content{CNode("!")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  VxeLine *line = doc->lineByUid(3);
  rawSetText(line, "dX");  // no record
  std::optional<ReplayDiff> d = doc->testCheck();
  ASSERT_TRUE(d);
  QString dump = doc->toIndentText();
  int expected = int(dump.indexOf("-dX")) + 2;
  EXPECT_EQ(d->pos, expected);
  EXPECT_EQ(d->docWindow, dump.mid(0, expected + 100));
  EXPECT_TRUE(d->twinWindow.contains("-de - 3"));
  ASSERT_EQ(catcher.diffs.size(), 1u);
  EXPECT_TRUE(catcher.diffs[0].toString().startsWith("diffPos- " + QString::number(expected) + " test - "));
}

// A document that only grew used to pass: the dumps were compared as far as the shorter went.
TEST(ReplayTwin, AChangeThatOnlyAppendsIsReportedWhereTheShorterEnds) {
  ReplayDiffCatcher catcher;
  auto doc = docFrom(kDoc);
  CharOp op = CharOp::add(0, 4, -1, Content{CNode("g")}, std::nullopt, true);
  doc->charOpDo(OpFrom::local(), op, 1, {});
  doc->root()->lineAdd(true);  // a last line without a record: the shorter dump is the start
  std::optional<ReplayDiff> d = doc->testCheck();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pos, doc->replayTwin()->toIndentText().size());
  EXPECT_EQ(catcher.diffs.size(), 1u);
}

TEST(ReplayTwin, OffWithoutATwin) {
  ReplayCheck::autoStart = false;
  auto doc = docFrom(kDoc);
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
  auto doc = docFrom(kDoc);
  doc->print1("f11");
  CharOp op = CharOp::add(0, 2, -1, Content{CNode("!")}, std::vector<qint64>{40}, true);
  doc->charOpDo(OpFrom::local(), op, 1, 5);
  doc->print1("f11");
  qInstallMessageHandler(previous);
  ASSERT_EQ(printed.size(), 7);
  EXPECT_EQ(printed[0], "f11 ----------------------------\n" + docFrom(kDoc)->toIndentText(true));
  EXPECT_EQ(printed[1], "  redo - 0");
  EXPECT_EQ(printed[2], "  undo - 0");
  EXPECT_EQ(printed[5], "  undo - 1");
  EXPECT_EQ(printed[6], "  - " + doc->undoList[0].toString());
}

TEST(ReplayTwin, DocumentsWithExtraSubDocumentsHaveNoTwin) {
  auto doc = docFrom(kDoc);
  doc->subDocAdd(doc->root(), Json::parse(R"({"u":1,"a":{"p":1},"c":[""]})"), false);
  doc->testInit();
  EXPECT_FALSE(doc->replayTwin());
}

}  // namespace
