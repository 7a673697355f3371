// The club settings and board settings dialogs against the local server.
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "app/club/board_setting_dlg.h"
#include "app/club/club_setting_dlg.h"
#include "app/club/tests/club_fixture.h"
#include "app/guarded.h"

namespace {

class SettingsTest : public ClubTest {
 protected:
  ClubPtr loaded(qint64 uid) { return std::make_shared<Club>(send(CmdClubGet{.uid = uid}).item); }
};

TEST_F(SettingsTest, TheClubDialogSavesOnlyChangesAndListsMembers) {
  const qint64 uid = myClub("Club");
  ClubPtr club = loaded(uid);
  int closed = 0;
  {
    ClubSettingDlg dlg(club, dialogs);
    dlg.onClose = [&] { ++closed; };
    EXPECT_EQ(dlg.membersText(), "Members: (...)");
    ASSERT_TRUE(waitFor([&] { return dlg.members.has_value(); }));
    EXPECT_EQ(dlg.membersText(), "Members: (1)");
    EXPECT_FALSE(dlg.saveButton()->isEnabled());
    dlg.descField()->setText("about");
    EXPECT_TRUE(dlg.saveButton()->isEnabled());
    runTask(dlg.doSave(false));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(club->item.attr.desc(), "") << "Close sends nothing";

    dlg.nameField()->setText("Renamed");
    dialogs.answers = {true};
    runTask(dlg.askSave());
    EXPECT_EQ(dialogs.asked.back(), "Save|Do you want to save?");
    EXPECT_EQ(closed, 2);
  }
  EXPECT_EQ(club->item.name, "Renamed");
  const ClubItem stored = send(CmdClubGet{.uid = uid}).item;
  EXPECT_EQ(stored.name, "Renamed");
  EXPECT_EQ(stored.attr.desc(), "about");
}

TEST_F(SettingsTest, InvitingMakesAUserAndRemovingLeavesAGuest) {
  const QString peerEmail = freshEmail();
  Peer invited(server().base, peerEmail);
  ClubPtr club = loaded(myClub());
  ClubSettingDlg dlg(club, dialogs);
  ASSERT_TRUE(waitFor([&] { return dlg.members.has_value(); }));
  dialogs.inputs = {peerEmail};
  runTask(dlg.invite());
  EXPECT_EQ(dialogs.asked.back(), "Invite|Enter a email address to invite|");
  ASSERT_EQ(dlg.members->size(), 2u);
  const ClubMemberItem member = dlg.members->at(1);
  EXPECT_EQ(member.email, peerEmail);
  EXPECT_EQ(member.status, UserLevel::user);

  // The members' buttons are glyphs of the icon font; the save and close buttons show their
  // icons beside their bare names.
  expectIconButtons(dlg, {{"clubSetting/invite", "edit"},
                          {QStringLiteral("clubSetting/remove/%1").arg(member.uid), "delete"}});
  EXPECT_TRUE(hasIconLabel(dlg, "person")) << "the members' count";
  BoardSettingDlg board(club, nullptr, dialogs);
  for (const auto &[root, key, text] :
       std::vector<std::tuple<QWidget *, QString, QString>>{{&dlg, "clubSetting/save", "Save"},
                                                            {&dlg, "clubSetting/close", "Close"},
                                                            {&board, "boardSetting/save", "Save"},
                                                            {&board, "boardSetting/close", "Close"}}) {
    SCOPED_TRACE(key.toStdString());
    auto *b = root->findChild<QPushButton *>(key);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), text);
    EXPECT_FALSE(b->icon().isNull());
  }

  runTask(dlg.removeMember(member));
  ASSERT_EQ(dlg.members->size(), 2u);
  EXPECT_EQ(dlg.members->at(1).status, UserLevel::guest);
  EXPECT_EQ(dlg.membersText(), "Members: (2)");
  EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(SettingsTest, OnlyTheMemberListAskedForLastIsShown) {
  const QString first = freshEmail(), second = freshEmail();
  Peer one(server().base, first), two(server().base, second);
  ClubPtr club = loaded(myClub());
  ClubSettingDlg dlg(club, dialogs);
  ASSERT_TRUE(waitFor([&] { return dlg.members.has_value(); }));
  dialogs.inputs = {first, second};
  runTask(dlg.invite());
  runTask(dlg.invite());
  ASSERT_EQ(dlg.members->size(), 3u);
  // The list after the first removal answers only after the list after the second one.
  held().holdNext("clubMemberList");
  bool done = false;
  appSpawn([](ClubSettingDlg *d, ClubMemberItem m, bool *out) -> QCoro::Task<> {
    co_await d->removeMember(m);
    *out = true;
  }(&dlg, dlg.members->at(1), &done));
  ASSERT_TRUE(waitFor([&] { return held().holding(); }));
  runTask(dlg.removeMember(dlg.members->at(2)));
  held().release();
  ASSERT_TRUE(waitFor([&] { return done; }));
  ASSERT_EQ(dlg.members->size(), 3u);
  EXPECT_EQ(dlg.members->at(1).status, UserLevel::guest);
  EXPECT_EQ(dlg.members->at(2).status, UserLevel::guest) << "the second removal stays shown";
}

