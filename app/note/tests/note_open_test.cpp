#include "cobase/errormsg.h"
#include "note_core_fixture.h"

namespace {

using NoteOpenTest = NoteCoreTest;

TEST_F(NoteOpenTest, PrepareNoteItemCases) {
  NoteItem::Ptr item = storedNote("n", {"a"});
  struct Case {
    const char *name;
    NoteOpenArgs args;
    NoteItem *want;
  };
  const Case cases[] = {
      {"nothing: a new note", {}, NoteItem::noteItemNew()},
      {"a parent only: a new note", {.parentNoteGroupStrId = QString("0.77")}, NoteItem::noteItemNew()},
      {"a stored note", {.strId = item->strId()}, item.get()},
      // The store numbers its own rows below 10,000, at random: a smaller id could be the note's.
      {"no such row", {.strId = QString("0.424242")}, NoteItem::noteItemDeleted()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NoteItem::Ptr got = runTask(prepareNoteItem(c.args));
    EXPECT_EQ(got.get(), c.want);
    if (got.get() == NoteItem::noteItemNew()) {
      EXPECT_EQ(got->parentNoteGroupStrId, c.args.parentNoteGroupStrId);
    }
  }
  // A publication needs its password before anything is sent.
  NoteOpenArgs pub{.pubKey = QString("k")};
  EXPECT_THROW(runTask(prepareNoteItem(pub)), ErrorMsg);
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(NoteOpenTest, NewerFormatIsRefused) {
  NoteItem::Ptr v6 = stored("future", rootData("future", {"a"}), Json{{"ver", 6}});
  auto data = std::make_unique<NoteData>(v6);
  try {
    runTask(data->initNoteData());
    FAIL();
  } catch (const ErrorMsg &e) {
    EXPECT_EQ(e.toString(),
              "This document[future] is new document format.\nPlease upgrade the app to open this document.");
  }
  NoteData &v5 = open(storedNote("now", {"a"}));
  EXPECT_EQ(bodyText(v5).split('\n').value(0), "a");
}

TEST_F(NoteOpenTest, TitleEditsTheNotesName) {
  NoteItem::Ptr item = storedNote("Name", {"body"});
  NoteData &data = open(item);
  VxeLine *root = data.noteDoc->rootSubDoc()->root;
  EXPECT_EQ(root->styleGet(0, "fs"), "11");
  VxeLine *title = data.titleDoc->root()->first();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Name");
  EXPECT_FALSE(data.noteDoc->rootSubDoc()->changeTime);
  data.titleDoc->doReplace(4, 0, "!", 4, std::nullopt);
  EXPECT_EQ(root->text(), "Name!");
  EXPECT_TRUE(data.noteDoc->rootSubDoc()->changeTime);
}

TEST_F(NoteOpenTest, LazyDisplayAbove500Lines) {
  setting->dynamicDisplay = true;
  for (auto [count, lazy] : {std::pair{500, false}, std::pair{501, true}}) {
    SCOPED_TRACE(count);
    NoteData &data = open(stored("big", rootData("big", {"a"}), Json{{"ver", 5}, {"chCnt", count}}));
    EXPECT_EQ(data.controller()->dynamicMode, lazy);
  }
  NoteData &fresh = open(NoteItem::noteItemNew()->self());
  EXPECT_FALSE(fresh.controller()->dynamicMode);
  EXPECT_EQ(fresh.controller()->docEditMode, DocEditMode::edit);
}

Json scriptsData(const QString &code, std::vector<qint64> targets) {
  Json data = NoteCoreTest::rootData("s", {"one", "two", "three"});
  Json list = Json::array();
  for (qint64 t : targets) list.push_back({{"type", "line"}, {"id", t}});
  data["scripts"] = {
      {"lst",
       {{{"uid", "abc"}, {"rev", 1}, {"name", "s"}, {"code", code.toStdString()}, {"targets", list}}}}};
  return data;
}

TEST_F(NoteOpenTest, ScriptsRunOnTheirTargetsAfterOpening) {
  NoteData &data = open(stored("s", scriptsData("  6 * 7  ", {2, 4, 99}), Json{{"ver", 5}}));
  ASSERT_EQ(data.noteDoc->scripts.size(), 1u);
  QCoreApplication::processEvents();
  VxeSubDoc *sd = data.noteDoc->rootSubDoc();
  EXPECT_EQ(sd->lineByUid(2)->text(), "42");
  EXPECT_EQ(sd->lineByUid(3)->text(), "two");
  EXPECT_EQ(sd->lineByUid(4)->text(), "42");  // the missing target 99 is passed over
  EXPECT_TRUE(static_cast<MyNoteLine *>(sd->lineByUid(2))->boundScript);

  NoteData &none = open(stored("n", scriptsData("nil", {2}), Json{{"ver", 5}}));
  QCoreApplication::processEvents();
  EXPECT_EQ(none.noteDoc->rootSubDoc()->lineByUid(2)->text(), "one");
  NoteData &plain = open(storedNote("p", {"a"}));
  EXPECT_TRUE(plain.noteDoc->scripts.empty());
}

// Someone else's note runs no code unless the user says yes.
TEST_F(NoteOpenTest, ForeignScriptsWaitForTheUser) {
  NoteItem::Ptr theirs = stored("t", scriptsData("6 * 7", {2}), Json{{"ver", 5}});
  theirs->rec.owner = QString("u.12345");
  NoteData &data = open(theirs);
  QCoreApplication::processEvents();
  EXPECT_FALSE(data.scriptsAllowed);
  EXPECT_EQ(data.noteDoc->rootSubDoc()->lineByUid(2)->text(), "one");
  EXPECT_EQ(host().told.back(), "confirmForeignScripts|t");
  NoteItem::Ptr mine = stored("m", scriptsData("6 * 7", {2}), Json{{"ver", 5}});
  mine->rec.owner = QString("u.7");
  NoteData &own = open(mine);
  QCoreApplication::processEvents();
  EXPECT_EQ(own.noteDoc->rootSubDoc()->lineByUid(2)->text(), "42");
  // An empty script table holds no code: nothing to ask.
  const std::size_t asked = host().told.size();
  for (const Json &scripts : {Json::object(), Json{{"lst", Json::array()}}}) {
    Json data = rootData("e", {"one"});
    data["scripts"] = scripts;
    NoteItem::Ptr bare = stored("e", data, Json{{"ver", 5}});
    bare->rec.owner = QString("u.12345");
    open(bare);
    QCoreApplication::processEvents();
    EXPECT_EQ(host().told.size(), asked) << scripts.dump();
  }
}

TEST_F(NoteOpenTest, FocusTocLineClimbsToAHeadingAndCaches) {
  Json child = {{"u", 3}, {"a", {{"p", 1}}}, {"c", {"below"}}};
  Json heading = {{"u", 2}, {"a", {{"p", 1}, {"toc", 1}}}, {"c", {"heading"}}, {"l", {child}}};
  Json plain = {{"u", 4}, {"a", {{"p", 1}}}, {"c", {"plain"}}};
  Json data = {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"t"}}, {"l", {heading, plain}}}}};
  NoteData &d = open(stored("t", data, Json{{"ver", 5}}));
  VxeSubDoc *sd = d.noteDoc->rootSubDoc();
  d.controller()->updateSelection(TextSelection::collapsed(sd->lineByUid(3)->docOffset()));
  EXPECT_EQ(d.focusTocLine(), sd->lineByUid(2));
  d.controller()->updateSelection(TextSelection::collapsed(sd->lineByUid(4)->docOffset()));
  EXPECT_EQ(d.focusTocLine(), nullptr);
  EXPECT_EQ(d.focusTocLine(), nullptr);
}

TEST_F(NoteOpenTest, ChangedLineRerunsTheScriptsThatReadIt) {
  NoteData &data = open(storedNote("r", {"a", "b"}));
  VxeSubDoc *sd = data.noteDoc->rootSubDoc();
  auto *reader = static_cast<MyNoteLine *>(sd->lineByUid(3));
  auto *read = static_cast<VxeLineUi *>(sd->lineByUid(2));
  int runs = 0;
  MyLua::g()->set(data.luaNote(), sd, 3);
  ScriptItem script(data.noteDoc.get(), QString("u1"), "count");
  script.code = "(function() runs = (runs or 0) + 1 return tostring(runs) end)()";
  data.scriptRun(reader, script);
  reader->refUpdate({read});
  runs = sd->lineByUid(3)->text().toInt();
  type(data, read->docOffset(), "x");
  EXPECT_EQ(sd->lineByUid(3)->text().toInt(), runs + 1);
}

}  // namespace
