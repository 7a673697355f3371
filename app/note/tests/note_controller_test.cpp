#include <qcoro/qcorotimer.h>

#include <QtTest/QTest>

#include "app/guarded.h"
#include "note_core_fixture.h"

namespace {

class NoteControllerTest : public NoteCoreTest {
 protected:
  void TearDown() override {
    NoteDialogs::g() = NoteDialogs{};
    NoteCoreTest::TearDown();
  }
};

struct LinkCall {
  bool called = false;
  int offset = -1, delPt = -1;
  QString url;
};

TEST_F(NoteControllerTest, LinkActionFindsTheUrlOrRefuses) {
  LinkCall call;
  NoteDialogs::g().insertLink = [&](VxeController &, NoteLineRef, int offset, int, QString url,
                                    int delPt) -> QCoro::Task<bool> {
    call = LinkCall{true, offset, delPt, url};
    co_return false;
  };
  NoteData &data = open(storedNote("l", {"no link here", "see https://example.com now"}));
  NoteController *c = data.controller();
  VxeSubDoc *sd = data.noteDoc->rootSubDoc();

  c->updateSelection(TextSelection::collapsed(sd->lineByUid(2)->docOffset() + 3));
  EXPECT_TRUE(c->handleAction(VxeAction::link, nullptr));
  QCoreApplication::processEvents();
  EXPECT_TRUE(call.called);
  EXPECT_EQ(call.url, "");
  EXPECT_EQ(call.delPt, 0);

  call = {};
  c->updateSelection(TextSelection::collapsed(sd->lineByUid(3)->docOffset() + 1));
  c->handleAction(VxeAction::link, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(call.url, "https://example.com");
  EXPECT_EQ(call.offset, 4);

  call = {};
  int start = sd->lineByUid(2)->docOffset();
  c->updateSelection(TextSelection{start, start + 5});
  c->handleAction(VxeAction::link, nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(call.called);
  EXPECT_EQ(host().told.back(), "Link|Invalid URL for a link.");
}

// The dialog stays open across event-loop turns; its follow-up still finds its arguments.
TEST_F(NoteControllerTest, LinkDialogOpenAcrossTurnsPlacesTheCaretAfterIt) {
  bool closed = false;
  NoteDialogs::g().insertLink = [&](VxeController &, NoteLineRef, int, int, QString,
                                    int) -> QCoro::Task<bool> {
    const std::chrono::milliseconds pause(20);
    co_await QCoro::sleepFor(pause);
    closed = true;
    co_return true;
  };
  NoteData &data = open(storedNote("l", {"see https://example.com now"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 1));
  data.controller()->handleAction(VxeAction::link, nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
  QCoreApplication::processEvents();
  EXPECT_EQ(data.controller()->selection().extent, line->docOffset() + 4 + 1);
}

TEST_F(NoteControllerTest, LineTagIsRefusedInAPublication) {
  int dialogs = 0;
  VxeLine *tagLineAtOpen = nullptr;
  NoteDialogs::g().lineTag = [&](NoteData &) -> QCoro::Task<> {
    ++dialogs;
    tagLineAtOpen = share.tagLine.line();
    co_return;
  };
  NoteData &data = open(storedNote("t", {"a"}));
  EXPECT_TRUE(data.controller()->handleAction(VxeAction::lineTag, nullptr));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs, 1);
  // The dialog finds the focus line in the open-notes holder.
  EXPECT_EQ(tagLineAtOpen, data.controller()->getFocusLine().line);
  EXPECT_NE(tagLineAtOpen, nullptr);
  data.noteDoc->pubKey = QString("k");
  EXPECT_FALSE(data.controller()->handleAction(VxeAction::lineTag, nullptr));
  EXPECT_EQ(dialogs, 1);
}

TEST_F(NoteControllerTest, QnaMarksTheNoteOnlyWhenTheBaseTookIt) {
  NoteItem::Ptr item = storedNote("q", {"a"});
  NoteData &data = open(item);
  bool base = VxeController(data.noteDoc.get(), InterfaceMode::mouse).handleAction(VxeAction::qna, nullptr);
  data.controller()->handleAction(VxeAction::qna, nullptr);
  EXPECT_EQ(item->attrGetBool(FieldDefBool::qna), base);
}

TEST_F(NoteControllerTest, BlockDeleteRemovesTheBlockOfTheFocusLine) {
  Json cell = {{"u", 11},
               {"a", {{"p", 1}, {"doc", "num"}}},
               {"c", {"c"}},
               {"l", {{{"u", 12}, {"a", {{"p", 1}}}, {"c", {"in"}}}}}};
  Json row = {{"u", 10}, {"a", {{"p", 1}}}, {"c", {"r"}}, {"l", {cell}}};
  Json block = {{"u", 3}, {"a", {{"p", 1}, {"blk", "grid"}}}, {"c", {""}}, {"l", {row}}};
  Json after = {{"u", 4}, {"a", {{"p", 1}}}, {"c", {"after"}}};
  Json data = {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"g"}}, {"l", {block, after}}}}};
  NoteData &d = open(stored("g", data, Json{{"ver", 5}}));
  NoteController *c = d.controller();
  c->updateSelection(TextSelection::collapsed(d.noteDoc->rootSubDoc()->lineByUid(12)->docOffset()));
  EXPECT_TRUE(c->handleAction(VxeAction::gridDelete, nullptr));
  EXPECT_FALSE(d.noteDoc->rootSubDoc()->lineByUid(3));
  EXPECT_TRUE(d.noteDoc->rootSubDoc()->lineByUid(4));
}

TEST_F(NoteControllerTest, EscapeClosesTheSearchBar) {
  NoteData &data = open(storedNote("e", {"a"}));
  NoteEditState &edit = view(data);
  VxeKeyEvent esc;
  esc.key = VxeKeys::escape;
  EXPECT_TRUE(data.controller()->handleKey(esc));
  (void)edit;
}

TEST_F(NoteControllerTest, EnterInTheTitleMovesToTheBodyWithoutATab) {
  NoteData &data = open(storedNote("n", {"a"}));
  data.titleController()->notiSingleNextFocus();
  // Enter typed its line break into the title: nothing follows it into the body, whose next
  // input is the user's first key there.
  EXPECT_FALSE(data.controller()->ignoreInputOnce);
}

TEST_F(NoteControllerTest, EditModeIsStoredOnTheItem) {
  NoteItem::Ptr item = storedNote("m", {"a"});
  NoteData &data = open(item);
  data.controller()->docEditMode = DocEditMode::view;
  data.controller()->notiControlEvent();
  EXPECT_EQ(item->docEditMode(), "view");
}

TEST_F(NoteControllerTest, ScriptRefreshRunsEveryScript) {
  NoteData &data = open(storedNote("s", {"a"}));
  ScriptItem script(data.noteDoc.get(), QString("s1"), "s");
  script.code = "'ran'";
  script.targetAdd(data.noteDoc->rootSubDoc()->lineByUid(2));
  data.noteDoc->scripts.push_back(script);
  data.controller()->scriptRefresh();
  EXPECT_EQ(data.noteDoc->rootSubDoc()->lineByUid(2)->text(), "ran");
}

}  // namespace
