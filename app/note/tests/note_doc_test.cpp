#include "cobase/json_parse.h"
#include "note_core_fixture.h"
#include "vxdoc/core/txt_style.h"

namespace {

using NoteDocTest = NoteCoreTest;

Json expr(const char *v) {
  return {{"ty", "expression"}, {"v", v}};
}

// A ver-5 note whose line 2 holds `content`.
Json lineData(Json content, Json attrs = Json{{"p", 1}}) {
  Json line = {{"u", 2}, {"a", attrs}, {"c", content}};
  return {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"n"}}, {"l", {line}}}}};
}

TEST_F(NoteDocTest, FlatLinesOfVersionZeroGetTheNameAsFirstLine) {
  Json lines = Json::array(
      {Json{{"u", 1}, {"a", {{"i", 0}}}, {"c", {"one"}}}, Json{{"u", 2}, {"a", {{"i", 0}}}, {"c", {"two"}}}});
  NoteItem::Ptr item = stored("A", Json{{"lines", lines}}, Json{{"ver", 0}, {"non", true}});
  MyNoteDoc doc;
  doc.initMyNoteDoc(*item);
  // The name's line becomes the root, the note's name; the stored lines follow below it.
  EXPECT_EQ(doc.rootSubDoc()->root->text(), "A");
  EXPECT_EQ(doc.toPlainText().split('\n').mid(0, 2), (QStringList{"one", "two"}));
  EXPECT_EQ((*item->data)["lines"].size(), 2u);  // the stored list is not changed
  EXPECT_EQ(doc.rootSubDocMy()->noteItem, item);
}

Json gridData(Json firstRowCellAttr) {
  auto cell = [](int u, Json attr) {
    Json content = {{"u", u + 100}, {"a", {{"p", 1}}}, {"c", {"x"}}};
    return Json{{"u", u}, {"a", attr}, {"c", {"c"}}, {"l", {content}}};
  };
  Json plainCell = {{"p", 1}, {"doc", "num"}};
  Json row1 = {{"u", 10},
               {"a", {{"p", 1}}},
               {"c", {"r"}},
               {"l", {cell(11, firstRowCellAttr), cell(12, firstRowCellAttr)}}};
  Json row2 = {{"u", 20}, {"a", {{"p", 1}}}, {"c", {"r"}}, {"l", {cell(21, plainCell), cell(22, plainCell)}}};
  Json block = {
      {"u", 3}, {"a", {{"p", 1}, {"blk", "grid"}, {"fill", "#ff0000"}}}, {"c", {""}}, {"l", {row1, row2}}};
  return {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"n"}}, {"l", {block}}}}};
}

TEST_F(NoteDocTest, OlderVersionsAreMigratedWithoutUndo) {
  Json cellAttr = {{"p", 1}, {"doc", "num"}};
  struct Case {
    qint64 ver;
    bool widths;  // the cell-width migration ran
    bool colour;  // the fill-to-colour copy ran
  };
  for (Case c : {Case{3, true, true}, Case{4, false, true}, Case{5, false, false}}) {
    SCOPED_TRACE(c.ver);
    NoteItem::Ptr item = stored("g", gridData(cellAttr), Json{{"ver", c.ver}});
    MyNoteDoc doc;
    doc.initMyNoteDoc(*item);
    VxeSubDoc *sd = doc.rootSubDoc();
    VxeLine *block = sd->lineByUid(3);
    ASSERT_TRUE(block);
    for (qint64 u : {11, 12}) {
      VxeLine *cell = sd->lineByUid(u);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->attrFind("cellFlex") != nullptr, c.widths);
      if (c.widths) {
        EXPECT_EQ(cell->attrFind("cellFlex")->get<double>(), 100);
        EXPECT_EQ(cell->attrFind("cellW")->get<double>(), 100);
      }
    }
    EXPECT_EQ(sd->lineByUid(21)->attrFind("cellFlex"), nullptr);  // later rows untouched
    EXPECT_EQ(block->attrFind("lineCr") != nullptr, c.colour);
    EXPECT_TRUE(doc.undoList.empty());
  }
}

TEST_F(NoteDocTest, EmptyRootAndTheNewPlaceholderGetOneParagraph) {
  NoteItem::Ptr empty =
      stored("e", Json{{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"e"}}}}}, Json{{"ver", 5}});
  for (NoteItem *item : {empty.get(), NoteItem::noteItemNew()}) {
    MyNoteDoc doc;
    doc.initMyNoteDoc(*item);
    VxeLine *root = doc.rootSubDoc()->root;
    ASSERT_GE(root->childrenCount(), 1);
    EXPECT_TRUE(root->first()->isPara());
    EXPECT_EQ(root->attrGetStr(LineAttr::doc), "num");  // note.defaultOutliner is off
  }
  MyNoteDoc fresh;
  fresh.initMyNoteDoc(*NoteItem::noteItemNew());
  EXPECT_FALSE(fresh.rootSubDocMy()->noteItem);
}

