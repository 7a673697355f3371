// The club list, the choice of a club and the board's paged post list, against the local server.
#include <QLabel>
#include <QPushButton>

#include "app/club/club_room_w.h"
#include "app/club/club_widgets.h"
#include "app/club/tests/club_fixture.h"
#include "app/guarded.h"
#include "cobase/errormsg.h"
#include "coui/cu_dialog.h"
#include "vxstore/setting.h"

namespace {

QStringList names(const std::optional<std::vector<ClubPtr>> &clubs) {
  QStringList out;
  if (!clubs) return {"(absent)"};
  for (const ClubPtr &c : *clubs) out << c->item.name;
  return out;
}

TEST_F(ClubTest, TheListShowsMyClubsThenTheOthersAndOffersSettingsOnlyOnMine) {
  const qint64 theirs = peer->send(CmdClubPut{.uid = 0, .name = "Peer club", .attr = {}}).uid;
  ClubRoomState area(dialogs);
  dialogs.inputs.push_back(QStringLiteral("Mine"));
  runTask(area.createClub());
  EXPECT_EQ(dialogs.asked.value(0), "Club|Input New Club Name|");
  EXPECT_EQ(names(area.myClubs), QStringList{"Mine"});
  // The suite shares one server: the clubs of its earlier cases are others too, and the peer's,
  // the newest, comes last.
  ASSERT_TRUE(area.otherClubs && !area.otherClubs->empty());
  EXPECT_EQ(area.otherClubs->back()->item.uid, theirs);
  EXPECT_EQ(area.otherClubs->back()->item.name, "Peer club");
  EXPECT_TRUE(area.ownsClub(area.myClubs->front().get()));
  EXPECT_FALSE(area.ownsClub(area.otherClubs->back().get()));
  for (const ClubPtr &c : *area.otherClubs) EXPECT_NE(c->item.uid, area.myClubs->front()->item.uid);

  // The view: a row per club, the divider before the others, settings on my club only.
  ClubRoomW view(nullptr, &dialogs);
  ASSERT_TRUE(waitFor([&] { return view.state().myClubs.has_value(); }));
  const qint64 mine = view.state().myClubs->front()->item.uid;
  EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("club/row/%1").arg(mine)));
  EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("club/row/%1").arg(theirs)));
  EXPECT_TRUE(view.findChild<QWidget *>("club/otherDivider"));
  EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("club/setting/%1").arg(mine)));
  EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("club/setting/%1").arg(theirs)));
  EXPECT_EQ(view.findChild<QWidget *>("club/create"), nullptr) << "only in developer-debug mode";
}

TEST_F(ClubTest, RenamingSendsThePressedClubAndDeletingSendsNothing) {
  const qint64 uid = myClub("Old");
  ClubAttr attr;
  attr.setDesc("kept");
  send(CmdClubPut{.uid = uid, .name = "Old", .attr = attr});
  ClubRoomState area(dialogs);
  runTask(area.loadClubs());
  dialogs.menus = {QStringLiteral("rename")};
  dialogs.inputs = {QStringLiteral("New")};
  runTask(area.popupClub(area.myClubs->front()));
  EXPECT_TRUE(dialogs.inputOptions.back().firstSelected);
  EXPECT_EQ(dialogs.asked.back(), "Club|Input New Club Name|Old");
  EXPECT_EQ(dialogs.notices, QStringList{"Club|The name has been successfully changed."});
  EXPECT_EQ(names(area.myClubs), QStringList{"New"});
  EXPECT_EQ(area.myClubs->front()->item.attr.desc(), "kept");

  dialogs.menus = {QStringLiteral("delete")};
  dialogs.answers = {true};
  EXPECT_THROW(runTask(area.popupClub(area.myClubs->front())), ErrorMsg);
  EXPECT_EQ(dialogs.asked.back(), "Club|Do you want to remove this club[New]");
  runTask(area.loadClubs());
  EXPECT_EQ(names(area.myClubs), QStringList{"New"});
}

