// Chat rooms and messages, and joint editing, through the wire: replies and notices are read
// with the application's own message classes.
#include "vxdoc/core/doc.h"
#include "vxproto/msg_account.h"
#include "vxproto/msg_chat.h"
#include "vxproto/msg_data.h"
#include "vxserver/joint_sessions.h"
#include "vxserver/router.h"
#include "vxserver/tests/proto_client.h"
#include "vxserver/ws_hub.h"

namespace vxserver {
namespace {

using ChatJoint = ServerFixture;

// Two users, each signed in with a notice socket, in one room that A made and invited B into.
struct Room {
  explicit Room(const QString &base) : a(base), b(base) {
    a.signIn("a@example.org");
    b.signIn("b@example.org");
    wsA = std::make_unique<NoticeSocket>(base, a.session);
    wsB = std::make_unique<NoticeSocket>(base, b.session);
    EXPECT_TRUE(wsA->waitOpen() && wsB->waitOpen());
    CmdChatMake make;
    make.name = "room";
    gid = a.send(make).groupUid;
    CmdChatInvite invite;
    invite.groupUid = gid;
    invite.userEmail = "B@example.org";
    EXPECT_EQ(a.send(invite).userId.left(2), "u.");
  }
  ProtoClient a, b;
  std::unique_ptr<NoticeSocket> wsA, wsB;
  qint64 gid = 0;
};

TEST_F(ChatJoint, ARoomsInvitationMessagesAndNameReachItsMembersOnly) {
  Room r(base);
  const std::optional<Json> invited = r.wsB->nextOf("chatRoomNoti");
  ASSERT_TRUE(invited);
  const NotiChatUpdate inv = NotiChatUpdate::fromJson(*invited);
  EXPECT_EQ(inv.reason, ChatChangeReason::invite);
  EXPECT_EQ(inv.gid, r.gid);
  EXPECT_EQ(inv.friends->count(QStringLiteral("u.")), 2);
  // The inviter's own session hears of the new member too.
  const std::optional<Json> own = r.wsA->nextOf("chatRoomNoti");
  ASSERT_TRUE(own);
  EXPECT_EQ(NotiChatUpdate::fromJson(*own).friends, inv.friends);

  // B now lists the room and writes into it; A hears of the message, B's own session does not.
  CmdChatListReq list;
  const ResChatListReq rooms = r.b.send(list);
  ASSERT_EQ(rooms.lst.size(), 1u);
  EXPECT_EQ(rooms.lst[0].uid, r.gid);
  CmdChatAdd msg;
  msg.roomUid = r.gid;
  msg.attr = Json{{"msgT", "txt"}};
  msg.data = Json{{"text", "hello"}};
  const ResChatAdd sent = r.b.send(msg);
  EXPECT_GE(sent.dataId, 10000);
  const std::optional<Json> arrived = r.wsA->nextOf("chatMsgNoti");
  ASSERT_TRUE(arrived);
  RecordChatMsgBase rec;
  rec.readFrom((*arrived)["data"]);
  EXPECT_EQ(rec.id, sent.dataId);
  EXPECT_EQ(rec.groupUid, r.gid);
  EXPECT_EQ(Json::parse(rec.data.toStdString()), (Json{{"text", "hello"}}));
  EXPECT_EQ((*arrived)["data"]["msgT"], "txt");
  EXPECT_FALSE(r.wsB->nextOf("chatMsgNoti", 200));

  // The room's messages after an id, then the end mark.
  CmdChatSync sync;
  sync.groupUid = r.gid;
  const ResChatSync page = r.a.send(sync);
  ASSERT_EQ(page.lstData.size(), 2u);
  EXPECT_EQ(page.lstData[0].h_dataId, sent.dataId);
  EXPECT_EQ(page.lstData[1].h_dataId, 0);
  sync.lastId = sent.dataId;
  EXPECT_EQ(r.a.send(sync).lstData.size(), 1u);

  // A rename reaches every member, the sender's own session too.
  CmdChatUpdate rename;
  rename.groupUid = r.gid;
  rename.name = "renamed";
  EXPECT_EQ(r.a.send(rename).rev, 3);
  for (NoticeSocket *ws : {r.wsA.get(), r.wsB.get()}) {
    const std::optional<Json> n = ws->nextOf("chatRoomNoti");
    ASSERT_TRUE(n);
    EXPECT_EQ(NotiChatUpdate::fromJson(*n).name, "renamed");
  }

  // Somebody outside the room reads and writes nothing of it; an unknown e-mail is no user.
  ProtoClient c(base);
  c.signIn("c@example.org");
  EXPECT_EQ(c.errorOf(sync), "noRight");
  EXPECT_EQ(c.errorOf(msg), "noRight");
  CmdChatInvite stranger;
  stranger.groupUid = r.gid;
  stranger.userEmail = "nobody@example.org";
  EXPECT_EQ(r.a.errorOf(stranger), "noUser");
}

Json noteRoot(const std::string &text) {
  return Json{{"u", 1},
              {"a", {{"p", 1}}},
              {"c", Json::array({"title"})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({text})}}})}};
}

