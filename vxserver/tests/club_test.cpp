// Clubs over the real server, read with the client's own readers: who may change a club, who
// may read and write a board, the owner's level, the post list's paging and the comments.
#include "vxproto/msg_account.h"
#include "vxproto/msg_club.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

class Clubs : public ServerFixture {
 protected:
  Clubs() {
    owner.signIn("owner@example.org");
    other.signIn("other@example.org");
    clubUid = owner.send(CmdClubPut{.uid = 0, .name = "Club", .attr = {}}).uid;
  }
  qint64 board(const UserLevel &read, const UserLevel &write) {
    CmdBoardPut b;
    b.clubUid = clubUid;
    b.name = "board";
    b.attr.setReadLevel(read);
    b.attr.setWriteLevel(write);
    return owner.send(b).uid;
  }
  void setLevel(const QString &email, const UserLevel &level) {
    owner.send(CmdClubMemberPut{.clubUid = clubUid, .email = email, .status = UserLevel::user});
    for (const ClubMemberItem &m : owner.send(CmdClubMemberList{.uid = clubUid}).members)
      if (m.email == email)
        owner.send(CmdClubMemberPut{.clubUid = clubUid, .userUid = m.uid, .status = level, .nick = m.nick});
  }
  static CmdBoardPostPut post(qint64 boardUid, const QString &name, qint64 nid = 0, qint64 pid = 0) {
    CmdBoardPostPut p;
    p.boardUid = boardUid;
    p.nid = nid;
    p.pid = pid;
    p.name = name;
    p.data = Json{{"root", {{"u", 1}, {"c", {name.toStdString()}}}}};
    return p;
  }
  static CmdBoardCmtPut comment(qint64 boardUid, qint64 postNid, const std::string &text, qint64 nid = 0,
                                qint64 pid = 0) {
    CmdBoardCmtPut c;
    c.boardUid = boardUid;
    c.postNid = postNid;
    c.nid = nid;
    c.pid = pid;
    c.data = Json{{"text", text}};
    return c;
  }
  ProtoClient owner{base}, other{base};
  qint64 clubUid = 0;
};

TEST_F(Clubs, TheMakerAdministersTheClubAndOthersFindItInTheOtherList) {
  const ResClubList mine = owner.send(CmdClubList{});
  ASSERT_EQ(mine.clubList.size(), 1u);
  EXPECT_EQ(mine.clubList[0].name, "Club");
  const ResClubList theirs = other.send(CmdClubList{});
  EXPECT_TRUE(theirs.clubList.empty());
  ASSERT_EQ(theirs.globalList.size(), 1u);
  EXPECT_EQ(theirs.globalList[0].uid, clubUid);

  const qint64 b1 = board(UserLevel::user, UserLevel::user);
  const qint64 b2 = board(UserLevel::guest, UserLevel::guest);
  ClubAttr order;
  order.map["boardOrder"] = Json::array({b2, b1});
  owner.send(CmdClubPut{.uid = clubUid, .name = "Renamed", .attr = order});
  const ClubItem club = other.send(CmdClubGet{.uid = clubUid}).item;
  EXPECT_EQ(club.name, "Renamed");
  EXPECT_EQ(club.ownerUid, owner.send(CmdClubMemberList{.uid = clubUid}).members.at(0).uid);
  ASSERT_EQ(club.boardList.size(), 2u);
  EXPECT_EQ(club.boardList[0].uid, b2);

  // Only an admin changes the club, its boards and its members, or sees the members.
  EXPECT_EQ(other.errorOf(CmdClubPut{.uid = clubUid, .name = "Mine", .attr = {}}), "noRight");
  EXPECT_EQ(other.errorOf(CmdBoardPut{.clubUid = clubUid, .uid = 0, .name = "b", .attr = {}}), "noRight");
  EXPECT_EQ(other.errorOf(CmdClubMemberList{.uid = clubUid}), "noRight");
  EXPECT_EQ(other.errorOf(CmdClubMemberPut{.clubUid = clubUid, .email = "other@example.org"}), "noRight");
  setLevel("other@example.org", UserLevel::user);
  EXPECT_EQ(other.errorOf(CmdClubPut{.uid = clubUid, .name = "Mine", .attr = {}}), "noRight");
  EXPECT_EQ(other.send(CmdClubList{}).clubList.size(), 1u);
}