TEST_F(ClubTest, TheDeleteQuestionShowsTheNameAsItIs) {
  QWidget window;
  window.resize(600, 400);
  window.show();
  ClubScreenDialogs screen(&window);
  const QString text = QStringLiteral("Do you want to remove this club[<b>bold</b>]");
  bool done = false;
  appSpawn([](ClubScreenDialogs *d, QString t, bool *out) -> QCoro::Task<> {
    const QString title = QStringLiteral("Club");
    co_await d->question(title, t);
    *out = true;
  }(&screen, text, &done));
  CuDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] { return (dialog = cuTopDialog(&window)) != nullptr; }));
  QLabel *shown = nullptr;
  for (QLabel *l : dialog->findChildren<QLabel *>())
    if (l->text() == text) shown = l;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->textFormat(), Qt::PlainText);
  dialog->closeWith();
  ASSERT_TRUE(waitFor([&] { return done; }));
}

TEST_F(ClubTest, TheStoredClubOpensOncePerAreaAndAMissingOneIsToldEachTime) {
  const qint64 uid = myClub();
  runTask(setting->dbUpdateClubActive(uid));
  {
    ClubRoomState area(dialogs);
    runTask(area.loadClubs());
    ASSERT_TRUE(area.selectedClub);
    EXPECT_EQ(area.selectedClub->item.uid, uid);
    runTask(area.clubSelect(-1));
    EXPECT_EQ(setting->clubActive, -1);
    runTask(setting->dbUpdateClubActive(uid));
    runTask(area.loadClubs());
    EXPECT_FALSE(area.selectedClub) << "restored once in the area's life";
  }
  runTask(setting->dbUpdateClubActive(987654));
  for (int opening = 0; opening < 2; ++opening) {
    ClubRoomState area(dialogs);
    runTask(area.loadClubs());
    EXPECT_FALSE(area.selectedClub);
    EXPECT_EQ(setting->clubActive, 987654);
  }
  EXPECT_EQ(dialogs.failures.size(), 2);
  EXPECT_TRUE(dialogs.failures.value(0).startsWith("Club|"));
}

