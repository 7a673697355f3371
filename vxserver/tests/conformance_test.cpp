// The server against the client's own message classes over real sockets: every reply of every
// built command is read by the client's reader.
#include <QTcpSocket>
#include <QTimer>
#include "vxproto/msg_account.h"
#include "vxproto/msg_chat.h"
#include "vxproto/msg_club.h"
#include "vxproto/msg_data.h"

#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

using Conformance = ServerFixture;

CmdAdd noteAdd(qint64 lastSyncId, const QString &name, const QString &text) {
  CmdAdd c;
  c.lastSyncId = lastSyncId;
  c.d_uid = QStringLiteral("uid-") + name;
  c.d_type = DataType::ki;
  c.d_cts = c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  c.d_attr = Json{{"type", "kn"}, {"name", name.toStdString()}};
  c.d_data = Json{{"root", {{"c", Json::array({text.toStdString()})}}}};
  return c;
}

CmdModify noteModify(qint64 lastSyncId, qint64 id, const QString &name, const QString &text) {
  CmdModify c;
  c.lastSyncId = lastSyncId;
  c.d_type = DataType::ki;
  c.d_dataId = id;
  c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'100);
  c.d_attr = Json{{"type", "kn"}, {"name", name.toStdString()}};
  c.d_data = Json{{"root", {{"c", Json::array({text.toStdString()})}}}};
  return c;
}

TEST_F(Conformance, TheProbeAnswers200) {
  ProtoClient c(base);
  const HttpAnswer a = c.get(base + "/cmd");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(c.get(base + "/nothing").status, 404);
}

TEST_F(Conformance, TheLoginLoopRepliesReadWithTheClientsReaders) {
  ProtoClient c(base);
  CmdHttpInit init;
  init.appType = "P";
  init.ver = 21125;
  c.session = c.send(init).session;
  ASSERT_FALSE(c.session->isEmpty());
  c.signIn("user@example.org");

  CmdLoginCookie lc;
  lc.email = "user@example.org";
  lc.cookie = c.cookie;
  // The cookie login reads its reply with the reader itself.
  const ResLoginCookie me = ResLoginCookie::fromJson(c.postMap(lc.toJson()));
  EXPECT_EQ(me.uid, 1000);
  EXPECT_EQ(me.nick, "user");
  EXPECT_FALSE(me.h_dbTs.isEmpty());
  EXPECT_FALSE(me.testDev);

  const ResGroupReq groups = ResGroupReq::fromJson(c.postMap(CmdGroupReq{}.toJson()));
  ASSERT_EQ(groups.d_lst.size(), 1u);  // the global group; the personal one is not listed
  EXPECT_EQ(groups.d_lst[0].ownerUid, 1);
  EXPECT_EQ(groups.d_lst[0].syncId, 2);
  EXPECT_TRUE(groups.d_lst[0].name.has_value());

  EXPECT_TRUE(ResChatListReq::fromJson(c.postMap(CmdChatListReq{}.toJson())).lst.empty());
  EXPECT_TRUE(c.send(CmdFriendReqAll{}).d_lst.empty());

  // The global group's tag group and its "m.star" pull like any other group.
  CmdDataSync pull;
  pull.groupUid = groups.d_lst[0].uid;
  const ResDataSync global = c.send(pull);
  ASSERT_EQ(global.lstData.size(), 3u);
  EXPECT_TRUE(global.lstData[2].isEnd());
  EXPECT_EQ(global.lstData[1].d_pid, global.lstData[0].h_dataId);
  EXPECT_EQ(global.lstData[1].d_name, "m.star");
}

TEST_F(Conformance, SyncRepliesReadWithTheClientsReaders) {
  ProtoClient c(base);
  c.signIn("user@example.org");
  const ResActAdd added = c.send(noteAdd(0, "first", "hello"));
  EXPECT_EQ(added.syncId, 1);
  EXPECT_EQ(added.dataId, 10000);
  ASSERT_TRUE(added.cts.has_value());

  CmdAdd cfg;
  cfg.d_type = DataType::cfg;
  cfg.lastSyncId = 1;
  cfg.d_key = QStringLiteral("config.memoPinList");
  cfg.d_cts = cfg.d_mts = QDateTime::currentDateTime();
  cfg.d_attr = Json{{"name", "memoPinList"}, {"value", "{\"lst\":[]}"}};
  EXPECT_EQ(c.send(cfg).syncId, 2);
  EXPECT_EQ(c.send(cfg).syncId, -2);  // the key is taken

  const ResActModify md = c.send(noteModify(2, added.dataId, "first", "changed"));
  EXPECT_EQ(md.syncId, 3);
  EXPECT_EQ(md.rev, 2);

  CmdDataSync pull;
  pull.syncId = 0;
  const ResDataSync all = c.send(pull);
  ASSERT_EQ(all.lstData.size(), 4u);
  EXPECT_EQ(all.lstData[0].d_sender, "u.1000");
  EXPECT_EQ(all.lstData[2].d_rev, 2);
  EXPECT_TRUE(all.lstData[3].isEnd());

  CmdHistoryFind h;
  h.dataId = added.dataId;
  const ResHistoryFind history = c.send(h);
  ASSERT_EQ(history.lst.size(), 2u);
  EXPECT_EQ(history.lst[0].rev, 2);  // newest first
  EXPECT_EQ(history.lst[1].rev, 1);

  CmdDelete dt;
  dt.lastSyncId = 3;
  dt.d_type = DataType::ki;
  dt.d_dataId = added.dataId;
  EXPECT_EQ(c.send(dt).syncId, 4);
  pull.syncId = 3;
  const ResDataSync tomb = c.send(pull);
  ASSERT_EQ(tomb.lstData.size(), 2u);
  EXPECT_EQ(tomb.lstData[0].hact, HistoryAct::dt);
}

