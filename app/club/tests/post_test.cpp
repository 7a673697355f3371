// Writing, reading and editing a post, the live update of an open post, and its comments.
#include <qcoro/qcorotimer.h>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "app/club/club_room_w.h"
#include "app/club/tests/club_fixture.h"
#include "app/guarded.h"
#include "vxdoc/core/line.h"
#include "vxedit/lines/doc_ui.h"

namespace {

class PostTest : public ClubTest {
 protected:
  void SetUp() override {
    ClubTest::SetUp();
    if (HasFatalFailure()) return;
    club = myClub();
    board = boardOf(club, "Board");
    area = areaOn(club, board);
    ClubRoomState::notiInit();
  }
  void TearDown() override {
    area.reset();
    ClubTest::TearDown();
  }
  /// Puts `texts` as the lines of the open post's document, as if typed.
  void typeLines(const QStringList &texts) {
    Json lines = Json::array();
    qint64 u = 2;
    for (const QString &t : texts)
      lines.push_back(Json{{"u", u++}, {"a", {{"p", 1}}}, {"c", Json::array({t.toStdString()})}});
    area->doc->initRoot(Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({""})}, {"l", lines}});
  }
  QString docText() const { return area->doc ? area->doc->toPlainText() : QString(); }
  ResBoardPostGet stored(qint64 nid) { return send(CmdBoardPostGet{.boardUid = board, .nid = nid}); }

  qint64 club = 0, board = 0;
  std::unique_ptr<ClubRoomState> area;
};

TEST_F(PostTest, ANewPostIsWrittenSavedAndStaysOpenWithoutItsNumber) {
  runTask(area->newPost());
  ASSERT_TRUE(area->postReady);
  EXPECT_TRUE(area->editing);
  EXPECT_EQ(area->openPost->nid, 0);
  EXPECT_EQ(area->doc->clubUid, QStringLiteral("u%1").arg(user->me.uid));
  ASSERT_FALSE(area->doc->root()->children().empty());
  EXPECT_TRUE(area->doc->root()->children().front()->text().isEmpty()) << "an empty paragraph";
  EXPECT_TRUE(area->doc->toPlainText().trimmed().isEmpty());

  // Without a title nothing is sent.
  typeLines({"body text"});
  runTask(area->savePost());
  EXPECT_EQ(dialogs.notices, QStringList{"Save|Input title please"});
  EXPECT_EQ(send(CmdBoardPostList{.boardUid = board}).tot, 0);

  area->titleText = "Title";
  runTask(area->savePost());
  EXPECT_EQ(dialogs.toasts, QStringList{"Saved successfully"});
  EXPECT_FALSE(area->editing);
  EXPECT_EQ(area->openPost->nid, 0) << "the reply's number is not taken over";
  EXPECT_FALSE(area->ownsPost()) << "owner 0: no Modify";
  ASSERT_EQ(area->pagePosts->size(), 1u);
  const PostPtr listed = area->pagePosts->front();
  EXPECT_EQ(listed->name, "Title");
  EXPECT_EQ(listed->ownerNick, "nick");
  EXPECT_TRUE(stored(listed->nid).data.dump().find("body text") != std::string::npos);
}

TEST_F(PostTest, OpeningReadsThePostAndModifyEditsItInPlace) {
  const qint64 nid = send(postCmd(board, "First", "one")).nid;
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));
  ASSERT_TRUE(area->postReady);
  EXPECT_FALSE(area->editing);
  EXPECT_EQ(area->titleText, "First");
  EXPECT_TRUE(docText().contains("one"));
  ASSERT_TRUE(area->comments);
  EXPECT_TRUE(area->ownsPost());

  area->modify();
  EXPECT_TRUE(area->editing);
  typeLines({"one", "two"});
  area->titleText = "First, edited";
  runTask(area->savePost());
  EXPECT_EQ(dialogs.toasts, QStringList{"Updated successfully"});
  EXPECT_EQ(stored(nid).name, "First, edited");
  EXPECT_EQ(send(CmdBoardPostList{.boardUid = board}).tot, 1) << "edited, not added";

  // Cancel keeps what is on screen and sends nothing.
  area->modify();
  typeLines({"unsaved"});
  area->cancelEdit();
  EXPECT_FALSE(area->editing);
  EXPECT_TRUE(docText().contains("unsaved"));
  EXPECT_FALSE(stored(nid).data.dump().find("unsaved") != std::string::npos);
}