TEST_F(Clubs, TheOwnerIsNeverDemotedAndInvitationsNeedAnAccount) {
  EXPECT_EQ(owner.errorOf(CmdClubMemberPut{.clubUid = clubUid, .email = "nobody@example.org"}), "noUser");
  setLevel("other@example.org", UserLevel::admin);
  const std::vector<ClubMemberItem> members = owner.send(CmdClubMemberList{.uid = clubUid}).members;
  ASSERT_EQ(members.size(), 2u);
  const qint64 ownerUid = members[0].uid;
  for (const UserLevel *level : {&UserLevel::user, &UserLevel::guest, &UserLevel::block}) {
    // Neither another admin, nor the owner, nor an invitation of the owner's address lowers it.
    EXPECT_EQ(other.errorOf(CmdClubMemberPut{.clubUid = clubUid, .userUid = ownerUid, .status = *level}),
              "noRight");
    EXPECT_EQ(owner.errorOf(CmdClubMemberPut{.clubUid = clubUid, .userUid = ownerUid, .status = *level}),
              "noRight");
  }
  // An invitation of the owner's address is taken and leaves the owner an admin (checked below).
  EXPECT_FALSE(other.postMap(CmdClubMemberPut{.clubUid = clubUid, .email = "owner@example.org"}.toJson())
                   .contains("err"));
  // The other admin is taken down to guest: the member stays listed with that level.
  owner.send(CmdClubMemberPut{.clubUid = clubUid, .userUid = members[1].uid, .status = UserLevel::guest});
  const std::vector<ClubMemberItem> after = owner.send(CmdClubMemberList{.uid = clubUid}).members;
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].status, UserLevel::admin);
  EXPECT_EQ(after[1].status, UserLevel::guest);
  EXPECT_EQ(after[1].email, "other@example.org");
}

// An invitation makes a member of a guest or a stranger, and never lowers a member who is more.
TEST_F(Clubs, AnInvitationNeverLowersAMembersLevel) {
  setLevel("other@example.org", UserLevel::admin);
  owner.send(CmdClubMemberPut{.clubUid = clubUid, .email = "other@example.org", .status = UserLevel::guest});
  auto levelOf = [&](const QString &email) {
    for (const ClubMemberItem &m : owner.send(CmdClubMemberList{.uid = clubUid}).members)
      if (m.email == email) return m.status;
    return UserLevel::block;
  };
  EXPECT_EQ(levelOf("other@example.org"), UserLevel::admin);
  setLevel("other@example.org", UserLevel::guest);
  owner.send(CmdClubMemberPut{.clubUid = clubUid, .email = "other@example.org"});
  EXPECT_EQ(levelOf("other@example.org"), UserLevel::user);
}

TEST_F(Clubs, BoardLevelsDecideWhoReadsAndWrites) {
  const qint64 members = board(UserLevel::user, UserLevel::user);
  const qint64 open = board(UserLevel::guest, UserLevel::user);
  const qint64 guestBook = board(UserLevel::guest, UserLevel::guest);
  const qint64 closed = board(UserLevel::fromStr("nobody"), UserLevel::fromStr("nobody"));
  for (qint64 b : {members, open, guestBook, closed}) owner.send(post(b, "first"));
  struct Case {
    const UserLevel *level;  // none: not a member
    qint64 board;
    bool reads, writes;
  };
  const Case cases[] = {
      {nullptr, members, false, false},
      {nullptr, open, true, false},
      {nullptr, guestBook, true, true},
      {&UserLevel::pending, members, false, false},
      {&UserLevel::pending, guestBook, true, true},
      {&UserLevel::guest, open, true, false},
      {&UserLevel::user, members, true, true},
      {&UserLevel::user, closed, false, false},
      {&UserLevel::block, guestBook, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level ? c.level->code().toStdString() : "not a member");
    SCOPED_TRACE(c.board);
    if (c.level) setLevel("other@example.org", *c.level);
    const CmdBoardPostList list{.boardUid = c.board};
    const Json reply = other.postMap(list.toJson());
    EXPECT_EQ(!reply.contains("err"), c.reads) << reply.dump();
    if (c.reads) {
      const qint64 nid = CmdBoardPostList::genRes(reply).postList.back().nid;
      EXPECT_EQ(other.send(CmdBoardPostGet{.boardUid = c.board, .nid = nid}).name, "first");
      EXPECT_EQ(other.send(CmdBoardCmtList{.boardUid = c.board, .postNid = nid}).lst.size(), 0u);
    } else {
      EXPECT_EQ(other.errorOf(CmdBoardPostGet{.boardUid = c.board, .nid = 1}), "noRight");
    }
    const Json put = other.postMap(post(c.board, "mine").toJson());
    EXPECT_EQ(!put.contains("err"), c.writes) << put.dump();
    if (!c.writes) {
      EXPECT_EQ(put.value("key", ""), "noRight");
    }
  }
  EXPECT_EQ(owner.send(CmdBoardPostList{.boardUid = closed}).tot, 1)
      << "a level nobody knows leaves the admins";
}

