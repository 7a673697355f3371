// The notice socket: sign-in by the "auth" header, "roomDataNoti" to the other sessions after
// commit, "noSession", the keep-alive.
#include "vxproto/msg_account.h"
#include "vxproto/msg_data.h"
#include "vxserver/tests/proto_client.h"
#include "vxserver/ws_hub.h"

namespace vxserver {
namespace {

using Notices = ServerFixture;

CmdAdd noticeAdd(qint64 lastSyncId, const QString &text) {
  CmdAdd c;
  c.lastSyncId = lastSyncId;
  c.d_uid = QStringLiteral("note-uid");
  c.d_type = DataType::ki;
  c.d_cts = c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  c.d_attr = Json{{"type", "kn"}, {"name", "shared"}};
  c.d_data = Json{{"text", text.toStdString()}};
  return c;
}

CmdModify noticeModify(qint64 lastSyncId, qint64 id, const QString &text) {
  CmdModify c;
  c.lastSyncId = lastSyncId;
  c.d_type = DataType::ki;
  c.d_dataId = id;
  c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'100);
  c.d_attr = Json{{"type", "kn"}, {"name", "shared"}};
  c.d_data = Json{{"text", text.toStdString()}};
  return c;
}

TEST_F(Notices, AnAddReachesTheOtherClientWhichPullsItAndAStaleModifyPullsFirst) {
  ProtoClient a(base), b(base);
  a.signIn("user@example.org");
  b.signIn("user@example.org");
  NoticeSocket wsA(base, a.session), wsB(base, b.session);
  ASSERT_TRUE(wsA.waitOpen());
  ASSERT_TRUE(wsB.waitOpen());
  ASSERT_TRUE(waitFor([&] { return server->hub().openSockets() == 2; }));

  const ResActAdd added = a.send(noticeAdd(0, "from A"));
  const std::optional<Json> frame = wsB.next();
  ASSERT_TRUE(frame);
  const NotiGroupData n = NotiGroupData::fromJson(*frame);
  EXPECT_EQ((*frame)["type"], "roomDataNoti");
  EXPECT_EQ(n.gid, 0);
  EXPECT_EQ(n.syncId, added.syncId);
  EXPECT_EQ(n.dataId, added.dataId);
  EXPECT_EQ(n.uid, "note-uid");

  CmdDataSync pull;
  const ResDataSync got = b.send(pull);
  ASSERT_EQ(got.lstData.size(), 2u);
  EXPECT_EQ(got.lstData[0].d_data, QString::fromStdString(Json({{"text", "from A"}}).dump()));

  // B changes the note; A, still at sync id 1, must pull first.
  EXPECT_EQ(b.send(noticeModify(1, added.dataId, "from B")).syncId, 2);
  ASSERT_TRUE(wsA.next());
  EXPECT_EQ(a.send(noticeModify(1, added.dataId, "from A again")).syncId, -1);
  pull.syncId = 1;
  EXPECT_EQ(a.send(pull).lstData.size(), 2u);
  EXPECT_EQ(a.send(noticeModify(2, added.dataId, "from A again")).syncId, 3);
  // The session that made a change is not told of it.
  EXPECT_FALSE(wsA.next(200));
}

TEST_F(Notices, ASocketWithoutASignedInSessionIsToldNoSessionAndClosed) {
  ProtoClient anon(base);
  anon.session = anon.send(CmdHttpInit{}).session;
  for (const std::optional<QString> &auth :
       {std::optional<QString>(), anon.session, std::optional<QString>("x")}) {
    NoticeSocket ws(base, auth);
    const std::optional<Json> frame = ws.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, Json({{"err", "no session"}, {"errCode", "noSession"}}));
    EXPECT_TRUE(waitFor([&] { return ws.closed; }));
  }
}

TEST_F(Notices, AChangedPasswordClosesTheOtherDevicesSockets) {
  ProtoClient a(base), b(base);
  a.signIn("user@example.org");
  b.signIn("user@example.org");
  NoticeSocket wsB(base, b.session);
  ASSERT_TRUE(wsB.waitOpen());
  ASSERT_TRUE(waitFor([&] { return server->hub().openSockets() == 1; }));
  CmdChangePw pw;
  pw.email = "user@example.org";
  pw.oldPw = "password1";
  pw.newPw = "password2";
  a.send(pw);
  const std::optional<Json> frame = wsB.next();
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)["errCode"], "noSession");
  EXPECT_TRUE(waitFor([&] { return wsB.closed; }));
}

// The session of a socket signed in as another user: the socket belonged to the first one, and
// closes rather than go on carrying that user's notices to the session.
TEST_F(Notices, ASessionSignedInAsAnotherUserClosesItsSockets) {
  ProtoClient b(base);
  b.signIn("b@example.org");
  for (const bool byCookie : {false, true}) {
    SCOPED_TRACE(byCookie ? "by cookie" : "by password");
    ProtoClient a(base);
    a.signIn("a@example.org");
    NoticeSocket ws(base, a.session);
    ASSERT_TRUE(ws.waitOpen());
    if (byCookie) {
      CmdLoginCookie lc;
      lc.email = "b@example.org";
      lc.cookie = b.cookie;
      a.send(lc);
    } else {
      a.signIn("b@example.org");
    }
    const std::optional<Json> frame = ws.nextOf("");
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)["errCode"], "noSession");
    EXPECT_TRUE(waitFor([&] { return ws.closed; }));
    // Signed in again as the same user, a socket stays, and hears of that user's changes.
    NoticeSocket again(base, a.session);
    ASSERT_TRUE(again.waitOpen());
    a.signIn("b@example.org");
    b.send(noticeAdd(0, "x"));
    EXPECT_TRUE(again.nextOf("roomDataNoti"));
    EXPECT_FALSE(again.closed);
  }
}

TEST_F(Notices, AUserHasAtMostTenSockets) {
  ProtoClient a(base);
  a.signIn("user@example.org");
  std::vector<std::unique_ptr<NoticeSocket>> open;
  for (int i = 0; i < 10; ++i) {
    open.push_back(std::make_unique<NoticeSocket>(base, a.session));
    ASSERT_TRUE(open.back()->waitOpen());
  }
  ASSERT_TRUE(waitFor([&] { return server->hub().openSockets() == 10; }));
  NoticeSocket eleventh(base, a.session);
  EXPECT_TRUE(waitFor([&] { return eleventh.closed; }));
  EXPECT_TRUE(eleventh.frames.empty());
  EXPECT_EQ(server->hub().openSockets(), 10);
}

class KeepAlive : public ServerFixture {
 protected:
  KeepAlive() : ServerFixture(Limits{.wsPingMs = 100, .wsPongTimeoutMs = 1000}) {}
};

TEST_F(KeepAlive, AnsweredPingsKeepTheSocketAliveButALargeFrameClosesIt) {
  ProtoClient a(base);
  a.signIn("user@example.org");
  NoticeSocket ws(base, a.session);
  ASSERT_TRUE(ws.waitOpen());
  // Without the client's pongs reaching the server, it would close after a second.
  ws.ws.sendTextMessage(QStringLiteral("alive"));
  EXPECT_FALSE(waitFor([&] { return ws.closed; }, 2000));
  EXPECT_TRUE(ws.frames.empty());
  ws.ws.sendTextMessage(QString(4096, 'x'));
  EXPECT_TRUE(waitFor([&] { return ws.closed; }));
}

}  // namespace
}  // namespace vxserver