TEST_F(PostTest, AReplyStartsEmptyAndIsSavedUnderItsPost) {
  const qint64 nid = send(postCmd(board, "Question", "why")).nid;
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));
  runTask(area->replyPost());
  EXPECT_TRUE(area->editing);
  EXPECT_EQ(area->openPost->pid, nid);
  EXPECT_TRUE(area->titleText.isEmpty());
  EXPECT_FALSE(docText().contains("why"));
  area->titleText = "Answer";
  runTask(area->savePost());
  const ResBoardPostList list = send(CmdBoardPostList{.boardUid = board});
  ASSERT_EQ(list.postList.size(), 2u);
  EXPECT_EQ(list.postList.front().name, "Answer");
  EXPECT_EQ(list.postList.front().pid, nid);
}

TEST_F(PostTest, ALateReplyForAPostNoLongerOpenIsDropped) {
  send(postCmd(board, "Older", "older text"));
  send(postCmd(board, "Newer", "newer text"));
  runTask(area->loadPostList(0, 0, 0));
  const PostPtr newer = area->pagePosts->at(0), older = area->pagePosts->at(1);
  bool firstDone = false;
  appSpawn([](ClubRoomState *a, PostPtr p, bool *done) -> QCoro::Task<> {
    co_await a->openFromList(p);
    *done = true;
  }(area.get(), older, &firstDone));
  // Another post is opened while the first one's content is on its way.
  area->openPost = newer;
  ASSERT_TRUE(waitFor([&] { return firstDone; }));
  // The late content is not shown as the other post's: a save would overwrite that post with it.
  EXPECT_FALSE(docText().contains("older text"));
  EXPECT_NE(area->titleText, "Older");
}