// The text of line 2 of a document root.
std::string lineText(const Json &root) {
  VxeDoc doc;
  doc.initRoot(root);
  return doc.toPlainText().toStdString();
}

TEST_F(ChatJoint, ParticipantsSeeEachOthersOperationsAndTheLastLeaveStoresTheDocument) {
  Room r(base);
  CmdAdd add;
  add.d_groupUid = r.gid;
  add.d_uid = "joint-note";
  add.d_type = DataType::ki;
  add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  add.d_attr = Json{{"type", "kn"}, {"name", "shared"}};
  add.d_data = Json{{"root", noteRoot("one")}};
  r.a.send(add);

  // B asks first: no edit yet. A starts it with its document; B then gets A's.
  CmdJoint join;
  join.nid = "joint-note";
  EXPECT_FALSE(r.b.send(join).ok);
  join.note = noteRoot("one");
  const ResJoint a = r.a.send(join);
  ASSERT_TRUE(a.ok);
  join.note.reset();
  const ResJoint b = r.b.send(join);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(lineText(*b.note), lineText(noteRoot("one")));
  EXPECT_GE(*b.charIdStart - *a.charIdStart, kJointCharIdRange);  // ranges of their own
  EXPECT_EQ(a.opSeq, 0);                                          // no batch applied yet
  EXPECT_EQ(b.opSeq, 0);
  std::optional<Json> info = r.wsA->nextOf("jointInfo");
  ASSERT_TRUE(info);
  info = r.wsA->nextOf("jointInfo");  // after B joined
  ASSERT_TRUE(info);
  const NotiJointInfo seen = NotiJointInfo::fromJson(*info);
  ASSERT_EQ(seen.lst.size(), 1u);
  EXPECT_EQ(seen.lst[0].email, "b@example.org");

  // A types and moves its caret: B gets both operations from A; A hears nothing of its own.
  const qint64 id = *a.charIdStart;
  CmdJointOp op;
  op.nid = "joint-note";
  op.ops.push_back(CharOp::fromJson(
      Json{{"type", "add"}, {"sid", 0}, {"lid", 2}, {"cid", -1}, {"insert", {"!"}}, {"charIds", {id}}}));
  op.ops.push_back(CharOp::caret(0, 2, id));
  r.a.send(op);
  const std::optional<Json> relayed = r.wsB->nextOf("jointOp");
  ASSERT_TRUE(relayed);
  const NotiJointAct act = NotiJointAct::fromJson(*relayed);
  EXPECT_EQ(act.nid, "joint-note");
  ASSERT_EQ(act.ops.size(), 2u);
  EXPECT_EQ(act.opSeq, 1);  // the edit's first batch
  EXPECT_FALSE(r.wsA->nextOf("jointOp", 200));

  // While the edit goes on the periodic store writes the change back, once.
  auto changesSince = [&](qint64 syncId) {
    CmdDataSync pull;
    pull.groupUid = r.gid;
    pull.syncId = syncId;
    std::vector<ResDataSyncItem> out;
    for (const ResDataSyncItem &i : r.a.send(pull).lstData)
      if (!i.isEnd()) out.push_back(i);
    return out;
  };
  const qint64 before = changesSince(0).back().h_syncId;
  server->router().jointStore();
  const std::vector<ResDataSyncItem> stored = changesSince(before);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].h_act, "md");
  EXPECT_EQ(lineText(Json::parse(stored[0].d_data.toStdString())["root"]), lineText(noteRoot("one!")));
  server->router().jointStore();
  EXPECT_TRUE(changesSince(stored[0].h_syncId).empty());
  EXPECT_EQ(r.b.postMap({{"type", "jointOp"}, {"ops", Json::array()}}).value("key", ""),
            "badCmd");  // no "nid"

  // B's socket drops: it leaves, and A is told with A's caret where A put it.
  r.wsB->ws.close();
  info = r.wsA->nextOf("jointInfo");
  ASSERT_TRUE(info);
  EXPECT_TRUE(NotiJointInfo::fromJson(*info).lst.empty());
  EXPECT_EQ(r.b.errorOf(op), "noRight");
  // Back again, B gets the document as it stands, and sees A's caret.
  NoticeSocket wsB2(base, r.b.session);
  ASSERT_TRUE(wsB2.waitOpen());
  const ResJoint again = r.b.send(join);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(lineText(*again.note), lineText(noteRoot("one!")));
  EXPECT_EQ(again.opSeq, 1);  // the copy holds that batch: its notice is not to be applied again
  info = wsB2.nextOf("jointInfo");
  ASSERT_TRUE(info);
  const NotiJointInfo others = NotiJointInfo::fromJson(*info);
  ASSERT_EQ(others.lst.size(), 1u);
  EXPECT_EQ(others.lst[0].caretId, id);

  // Both leave; the last one out stores the document as a change of the note.
  CmdJoint leave;
  leave.nid = "joint-note";
  leave.join = false;
  r.a.send(leave);
  r.b.send(leave);
  CmdDataSync pull;
  pull.groupUid = r.gid;
  const ResDataSync got = r.a.send(pull);
  ASSERT_GE(got.lstData.size(), 3u);
  const ResDataSyncItem &last = got.lstData[got.lstData.size() - 2];
  EXPECT_EQ(last.h_act, "md");
  EXPECT_EQ(lineText(Json::parse(last.d_data.toStdString())["root"]), lineText(noteRoot("one!")));
}