TEST_F(ClubTest, ABoardPagesItsPostsNewestFirstAndIndentsReplies) {
  const qint64 club = myClub();
  const qint64 board = boardOf(club, "News");
  std::vector<qint64> nids;
  for (int i = 1; i <= 45; ++i) nids.push_back(send(postCmd(board, QString("p%1").arg(i), "x")).nid);
  const qint64 reply = send(postCmd(board, "reply", "x", 0, nids.back())).nid;
  send(postCmd(board, "re-reply", "x", 0, reply));
  auto area = areaOn(club, board);
  ASSERT_TRUE(area->pagePosts);
  EXPECT_EQ(area->totalPosts, 47);
  ASSERT_EQ(area->pagePosts->size(), 20u);
  EXPECT_EQ(area->pagePosts->front()->name, "re-reply");
  EXPECT_EQ(area->postDepth(*area->pagePosts->at(0)), 2);
  EXPECT_EQ(area->postDepth(*area->pagePosts->at(1)), 1);
  EXPECT_EQ(area->postDepth(*area->pagePosts->at(2)), 0);
  const ClubRoomState::Pages pages = area->pageButtons();
  EXPECT_EQ(pages.pages, 3);
  EXPECT_EQ(pages.buttons, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(pages.leadingDots || pages.trailingDots);

  runTask(area->pageSelect(2));
  EXPECT_EQ(area->currentPage, 2);
  ASSERT_EQ(area->pagePosts->size(), 7u);
  EXPECT_EQ(area->pagePosts->front()->name, "p7");
  EXPECT_EQ(area->firstRowNumber, 40);
  // A reply whose parent is on another page stands at the top level.
  runTask(area->pageSelect(0));
  EXPECT_EQ(area->pagePosts->at(2)->name, "p45");

  // Many pages: dots on both sides of the ten buttons around the current page.
  area->totalPosts = 400;
  area->currentPage = 9;
  const ClubRoomState::Pages many = area->pageButtons();
  EXPECT_TRUE(many.leadingDots);
  EXPECT_TRUE(many.trailingDots);
  EXPECT_EQ(many.buttons.front(), 4);
  EXPECT_EQ(many.buttons.back(), 13);
}

TEST_F(ClubTest, OnlyThePageAskedForLastIsShown) {
  const qint64 club = myClub();
  const qint64 first = boardOf(club, "First");
  const qint64 second = boardOf(club, "Second");
  for (int i = 1; i <= 25; ++i) send(postCmd(first, QString("f%1").arg(i), "x"));
  send(postCmd(second, "s1", "x"));
  auto area = areaOn(club, first);
  auto boardNamed = [&](qint64 uid) {
    for (const BoardPtr &b : area->selectedClub->boards)
      if (b->uid == uid) return b;
    return BoardPtr();
  };
  struct Case {
    const char *what;
    std::function<QCoro::Task<>()> meanwhile;
    QString front;
    qint64 total;
  };
  const Case cases[] = {
      {"another board chosen", [&] { return area->boardSelect(boardNamed(second)); }, "s1", 1},
      {"the first page asked for", [&] { return area->pageSelect(0); }, "f25", 25},
  };
  for (const Case &c : cases) {
    runTask(area->boardSelect(boardNamed(first)));
    // The second page of the first board answers only after what the user did meanwhile.
    held().holdNext("boardPostList");
    bool done = false;
    appSpawn([](ClubRoomState *a, bool *d) -> QCoro::Task<> {
      co_await a->pageSelect(1);
      *d = true;
    }(area.get(), &done));
    ASSERT_TRUE(waitFor([&] { return held().holding(); })) << c.what;
    runTask(c.meanwhile());
    held().release();
    ASSERT_TRUE(waitFor([&] { return done; })) << c.what;
    ASSERT_TRUE(area->pagePosts && !area->pagePosts->empty()) << c.what;
    EXPECT_EQ(area->pagePosts->front()->name, c.front) << c.what;
    EXPECT_EQ(area->totalPosts, c.total) << c.what;
    EXPECT_EQ(area->firstRowNumber, 0) << c.what;
  }
}

TEST_F(ClubTest, TheClubChosenLastIsSelectedAndStoredWhicheverAnswersLast) {
  const qint64 first = myClub("First");
  const qint64 second = myClub("Second");
  ClubRoomState area(dialogs);
  held().holdNext("clubGet");
  bool done = false;
  appSpawn([](ClubRoomState *a, qint64 uid, bool *d) -> QCoro::Task<> {
    co_await a->clubSelect(uid);
    *d = true;
  }(&area, first, &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  runTask(area.clubSelect(second));
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  ASSERT_TRUE(area.selectedClub);
  EXPECT_EQ(area.selectedClub->item.uid, second);
  EXPECT_EQ(setting->clubActive, second);
}

TEST_F(ClubTest, AClubLeftWhileItReloadsAfterANewBoardStaysLeft) {
  const qint64 club = myClub();
  ClubRoomState area(dialogs);
  runTask(area.clubSelect(club));
  held().holdNext("clubGet");
  bool done = false;
  appSpawn([](ClubRoomState *a, bool *d) -> QCoro::Task<> {
    co_await a->createBoard();
    *d = true;
  }(&area, &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  runTask(area.clubSelect(-1));
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_FALSE(area.selectedClub) << "back on the club list, as chosen";
}

TEST_F(ClubTest, TheNewPostButtonFollowsTheWriteLevelAndTheOwner) {
  const qint64 peerClub = peer->send(CmdClubPut{.uid = 0, .name = "Peer", .attr = {}}).uid;
  struct Case {
    const UserLevel *write;
    bool offered;
  };
  const Case cases[] = {{&UserLevel::guest, true},
                        {&UserLevel::user, false},
                        {&UserLevel::admin, false},
                        {&UserLevel::pending, false}};
  for (const Case &c : cases) {
    CmdBoardPut b;
    b.clubUid = peerClub;
    b.name = c.write->code();
    b.attr.setReadLevel(UserLevel::guest);
    b.attr.setWriteLevel(*c.write);
    const qint64 uid = peer->send(b).uid;
    auto area = areaOn(peerClub, uid);
    EXPECT_EQ(area->canWrite(), c.offered) << c.write->code().toStdString();
  }
  const qint64 mine = myClub();
  auto area = areaOn(mine, boardOf(mine, "members", UserLevel::user, UserLevel::user));
  EXPECT_TRUE(area->canWrite()) << "the owner writes on a members' board";
}

TEST_F(ClubTest, TheViewShowsTheBoardsPostsAndNothingToDisplay) {
  const qint64 club = myClub();
  const qint64 empty = boardOf(club, "Empty");
  const qint64 full = boardOf(club, "Full");
  const qint64 nid = send(postCmd(full, "hello", "x")).nid;
  runTask(setting->dbUpdateClubActive(club));
  ClubRoomW view(nullptr, &dialogs);
  ASSERT_TRUE(waitFor([&] { return bool(view.state().selectedClub); }));
  EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("board/row/%1").arg(empty)));
  EXPECT_TRUE(view.findChild<QWidget *>("board/create"));
  ClubRoomState &s = view.state();
  runTask(s.boardSelect(s.selectedClub->boards[0]));
  EXPECT_TRUE(view.findChild<QWidget *>("post/none"));
  runTask(s.boardSelect(s.selectedClub->boards[1]));
  EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("post/row/%1").arg(nid)));
  EXPECT_TRUE(view.findChild<QWidget *>("post/new"));
  auto *totals = view.findChild<QLabel *>("post/totals");
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->text(), "TotalPost: 1, Page: 1");
}