TEST_F(PostTest, CommentsOfAPostLeftMeanwhileAreNotShownUnderTheNextOne) {
  const qint64 a = send(postCmd(board, "A", "a")).nid;
  send(CmdBoardCmtPut{.boardUid = board, .postNid = a, .data = {{"text", "on A"}}});
  send(postCmd(board, "B", "b"));
  runTask(area->loadPostList(0, 0, 0));
  const PostPtr postB = area->pagePosts->at(0), postA = area->pagePosts->at(1);
  held().holdNext("boardCmtList2");
  bool done = false;
  appSpawn([](ClubRoomState *s, PostPtr p, bool *d) -> QCoro::Task<> {
    co_await s->openFromList(p);
    *d = true;
  }(area.get(), postA, &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  runTask(area->openFromList(postB));
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(area->openPost, postB);
  ASSERT_TRUE(area->comments);
  EXPECT_TRUE(area->comments->empty()) << "A's comment is not listed under B";
}

TEST_F(PostTest, TextTypedWhileACommentIsOnItsWayStaysInTheField) {
  send(postCmd(board, "Talk", "x"));
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));
  area->commentText = "first";
  held().holdNext("boardCmtPut2");
  bool done = false;
  appSpawn([](ClubRoomState *s, bool *d) -> QCoro::Task<> {
    co_await s->sendCmt();
    *d = true;
  }(area.get(), &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  area->commentText = "first, and a second thought";
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  ASSERT_EQ(area->comments->size(), 1u);
  EXPECT_EQ(area->comments->front()->data.value("text", ""), "first");
  EXPECT_EQ(area->commentText, "first, and a second thought");
}

TEST_F(PostTest, ASaveOrDeleteAnsweredAfterThePostWasLeftLeavesTheOpenPostAlone) {
  struct Case {
    const char *type;
    std::function<QCoro::Task<>()> act;
  };
  const Case cases[] = {{"boardPostPut", [&] { return area->savePost(); }},
                        {"boardPostSet", [&] { return area->deletePost(); }}};
  for (const Case &c : cases) {
    const qint64 a = send(postCmd(board, "A", "a")).nid;
    send(postCmd(board, "B", "b"));
    runTask(area->loadPostList(0, 0, 0));
    const PostPtr postB = area->pagePosts->at(0), postA = area->pagePosts->at(1);
    runTask(area->openFromList(postA));
    area->modify();
    typeLines({"a, edited"});
    dialogs.answers = {true};
    held().holdNext(c.type);
    bool done = false;
    appSpawn([](std::function<QCoro::Task<>()> act, bool *d) -> QCoro::Task<> {
      co_await act();
      *d = true;
    }(c.act, &done));
    ASSERT_TRUE(waitFor([&] { return held().holding(); })) << c.type;
    // Meanwhile the user opens B and starts editing it.
    runTask(area->openFromList(postB));
    area->modify();
    held().release();
    ASSERT_TRUE(waitFor([&] { return done; })) << c.type;
    EXPECT_EQ(area->openPost, postB) << c.type;
    EXPECT_TRUE(area->editing) << c.type << ": B stays in the editor";
    if (c.type == std::string("boardPostPut"))
      EXPECT_NE(stored(a).data.dump().find("a, edited"), std::string::npos) << "A is saved";
    else
      EXPECT_THROW(stored(a), std::exception) << "A is deleted";
  }
}

// Save pressed again while the first save of a new post is on its way makes no second post.
TEST_F(PostTest, SavePressedTwiceBeforeTheAnswerMakesOnePost) {
  runTask(area->newPost());
  typeLines({"once"});
  area->titleText = "Once";
  held().holdNext("boardPostPut");
  bool done = false;
  appSpawn([](ClubRoomState *s, bool *d) -> QCoro::Task<> {
    co_await s->savePost();
    *d = true;
  }(area.get(), &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  runTask(area->savePost());
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(send(CmdBoardPostList{.boardUid = board}).tot, 1);
  EXPECT_EQ(dialogs.toasts, QStringList{"Saved successfully"});
  EXPECT_FALSE(area->editing);
  EXPECT_FALSE(area->savingPost);
}

TEST_F(PostTest, TheNicknameNoticeClosedAfterTheAreaOpensNoPreferences) {
  user->me.nick.clear();
  bool shown = true;
  dialogs.onInformation = [&shown]() -> QCoro::Task<> {
    const std::chrono::milliseconds pause(5);
    while (shown) co_await QCoro::sleepFor(pause);
  };
  bool done = false;
  appSpawn([](ClubRoomState *s, bool *d) -> QCoro::Task<> {
    co_await s->newPost();
    *d = true;
  }(area.get(), &done));
  ASSERT_TRUE(waitFor([&] { return !dialogs.notices.isEmpty(); }));
  area.reset();
  shown = false;
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(dialogs.preferencesShown, 0);
}

TEST_F(PostTest, TheSummaryCountsEachReadersOwnAnswersAndTheOwnOnesStartHidden) {
  const std::string me = ClubRoomState::clubKey().toStdString();
  auto question = [](qint64 u, Json clubQna) {
    Json line{{"u", u}, {"a", {{"p", 1}, {"qna", true}}}, {"c", Json::array({"q"})}};
    if (!clubQna.is_null()) line["clubQna"] = std::move(clubQna);
    return line;
  };
  ResBoardPostGet content;
  content.nid = 1;
  content.name = "Quiz";
  content.data = Json{
      {"root",
       {{"u", 1},
        {"a", {{"p", 1}}},
        {"c", Json::array({""})},
        {"l", Json::array({question(2, {{"u7", {{"status", "o"}}}, {me, {{"status", "x"}, {"showA", true}}}}),
                           question(3, {{"u7", {{"status", "e"}}}}), question(4, nullptr),
                           Json{{"u", 5}, {"a", {{"p", 1}}}, {"c", Json::array({"plain"})}}})}}}};
  area->openPost = std::make_shared<BoardPostItem>();
  area->postSet(content);
  EXPECT_EQ(area->qnaSummary(),
            (QStringList{"user:u7 - studying:1 known:2",
                         QStringLiteral("user:%1 - studying:3 known:0").arg(QString::fromStdString(me))}));
  const VxeLine *first = area->doc->root()->children().front();
  ASSERT_TRUE(first->side().clubQna);
  for (const auto &[key, st] : *first->side().clubQna)
    if (key == me) {
      EXPECT_FALSE(st.showA) << "the own answer starts hidden";
    }

  content.data["root"]["l"] = Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({"plain"})}}});
  area->postSet(content);
  EXPECT_TRUE(area->qnaSummary().isEmpty());
}