TEST_F(Conformance, AccountRepliesReadWithTheClientsReaders) {
  ProtoClient c(base);
  c.signIn("user@example.org");
  CmdUserModify nick;
  nick.nick = "Nick";
  c.send(nick);
  CmdUserQuery q;
  q.uid = 1000;
  const ResUserQuery self = c.send(q);
  EXPECT_EQ(self.name, "Nick");
  EXPECT_EQ(self.email, "user@example.org");

  CmdChangePw pw;
  pw.email = "user@example.org";
  pw.oldPw = "wrong-password";
  pw.newPw = "password2";
  EXPECT_EQ(c.errorOf(pw), "changePwNotMatchPw");
  pw.oldPw = "password1";
  c.send(pw);

  CmdReport report;
  report.email = "user@example.org";
  report.env = "dev";
  report.msg = "hello";
  c.send(report);

  EXPECT_EQ(c.errorOf(CmdOauthStart2{}), "oauthUnsupported");
  EXPECT_EQ(c.errorOf(CmdOauthCheck{}), "oauthUnsupported");
  EXPECT_EQ(c.errorOf(CmdOauthRegister{}), "oauthUnsupported");

  // A session that never signed in reads publications as well.
  ProtoClient visitor(base);
  visitor.session = visitor.send(CmdHttpInit{}).session;
  for (ProtoClient *reader : {&c, &visitor}) {
    for (const char *key :
         {"app.welcome.en", "app.welcome.ko", "app.demo.editor", "app.history", "app.privacy_policy"}) {
      CmdPubReq pub;
      pub.key = key;
      const ResPubReq p = reader->send(pub);
      EXPECT_TRUE(p.content.contains("root")) << key;
      EXPECT_EQ(p.attr["type"], "kn") << key;
      EXPECT_EQ(PubAttr::fromJson(p.serAttr).isDemo, std::string(key) == "app.demo.editor");
    }
  }
}

TEST_F(Conformance, FilesGoUpAndComeBackByTheirKey) {
  ProtoClient c(base);
  c.signIn("user@example.org");
  const QByteArray bytes = QByteArray("file body \r\n--not a boundary\r\n") + QByteArray(100'000, 'z');
  CmdFileUpload up;
  up.referId = 10000;
  up.name = QStringLiteral("notes ü.txt");
  up.size = bytes.size();
  up.grpT = FileGroupType::user;
  const ResFileUpload u = c.send(up);
  EXPECT_EQ(u.method, "https");
  EXPECT_TRUE(u.url.startsWith(base + "/file/up/"));
  EXPECT_EQ(c.upload(u.url, up.name, bytes).status, 200);
  EXPECT_EQ(c.upload(u.url, up.name, bytes).status, 404);  // a token works once

  const FileKey key = FileKey::fromJson(Json::parse(u.key.toStdString()));
  EXPECT_EQ(key.name, "notes ü.txt");
  CmdFileDownload dl;
  dl.groupUid = 0;
  dl.fType = FileGroupType::user;
  dl.key = key.toJson();  // the client keeps the extra "sig"
  const ResFileDownload d = c.send(dl);
  EXPECT_EQ(d.method, "https");
  const HttpAnswer got = c.get(d.url);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, bytes);
}

class SlowHash : public ServerFixture {
 protected:
  SlowHash() : ServerFixture({}, PwHashCost::interactive()) {}
};

TEST_F(SlowHash, PasswordHashingLeavesTheEventLoopFree) {
  ProtoClient a(base);
  a.session = a.send(CmdHttpInit{}).session;
  // Raw sockets on this thread: what the server has read is known, unlike with Qt's HTTP thread.
  auto open = [&] {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, server->port());
    EXPECT_TRUE(s->waitForConnected(5000));
    return s;
  };
  auto post = [&](QTcpSocket &s, const std::string &email) {
    CmdReg reg;
    reg.email = QString::fromStdString(email);
    reg.authen = "password1";
    Json cmd = reg.toJson();
    cmd["session"] = a.session->toStdString();
    const QByteArray body = QByteArray::fromStdString(cmd.dump());
    s.write("POST /cmd HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    s.flush();
  };
  auto first = open(), second = open(), probe = open();
  post(*first, "slow1@example.org");
  post(*second, "slow2@example.org");
  // Let the server read both sign-ups; each then hashes for far longer than this.
  QEventLoop loop;
  QTimer::singleShot(10, &loop, &QEventLoop::quit);
  loop.exec();
  probe->write("GET /cmd HTTP/1.1\r\n\r\n");
  probe->flush();
  QByteArray answer;
  ASSERT_TRUE(waitFor([&] { return (answer += probe->readAll()).endsWith("ok"); }));
  EXPECT_EQ(first->bytesAvailable() + second->bytesAvailable(), 0) << allLog();
  QByteArray one, two;
  ASSERT_TRUE(waitFor(
      [&] { return (one += first->readAll()).endsWith("{}") && (two += second->readAll()).endsWith("{}"); }));
}

}  // namespace
}  // namespace vxserver