TEST_F(Clubs, PostsComeNewestFirstFromTheTargetRowAndDeletedOnesLeaveTheCount) {
  const qint64 b = board(UserLevel::guest, UserLevel::guest);
  std::vector<qint64> nids;
  for (int i = 1; i <= 25; ++i) nids.push_back(owner.send(post(b, QString("p%1").arg(i))).nid);
  const ResBoardPostList first = other.send(CmdBoardPostList{.boardUid = b, .target = 0, .cnt = 20});
  EXPECT_EQ(first.tot, 25);
  EXPECT_EQ(first.start, 0);
  ASSERT_EQ(first.postList.size(), 20u);
  EXPECT_EQ(first.postList.front().name, "p25");
  EXPECT_EQ(first.postList.back().name, "p6");
  EXPECT_EQ(first.postList.front().ownerNick, "owner");
  EXPECT_EQ(first.postList.front().cts.timeSpec(), Qt::UTC);
  EXPECT_LE(std::abs(first.postList.front().cts.secsTo(QDateTime::currentDateTimeUtc())), 60);
  // The reference post is ignored: the target alone picks the rows.
  const ResBoardPostList second =
      other.send(CmdBoardPostList{.boardUid = b, .target = 20, .nid = 999, .num = 7, .cnt = 20});
  ASSERT_EQ(second.postList.size(), 5u);
  EXPECT_EQ(second.postList.front().name, "p5");
  EXPECT_EQ(second.postList.back().name, "p1");

  EXPECT_EQ(other.errorOf(CmdBoardPostSet{.boardUid = b, .nid = nids[0], .st = "d"}), "noRight");
  owner.send(CmdBoardPostSet{.boardUid = b, .nid = nids[24], .st = "d"});
  const ResBoardPostList after = other.send(CmdBoardPostList{.boardUid = b, .target = 0, .cnt = 20});
  EXPECT_EQ(after.tot, 24);
  EXPECT_EQ(after.postList.front().name, "p24");
  EXPECT_EQ(other.errorOf(CmdBoardPostGet{.boardUid = b, .nid = nids[24]}), "noData");
  EXPECT_EQ(other.errorOf(CmdBoardPostList{.boardUid = b, .target = 0, .cnt = 0}), "badCmd");
}

TEST_F(Clubs, TheLastWriterWinsAndOnlyTheAuthorOrAnAdminChangesAPost) {
  const qint64 b = board(UserLevel::guest, UserLevel::guest);
  NoticeSocket ws(base, other.session);
  ASSERT_TRUE(ws.waitOpen());
  setLevel("other@example.org", UserLevel::user);
  const qint64 nid = other.send(post(b, "draft")).nid;
  const std::optional<Json> none = ws.next(300);
  EXPECT_FALSE(none) << "the writer's own session is not told";

  owner.send(post(b, "by the admin", nid));
  const std::optional<Json> frame = ws.next();
  ASSERT_TRUE(frame);
  const NotiBoardPost n = NotiBoardPost::fromJson(*frame);
  EXPECT_EQ(n.boardUid, b);
  EXPECT_EQ(n.post.nid, nid);
  EXPECT_EQ(n.post.name, "by the admin");
  other.send(post(b, "final", nid));
  EXPECT_EQ(owner.send(CmdBoardPostGet{.boardUid = b, .nid = nid}).name, "final");

  const qint64 mine = owner.send(post(b, "owner's")).nid;
  EXPECT_EQ(other.errorOf(post(b, "taken", mine)), "noRight");
  EXPECT_EQ(other.errorOf(post(b, "reply to nothing", 0, 12345)), "noData");
  const qint64 reply = other.send(post(b, "reply", 0, mine)).nid;
  const ResBoardPostList list = owner.send(CmdBoardPostList{.boardUid = b});
  ASSERT_EQ(list.postList.front().nid, reply);
  EXPECT_EQ(list.postList.front().pid, mine);
}

TEST_F(Clubs, CommentsComeInThreadOrderAndAreCounted) {
  const qint64 b = board(UserLevel::guest, UserLevel::guest);
  const qint64 p = owner.send(post(b, "post")).nid;
  const qint64 c1 = owner.send(comment(b, p, "one")).nid;
  const qint64 c2 = other.send(comment(b, p, "two")).nid;
  const qint64 r1 = other.send(comment(b, p, "re one", 0, c1)).nid;
  other.send(comment(b, p, "re re one", 0, r1));
  EXPECT_EQ(other.errorOf(comment(b, p, "re nothing", 0, 99999)), "noData");

  auto texts = [&] {
    std::vector<std::string> out;
    for (const BoardCmtItem &c : owner.send(CmdBoardCmtList{.boardUid = b, .postNid = p}).lst)
      out.push_back(c.data.value("text", "") + "@" + std::to_string(c.pid));
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"one@0", "re one@" + std::to_string(c1),
                                               "re re one@" + std::to_string(r1), "two@0"}));
  EXPECT_EQ(owner.send(CmdBoardPostList{.boardUid = b}).postList.at(0).cmtCnt, 4);

  EXPECT_EQ(other.errorOf(comment(b, p, "not mine", c1)), "noRight");
  other.send(comment(b, p, "two, edited", c2));
  EXPECT_EQ(other.errorOf(CmdBoardCmtSet{.boardUid = b, .postNid = p, .nid = c1, .st = "d"}), "noRight");
  owner.send(CmdBoardCmtSet{.boardUid = b, .postNid = p, .nid = r1, .st = "d"});
  // The reply to the deleted comment moves to the top level.
  EXPECT_EQ(texts(), (std::vector<std::string>{"one@0", "two, edited@0", "re re one@" + std::to_string(r1)}));
  EXPECT_EQ(owner.send(CmdBoardPostList{.boardUid = b}).postList.at(0).cmtCnt, 3);
}

}  // namespace
}  // namespace vxserver