TEST_F(PostTest, WithoutANicknameThePreferencesOpenAndNoPostStarts) {
  user->me.nick.clear();
  runTask(area->newPost());
  EXPECT_EQ(dialogs.notices, QStringList{"Reply|Set your nickname for club first please."});
  EXPECT_EQ(dialogs.preferencesShown, 1);
  EXPECT_FALSE(area->openPost);
}

TEST_F(PostTest, DeleteAsksThenLeavesForTheList) {
  send(postCmd(board, "Gone", "x"));
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));
  dialogs.answers = {false, true};
  runTask(area->deletePost());
  EXPECT_TRUE(area->openPost) << "no: nothing happens";
  runTask(area->deletePost());
  EXPECT_EQ(dialogs.asked.back(), "Delete|Do you want to delete this post?");
  EXPECT_FALSE(area->openPost);
  EXPECT_EQ(area->totalPosts, 0);
}

TEST_F(PostTest, ALiveUpdateReplacesTheReadPostAndMergesIntoTheEditedOne) {
  const qint64 nid = send(postCmd(board, "Live", "one")).nid;
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));
  Peer otherDevice(server().base, myEmail);

  otherDevice.send(postCmd(board, "Live", "read update", nid));
  ASSERT_TRUE(waitFor([&] { return docText().contains("read update"); })) << docText().toStdString();

  // The base is the version read last: the remote side changes line 2, this side adds line 3.
  area->modify();
  typeLines({"read update", "typed here"});
  otherDevice.send(postCmd(board, "Live", "remote edit", nid));
  ASSERT_TRUE(waitFor([&] { return docText().contains("remote edit"); })) << docText().toStdString();
  EXPECT_TRUE(docText().contains("typed here")) << docText().toStdString();
  EXPECT_TRUE(area->editing);

  // An update of another post changes nothing; the next one of this post shows.
  area->cancelEdit();
  const qint64 other = send(postCmd(board, "Other", "x")).nid;
  otherDevice.send(postCmd(board, "Other", "elsewhere", other));
  otherDevice.send(postCmd(board, "Live", "final", nid));
  ASSERT_TRUE(waitFor([&] { return docText().contains("final"); })) << docText().toStdString();
  EXPECT_FALSE(docText().contains("elsewhere"));
}

TEST_F(PostTest, CommentsAnswerReplaceAndDelete) {
  send(postCmd(board, "Talk", "x"));
  runTask(area->loadPostList(0, 0, 0));
  runTask(area->openFromList(area->pagePosts->front()));

  runTask(area->sendCmt());
  EXPECT_EQ(dialogs.failures, QStringList{"Comment|Input comment"});

  area->commentText = "first";
  runTask(area->sendCmt());
  ASSERT_EQ(area->comments->size(), 1u);
  EXPECT_TRUE(area->commentText.isEmpty());
  const CmtPtr first = area->comments->front();
  EXPECT_EQ(first->ownerNick, "nick");

  area->replyCmt(first);
  area->commentText = "answer";
  runTask(area->sendCmt());
  ASSERT_EQ(area->comments->size(), 2u);
  const CmtPtr answer = area->comments->at(1);
  EXPECT_EQ(answer->pid, first->nid);
  EXPECT_EQ(area->cmtDepth(*answer), 1);
  EXPECT_TRUE(area->replyTarget) << "the reply target stays after a send";
  area->commentText = "answer 2";
  runTask(area->sendCmt());
  ASSERT_EQ(area->comments->size(), 3u);
  EXPECT_EQ(area->cmtDepth(*area->comments->at(1)), 1);

  // Editing sends the comment's own numbers, whatever the reply target.
  area->editCmt(answer);
  EXPECT_EQ(area->commentText, "answer");
  area->commentText = "answer, edited";
  runTask(area->sendCmt());
  ASSERT_EQ(area->comments->size(), 3u);
  EXPECT_EQ(area->comments->at(1)->data.value("text", ""), "answer, edited");
  EXPECT_EQ(area->comments->at(1)->pid, first->nid);

  runTask(area->deleteCmt(area->comments->back()));
  EXPECT_EQ(dialogs.notices.back(), "Comment|Deleted successfully");
  EXPECT_EQ(area->comments->size(), 3u) << "listed until the post is loaded again";
  runTask(area->loadPost());
  EXPECT_EQ(area->comments->size(), 2u);

  // A reply whose parent is not listed is indented as far as its ancestors are found.
  auto orphan = std::make_shared<BoardCmtItem>();
  orphan->nid = 999;
  orphan->pid = 998;
  area->comments->push_back(orphan);
  EXPECT_EQ(area->cmtDepth(*orphan), 0);
}

}  // namespace