// Both kinds of ids come from a participant's range: one that started at the highest character
// id could hand a new line a uid the note already gives another line.
// A password change signs the other devices out and closes their sockets; their sessions leave
// the joint edits they took part in, as when a socket closes by itself.
TEST_F(ChatJoint, ADeviceSignedOutByAPasswordChangeLeavesItsJointEdits) {
  ProtoClient a(base), b(base);
  a.signIn("user@example.org");
  b.signIn("user@example.org");
  NoticeSocket wsB(base, b.session);
  ASSERT_TRUE(wsB.waitOpen());
  CmdAdd add;
  add.d_uid = "own-note";
  add.d_type = DataType::ki;
  add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  add.d_attr = Json{{"type", "kn"}, {"name", "mine"}};
  add.d_data = Json{{"root", noteRoot("one")}};
  a.send(add);
  CmdJoint join;
  join.nid = "own-note";
  join.note = noteRoot("one");
  ASSERT_TRUE(a.send(join).ok);
  ASSERT_TRUE(b.send(join).ok);
  ASSERT_EQ(server->router().env().joint.participants("own-note").size(), 2u);
  CmdChangePw pw;
  pw.email = "user@example.org";
  pw.oldPw = "password1";
  pw.newPw = "password2";
  a.send(pw);
  EXPECT_TRUE(waitFor([&] { return wsB.closed; }));
  EXPECT_TRUE(waitFor([&] { return server->router().env().joint.participants("own-note").size() == 1; }));
}

TEST(JointSessionsTest, RangesStartAboveEveryLineUidOfTheNote) {
  JointSessions sessions;
  Json note = noteRoot("x");
  const int64_t highUid = 3 * kJointCharIdRange + 5;
  note["l"][0]["u"] = highUid;
  const JointSessions::JoinResult a = sessions.join("n", {"session-a", 1, "a@example.org"}, {}, note);
  const JointSessions::JoinResult b = sessions.join("n", {"session-b", 2, "b@example.org"}, {}, std::nullopt);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_GT(a.charIdStart, highUid);
  EXPECT_GE(b.charIdStart - a.charIdStart, kJointCharIdRange);
}

TEST_F(ChatJoint, OnlyAHolderOfTheNoteJoinsIt) {
  ProtoClient c(base);
  c.signIn("c@example.org");
  CmdJoint join;
  join.nid = "joint-note-elsewhere";
  join.note = noteRoot("x");
  EXPECT_EQ(c.errorOf(join), "noRight");
}

}  // namespace
}  // namespace vxserver