// The club list's and the board panel's buttons are glyphs of the icon font, and a post of the
// club's owner is marked with the icon font's check, not a text sign.
TEST_F(ClubTest, TheButtonsAndTheOwnersMarkAreGlyphsOfTheIconFont) {
  const qint64 club = myClub();
  const qint64 board = boardOf(club, "Board");
  const qint64 nid = send(postCmd(board, "mine", "x")).nid;
  runTask(setting->dbUpdateClubActive(club));
  ClubRoomW view(nullptr, &dialogs);
  ASSERT_TRUE(waitFor([&] { return bool(view.state().selectedClub); }));
  ClubRoomState &s = view.state();
  runTask(s.boardSelect(s.selectedClub->boards[0]));
  expectIconButtons(view, {{"board/clubList", "menu"},
                           {"board/create", "edit"},
                           {"board/clubSetting", "settings"},
                           {QStringLiteral("board/setting/%1").arg(board), "settings"}});
  EXPECT_TRUE(hasIconLabel(view, "person")) << "the members' row";
  QWidget *row = view.findChild<QWidget *>(QStringLiteral("post/row/%1").arg(nid));
  ASSERT_TRUE(row);
  auto *label = row->findChild<QLabel *>();
  ASSERT_TRUE(label);
  const char32_t check = materialGlyph(QStringLiteral("check"))->codePoint;
  EXPECT_TRUE(label->text().contains(QString::fromUcs4(&check, 1))) << label->text().toStdString();
  EXPECT_TRUE(label->text().contains(materialIconFont(14).family())) << label->text().toStdString();
  EXPECT_FALSE(label->text().contains(QChar(0x2714)));

  runTask(s.clubSelect(-1));
  expectIconButtons(view, {{QStringLiteral("club/setting/%1").arg(club), "settings"}});
}

TEST(ClubPostTime, TodayShowsTheTimeAndEarlierDaysTheDate) {
  const QDateTime now(QDate(2027, 3, 10), QTime(15, 0));
  EXPECT_EQ(club::postTime(QDateTime(QDate(2027, 3, 10), QTime(0, 1)), now), "00:01");
  EXPECT_EQ(club::postTime(QDateTime(QDate(2027, 3, 9), QTime(23, 59)), now), "03-09");
}

}  // namespace