namespace {

class PostViewTest : public ClubTest {};

// Presses the view's button `key` and lets its deferred action run.
bool press(QWidget &view, const QString &key) {
  auto *b = view.findChild<QAbstractButton *>(key);
  if (!b) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return true;
}

TEST_F(PostViewTest, ThePostViewOffersItsButtonsAndShowsCommentsAsATree) {
  const qint64 club = myClub();
  const qint64 board = boardOf(club, "Board");
  const qint64 mine = send(postCmd(board, "Mine", "x")).nid;
  const qint64 theirs = peer->send(postCmd(board, "Theirs", "y")).nid;
  const qint64 c1 = send(CmdBoardCmtPut{.boardUid = board, .postNid = mine, .data = {{"text", "top"}}}).nid;
  const qint64 c2 =
      peer->send(CmdBoardCmtPut{.boardUid = board, .postNid = mine, .pid = c1, .data = {{"text", "under"}}})
          .nid;
  const qint64 c3 =
      send(CmdBoardCmtPut{.boardUid = board, .postNid = mine, .pid = c2, .data = {{"text", "deeper"}}}).nid;
  runTask(setting->dbUpdateClubActive(club));
  ClubRoomW view(nullptr, &dialogs);
  view.resize(1000, 800);
  ASSERT_TRUE(waitFor([&] { return bool(view.state().selectedClub); }));
  ClubRoomState &s = view.state();
  runTask(s.boardSelect(s.selectedClub->boards[0]));
  PostPtr minePost, theirPost;
  for (const PostPtr &p : *s.pagePosts) (p->nid == mine ? minePost : theirPost) = p;
  ASSERT_TRUE(minePost && theirPost && theirPost->nid == theirs);

  // Someone else's post: the club's owner may delete it but not modify it.
  runTask(s.openFromList(theirPost));
  EXPECT_TRUE(view.findChild<QWidget *>("post/delete"));
  EXPECT_FALSE(view.findChild<QWidget *>("post/modify"));

  runTask(s.openFromList(minePost));
  ASSERT_TRUE(view.findChild<QWidget *>("post/modify"));
  EXPECT_EQ(view.findChild<QWidget *>("post/titleText")->property("text").toString(), "Mine");
  // Each reply stands 20 px further in than the comment it answers.
  auto indent = [&](qint64 nid) {
    QWidget *row = view.findChild<QWidget *>(QStringLiteral("cmt/row/%1").arg(nid));
    return row ? row->findChild<QLabel *>()->mapTo(row, QPoint(0, 0)).x() : -1;
  };
  view.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(indent(c2) - indent(c1), 20);
  EXPECT_EQ(indent(c3) - indent(c1), 40);

  ASSERT_TRUE(press(view, QStringLiteral("cmt/reply/%1").arg(c2)));
  auto *banner = view.findChild<QLabel *>("cmt/replyTo");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->text(), "Reply to \"under\"");
  expectIconButtons(view, {{"cmt/replyClear", "close"},
                           {QStringLiteral("cmt/edit/%1").arg(c3), "edit"},
                           {QStringLiteral("cmt/delete/%1").arg(c3), "delete"}});
  ASSERT_TRUE(press(view, QStringLiteral("cmt/edit/%1").arg(c3)));
  EXPECT_EQ(view.findChild<QPushButton *>("cmt/send")->text(), "Edit");
  EXPECT_EQ(view.findChild<QPlainTextEdit *>("cmt/field")->toPlainText(), "deeper");
  ASSERT_TRUE(press(view, "cmt/replyClear"));
  EXPECT_FALSE(view.findChild<QWidget *>("cmt/replyTo"));

  ASSERT_TRUE(press(view, "post/modify"));
  EXPECT_TRUE(s.editing);
  EXPECT_TRUE(view.findChild<QLineEdit *>("post/title"));
  EXPECT_TRUE(view.editor());
  ASSERT_TRUE(press(view, "post/cancel"));
  EXPECT_FALSE(s.editing);
  EXPECT_TRUE(view.findChild<QWidget *>("post/titleText"));
}

}  // namespace
