// Study state, comments, post-its, change marks, inline items, scripts and floating objects.
#include <gtest/gtest.h>

#include "vxdoc/items/script_item.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/tests/step_check.h"

namespace {

TEST(Qna, StatCountsQuestionsNotTheirAnswers) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "qna": true}, "qna": {"status": "o"}, "c": ["q1"],
     "l": [{"u": 3, "a": {"p": 1, "qna": true}, "qna": {"status": "x"}, "c": ["nested"]}]},
    {"u": 4, "a": {"p": 1, "qna": true}, "qna": {"status": "e"}, "c": ["q2"]},
    {"u": 5, "a": {"p": 1, "qna": true}, "qna": {"status": "x"}, "c": ["q3"]},
    {"u": 6, "a": {"p": 1, "qna": true}, "c": ["q4"]},
    {"u": 7, "a": {"p": 1}, "c": ["group"], "l": [{"u": 8, "a": {"p": 1, "qna": true}, "qna": {"status": "z"}, "c": ["q5"]}]}]})");
  QnaStat st = doc->rootSubDoc()->qnaStat();
  EXPECT_EQ(st.total, 5);
  EXPECT_EQ(st.known, 2);
  EXPECT_EQ(st.unknown, 1);
  EXPECT_EQ(st.remain, 1);
}

TEST(Qna, SafeStateLivesPerClubInAClubDocument) {
  VxeDoc club(QStringLiteral("u7"));
  club.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "c": ["q"]}]})"), false);
  VxeLine *q = club.lineByUid(2);
  q->qnaUpdated(QnaStatus::knownIt);
  EXPECT_FALSE(q->side().qna);
  ASSERT_TRUE(q->side().clubQna);
  EXPECT_EQ(q->side().clubQna->front().first, "u7");
  EXPECT_EQ(q->side().clubQna->front().second.status, QnaStatus::knownIt);
  EXPECT_TRUE(q->side().clubQna->front().second.showA);

  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "c": ["q"]}]})");
  doc->lineByUid(2)->qnaSafe();
  EXPECT_TRUE(doc->lineByUid(2)->side().qna);
}

TEST(Qna, SwapExchangesQuestionAndAnswerInOneStep) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
    {"u": 2, "a": {"p": 1, "qna": true, "m": 100}, "c": ["question"], "l": [{"u": 3, "a": {"p": 1, "m": 200}, "c": ["answer"]}]}]})");
  StepCheck step(*doc);
  L(*doc, 2)->qnaSwap(0);
  EXPECT_EQ(L(*doc, 2)->text(), "answer");
  EXPECT_EQ(L(*doc, 3)->text(), "question");
  EXPECT_EQ(L(*doc, 2)->attrGetInt(LineAttr::m), 100) << "the change times stay";
  EXPECT_EQ(L(*doc, 3)->attrGetInt(LineAttr::m), 200);
  step.undoRestores();
}

TEST(Comments, ASecondCommentKeepsOneEntryForTheLine) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["x"]}]})");
  VxeLine *line = L(*doc, 2);
  VxeLine *c = line->commentAdd();
  EXPECT_EQ(c->text(), "comment");
  ASSERT_EQ(c->childrenCount(), 1);
  EXPECT_EQ(c->first()->text(), "comment");
  EXPECT_FALSE(c->textCounted());
  line->commentAdd();
  EXPECT_EQ(line->side().cmts->size(), 2u);
  EXPECT_EQ(doc->rootSubDoc()->commentLines, (std::vector<VxeLine *>{line}));
  doc->rootSubDoc()->commentLinesRefresh();
  EXPECT_EQ(doc->rootSubDoc()->commentLines, (std::vector<VxeLine *>{line}));
  line->postitAdd();
  doc->rootSubDoc()->postitAdd(line, 30);
  EXPECT_EQ(doc->rootSubDoc()->postits, (std::vector<PostitItem>{{line, 50, -50}, {line, 50, 30}}));
}

TEST(ChangeMarks, ChangeMarkIsTrueOnceAfterClear) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["x"]}]})");
  VxeSubDoc *sd = doc->rootSubDoc();
  sd->changeClear();
  EXPECT_TRUE(sd->changeMark());
  EXPECT_FALSE(sd->changeMark());
  L(*doc, 2)->opAttrSet(LineAttr::ha, "c", {});
  EXPECT_TRUE(sd->changeTime);
  sd->changeClear();
  EXPECT_FALSE(sd->changeTime);
}