TEST_F(SettingsTest, ALoadFailureIsShownAndClosesTheDialog) {
  ClubPtr club = loaded(peer->send(CmdClubPut{.uid = 0, .name = "Not mine", .attr = {}}).uid);
  int closed = 0;
  ClubSettingDlg dlg(club, dialogs);
  dlg.onClose = [&] { ++closed; };
  ASSERT_TRUE(waitFor([&] { return closed == 1; }));
  ASSERT_EQ(dialogs.failures.size(), 1);
  EXPECT_TRUE(dialogs.failures[0].startsWith("Club Setting|"));
}

TEST_F(SettingsTest, ANewBoardSendsOnlyItsLevels) {
  const qint64 uid = myClub();
  ClubPtr club = loaded(uid);
  BoardSettingDlg dlg(club, nullptr, dialogs);
  EXPECT_EQ(dlg.orderField()->text(), "0");
  EXPECT_FALSE(dlg.levelRowsStacked());
  EXPECT_TRUE(BoardSettingDlg(club, nullptr, dialogs, 499).levelRowsStacked()) << "a narrow window";
  runTask(dlg.doSave(true));
  EXPECT_EQ(dialogs.warnings, QStringList{"Error|Please enter a board name"});
  dlg.nameField()->setText("Board");
  dlg.descField()->setText("not sent");
  dlg.writeSet(UserLevel::guest);
  int closed = 0;
  dlg.onClose = [&] { ++closed; };
  dialogs.answers = {true};
  runTask(dlg.askSave());
  EXPECT_EQ(dialogs.asked.back(), "Save|Do you want to create a new board?");
  EXPECT_EQ(closed, 1);
  const ClubItem stored = send(CmdClubGet{.uid = uid}).item;
  ASSERT_EQ(stored.boardList.size(), 1u);
  EXPECT_EQ(stored.boardList[0].attr.map, (Json{{"readLevel", "user"}, {"writeLevel", "guest"}}));
}

TEST_F(SettingsTest, AnExistingBoardChangesInPlaceAndMovesInTheOrder) {
  const qint64 uid = myClub();
  const qint64 a = boardOf(uid, "a"), b = boardOf(uid, "b"), c = boardOf(uid, "c");
  ClubPtr club = loaded(uid);
  BoardPtr third = club->boards[2];
  {
    BoardSettingDlg dlg(club, third, dialogs);
    EXPECT_EQ(dlg.orderField()->text(), "2");
    EXPECT_FALSE(dlg.saveButton()->isEnabled());
    dlg.readSet(UserLevel::guest);  // already ticked: still a change
    EXPECT_TRUE(dlg.saveButton()->isEnabled());
    dlg.readSet(UserLevel::admin);
    runTask(dlg.doSave(true));
  }
  EXPECT_EQ(third->attr.readLevel(), UserLevel::admin);
  ClubItem stored = send(CmdClubGet{.uid = uid}).item;
  EXPECT_FALSE(stored.attr.map.contains("boardOrder")) << "levels alone send no clubPut";

  {
    BoardSettingDlg dlg(club, third, dialogs);
    dlg.orderField()->setText("0");
    runTask(dlg.doSave(true));
  }
  EXPECT_EQ(club->boards[0], third) << "the panel's own record moved";
  stored = send(CmdClubGet{.uid = uid}).item;
  EXPECT_EQ(stored.attr.map["boardOrder"], (Json::array({c, a, b})));
  EXPECT_EQ(stored.boardList[0].uid, c);
}

}  // namespace