TEST_F(NoteDocTest, ExpressionsAreEvaluatedOnceWithoutUndo) {
  NoteItem::Ptr item =
      stored("x", lineData(Json::array({"a ", expr("e"), "1 + 2", expr("r"), "=RESULT", expr(""), " b"})),
             Json{{"ver", 5}});
  NoteData &data = open(item);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  EXPECT_EQ(line->text(), "a 1 + 2=3 b");
  EXPECT_TRUE(line->attrGetBool(LineAttr::exp));
  size_t undo = data.noteDoc->undoList.size();
  auto *my = static_cast<MyNoteLine *>(line);
  my->expressionUpdate();
  EXPECT_EQ(line->text(), "a 1 + 2=3 b");
  EXPECT_EQ(data.noteDoc->undoList.size(), undo);
  ASSERT_TRUE(line->side().expressionSaves);
  ASSERT_EQ(line->side().expressionSaves->size(), 1u);
  EXPECT_EQ((*line->side().expressionSaves)[0].start, 5);
  EXPECT_EQ((*line->side().expressionSaves)[0].size, 2);
}

TEST_F(NoteDocTest, StrayAndBrokenMarkersAreRemoved) {
  struct Case {
    const char *name;
    Json content;
  };
  const Case cases[] = {
      {"stray r", Json::array({"a", expr("r"), "b"})},
      {"no closing marker", Json::array({"a", expr("e"), "1", expr("r"), "b"})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NoteItem::Ptr item = stored("x", lineData(c.content, Json{{"p", 1}, {"exp", true}}), Json{{"ver", 5}});
    NoteData &data = open(item);
    VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
    EXPECT_EQ(line->styleNextIdx(0, "expression"), -1);
    EXPECT_FALSE(line->attrGetBool(LineAttr::exp));
  }
}

// A note window before its engine starts: expressions keep their stored results.
TEST_F(NoteDocTest, WithoutAnEngineResultsStayAsStored) {
  MyLua::install(nullptr);
  NoteItem::Ptr item =
      stored("x", lineData(Json::array({expr("e"), "1 + 2", expr("r"), "=3", expr("")})), Json{{"ver", 5}});
  NoteData &data = open(item);
  EXPECT_EQ(data.noteDoc->rootSubDoc()->lineByUid(2)->text(), "1 + 2=3");
  EXPECT_EQ(bodyText(data).contains("INVALID"), false);
}

TEST_F(NoteDocTest, QnaAddMarksTheNote) {
  NoteItem::Ptr item = storedNote("q", {"a"});
  NoteData &data = open(item);
  data.noteDoc->rootSubDoc()->changeClear();
  for (int i = 0; i < 2; ++i) {
    data.noteDoc->notiLineEvent(data.noteDoc->rootSubDoc()->lineByUid(2), LineEvent::qnaAdd);
    EXPECT_TRUE(item->attrGetBool(FieldDefBool::qna));
    EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);
  }
}

TEST_F(NoteDocTest, SubDocLookupByRecordId) {
  NoteItem::Ptr item = storedNote("s", {"a"});
  NoteData &data = open(item);
  EXPECT_EQ(data.noteDoc->subDocGetByDocId(item->rec.id), data.noteDoc->rootSubDocMy());
  try {
    data.noteDoc->subDocGetByDocId(424242);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "invalid subDoc docId[424242]");
  }
}

// A long stored note opens from its row's text: the model reads the root from it, the other
// keys (attempts, scripts) come through without the root being parsed, and a save writes the
// edited root with them.
TEST_F(NoteDocTest, ALongStoredNoteOpensFromItsTextAndSavesItsOtherKeys) {
  QStringList texts;
  for (int i = 0; i < 2000; ++i) texts << QString("line %1 of a note long enough to stay text").arg(i);
  Json data = rootData("long", texts);
  const Json attempt = {{"at", 1'700'000'000}, {"finished", true}, {"totalCnt", 3}, {"items", Json::array()}};
  data["qna"] = Json::array({attempt});
  data["scripts"] = {{"lst", Json::array()}};
  NoteItem::Ptr item = stored("long", data, Json{{"ver", 5}});
  // The item as a fresh read of its row gives it.
  item->recSave();
  auto fresh = std::make_shared<NoteItem>(item->rec);
  item->recSaveCleanup();
  fresh->recLoad();
  ASSERT_TRUE(fresh->data.storedText());

  NoteData &opened = open(fresh);
  NoteEditState &edit = view(opened);
  EXPECT_EQ(opened.noteDoc->toPlainText().split('\n').mid(0, 2), texts.mid(0, 2));
  EXPECT_FALSE(fresh->data.storedText());
  ASSERT_EQ(fresh->qnaTimes.size(), 1u);
  EXPECT_EQ(fresh->qnaTimes[0].totalCnt, 3);

  VxeLine *first = opened.noteDoc->root()->first();
  const int at = first->docOffset();
  opened.noteDoc->doReplace(at, 0, "x", at, std::nullopt);
  ASSERT_TRUE(runTask(edit.doSaveSyncFinish(false)));
  const Json saved = jsonParseLinear(QString(fresh->jsonGet()).toStdString());
  const Json content = jsonParseLinear(saved.at("content").get<std::string>());
  EXPECT_EQ(content.at("qna"), Json::array({attempt}));
  EXPECT_TRUE(content.contains("scripts"));
  EXPECT_EQ(content.at("root").at("l").at(0).at("c").at(0), "x" + texts[0].toStdString());
}

}  // namespace