TEST(InlineItems, InsertOnLineUndoesItemAndPrefixTogether) {
  auto doc = docFrom(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["ab"]}]})");
  VxeLine *line = L(*doc, 2);
  {
    StepCheck step(*doc);
    line->inlineInsertOnLine(1, 1, "3.77", 40, 30);
    EXPECT_EQ(line->length(), 3);
    EXPECT_FALSE(line->attrGetBool(LineAttr::pshow));
    ASSERT_TRUE(line->fileNode("3.77"));
    EXPECT_EQ((*line->fileNode("3.77"))["scale"], 0.3);
    step.undoRestores();
  }
  struct Case {
    const char *name;
    std::function<void()> insert;
    const char *itype;
  } cases[] = {
      {"check box", [&] { line->contentInsertCheckBox(0, 0); }, "chk"},
      {"icon", [&] { line->contentInsertIcon(0, 0, "star", "#ff0000"); }, "icon"},
      {"link", [&] { line->contentInsertLink(0, 2, "site", "https://example.org", true); }, "link"},
      {"doc", [&] { line->contentInsertDoc(0, 1, "note", "u.1.5", 7, ""); }, "doc"},
      {"file key", [&] { line->contentInsertFileKey(0, 0, "{}", 1, 1); }, "fileKey"},
      {"alarm",
       [&] { line->contentInsertAlarm(0, 0, "wake", QDateTime::currentDateTime(), AlarmMode::week, {3}); },
       "alarm"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StepCheck step(*doc);
    c.insert();
    EXPECT_EQ(line->length(), 3);
    bool found = false;
    for (const CNode &n : line->content())
      if (n.isMap() && n.map().value("itype", "") == c.itype) found = true;
    EXPECT_TRUE(found);
    step.undoRestores();
  }
}

std::vector<QString> names(const VxeDoc &doc) {
  std::vector<QString> out;
  for (const ScriptItem &s : doc.scripts) out.push_back(s.name);
  return out;
}

TEST(Scripts, ModifiedScriptMovesToTheEndAndUndoKeepsIt) {
  RecordingDoc doc;
  doc.initRoot(
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["x"]}]})"),
      false);
  EXPECT_EQ(doc.scriptGet(), Json::parse(R"({"lst": []})"));
  ScriptItem a(&doc, {}, "A"), b(&doc, {}, "B");
  EXPECT_EQ(a.uid.size(), 15);
  a.targetAdd(doc.lineByUid(2));
  a.targetAdd(doc.lineByUid(2));
  EXPECT_EQ(a.targetLines.size(), 2u);
  doc.opScriptAdd(a);
  doc.opScriptAdd(b);
  a.code = "return 1";
  doc.opScriptModify(a);
  EXPECT_EQ(names(doc), (std::vector<QString>{"B", "A"}));
  EXPECT_EQ(doc.scripts.back().code, "return 1");
  EXPECT_TRUE(doc.undoList.empty());
  doc.actUndoCont(0);
  EXPECT_EQ(doc.scripts.size(), 2u);

  // A peer's records bring the same list.
  VxeDoc peer;
  peer.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})"), false);
  for (CharOp op : doc.sent) peer.charOpDo(OpFrom::peer(9), op, {}, {});
  EXPECT_EQ(peer.scriptGet(), doc.scriptGet());

  CharOp del = CharOp::script(0, ScriptAction::del, b.toJson());
  doc.charOpDo(OpFrom::local(), del, {}, {});
  EXPECT_EQ(names(doc), (std::vector<QString>{"A"}));

  size_t sentBefore = doc.sent.size();
  doc.lineByUid(2)->opScriptRun();
  EXPECT_TRUE(doc.undoList.empty());
  EXPECT_TRUE(doc.redoList.empty());
  ASSERT_EQ(doc.sent.size(), sentBefore + 1);
  EXPECT_EQ(doc.sent.back().type, CharOpType::scriptRun);
}

TEST(Scripts, ReadingFillsDefaultsAndRefusesMissingKeys) {
  VxeDoc doc;
  ScriptItem s = ScriptItem::fromJson(&doc, Json::parse(R"({"name": "n", "code": "c", "targets": []})"));
  EXPECT_EQ(s.rev, 1);
  EXPECT_EQ(s.uid.size(), 15);
  Json j = s.toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"uid", "rev", "name", "code", "targets"}));
  for (const char *bad : {R"({"code": "c", "targets": []})", R"({"name": "n", "targets": []})",
                          R"({"name": "n", "code": "c"})", R"({"name": "n", "code": "c", "targets": 1})"})
    EXPECT_THROW(ScriptItem::fromJson(&doc, Json::parse(bad)), std::runtime_error) << bad;
  CharOp unknown = CharOp::script(0, ScriptAction::add, s.toJson());
  unknown.extMut().scriptAct = "copy";
  EXPECT_THROW(doc.charOpDo(OpFrom::local(), unknown, {}, {}), std::runtime_error);
}

const char *kHost = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["host"]}]})";

TEST(Floating, GenAddsOutsideThePositionsAndUndoesAlone) {
  auto doc = docFrom(kHost);
  VxeLine *host = L(*doc, 2);
  int total = doc->totalLength();
  VxeLine *w = host->widgetGen(1, {});
  ASSERT_TRUE(host->side().widgets);
  EXPECT_EQ(host->side().widgets->back(), w);
  EXPECT_EQ(w->uid, 3);
  EXPECT_TRUE(w->isFloating);
  EXPECT_EQ(w->parent(), host);
  EXPECT_EQ(doc->totalLength(), total);
  ASSERT_EQ(doc->undoList.size(), 1u);
  EXPECT_EQ(doc->undoList.back().kind, UndoType::widgetAdd);
  doc->actUndoCont(0);
  EXPECT_TRUE(host->side().widgets->empty());
}

TEST(Floating, RemoveThenUndoPutsItLast) {
  auto doc = docFrom(kHost);
  VxeLine *host = L(*doc, 2);
  VxeLine *a = host->widgetGen(0, {}), *b = host->widgetGen(0, {});
  doc->undoList.clear();
  doc->rootSubDoc()->changeClear();
  host->widgetRemove(0, a);
  EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{b}));
  doc->actUndoCont(0);
  EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{b, a}));
  EXPECT_TRUE(doc->rootSubDoc()->changeTime);
}

// What the editor does after adding a floating object: its kind and place, as one record of the
// whole attribute map (the attribute record names only line attributes) without an undo entry.
void floatingSet(VxeLine *w, const Json &attrs) {
  Json a = w->attr();
  a.update(attrs);
  w->opAttrSetFull(a, {}, 0);
}

TEST(Floating, DuplicateOffsetsTheCopy) {
  struct Case {
    int x, y;
    std::optional<int> cx, cy;
  } cases[] = {{50, 50, 65, 65}, {-15, -15, std::nullopt, std::nullopt}, {0, -15, 15, std::nullopt}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    auto doc = docFrom(kHost);
    VxeLine *host = L(*doc, 2);
    VxeLine *w = host->widgetGen(0, {});
    floatingSet(w, {{"ptX", c.x}, {"ptY", c.y}, {"widgetType", "rect"}});
    doc->undoList.clear();
    VxeLine *copy = w->widgetDuplicate(0);
    EXPECT_NE(copy->uid, w->uid);
    EXPECT_EQ(copy->attrGetStr(LineAttr::widgetType), "rect");
    auto read = [&](const LineAttr &a) -> std::optional<int> {
      const Json *it = copy->attrFind(a.key);
      return !it ? std::nullopt : std::optional<int>(it->get<int>());
    };
    EXPECT_EQ(read(LineAttr::ptX), c.cx);
    EXPECT_EQ(read(LineAttr::ptY), c.cy);
    ASSERT_EQ(doc->undoList.size(), 1u);
    EXPECT_EQ(doc->undoList.back().kind, UndoType::widgetAdd);
    EXPECT_FALSE(doc->undoList.back().uid);
    doc->actUndoCont(0);
    EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{w}));
  }
}

// Every change of floating objects, and its undo and redo, reaches a peer through the exchange
// form, and the peer ends with the same note.
TEST(Floating, APeerGetsEveryChangeAndItsUndo) {
  RecordingDoc doc;
  doc.initRoot(Json::parse(kHost), false);
  auto peer = docFrom(kHost);
  VxeLine *host = L(doc, 2);
  size_t arena = doc.lineArenaSize();
  VxeLine *w = host->widgetGen(0, {});
  floatingSet(w, {{"widgetType", "rect"}, {"ptX", 40}});
  VxeLine *copy = w->widgetDuplicate(0);
  host->widgetRemove(0, w);
  EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{copy}));
  doc.actUndoCont(0);  // the removal
  doc.actUndoCont(0);  // the copy
  EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{w}));
  doc.actRedoCont(0);
  doc.actRedoCont(0);
  EXPECT_EQ(*host->side().widgets, (std::vector<VxeLine *>{copy}));
  EXPECT_EQ(doc.lineArenaSize(), arena + 2) << "undo and redo bring back the same objects";
  for (VxeLine *f : {w, copy}) {
    EXPECT_TRUE(f->isFloating);
    EXPECT_FALSE(f->textCounted()) << "outside the positions, after undo and redo too";
    EXPECT_EQ(f->parent(), host);
  }
  EXPECT_EQ(copy->attrGetInt(LineAttr::ptX), 55);
  for (const CharOp &op : doc.sent) {
    CharOp received = CharOp::fromJson(op.toJson());
    peer->charOpDo(OpFrom::peer(1), received, {}, {});
  }
  EXPECT_EQ(stored(*peer), stored(doc));
}

}  // namespace
