// Bad input over real sockets: each is an error reply or a closed connection, never a crash;
// and the log never holds a secret or note text.
#include <QTcpSocket>

#include "vxproto/msg_account.h"
#include "vxproto/msg_data.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

class Hostile : public ServerFixture {
 protected:
  Hostile() : ServerFixture(Limits{.headerTimeoutMs = 300, .bodyIdleMs = 300}) {}

  /// Writes `bytes` on a raw connection and returns what came back before it closed.
  QByteArray rawExchange(const QByteArray &bytes, int waitMs = 3000) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server->port());
    EXPECT_TRUE(waitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    s.write(bytes);
    QByteArray got;
    waitFor(
        [&] {
          got += s.readAll();
          return s.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    got += s.readAll();
    return got;
  }
  static QByteArray postHead(qint64 length) {
    return "POST /cmd HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
  }
};

TEST_F(Hostile, MalformedRequestsAreAnsweredWithAnErrorStatusAndClosed) {
  struct Case {
    const char *what;
    QByteArray bytes;
    const char *status;
  } cases[] = {
      {"a body over the cap", postHead(32LL * 1024 * 1024 + 1), "HTTP/1.1 413"},
      {"a chunked body", "POST /cmd HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
      {"two lengths", "POST /cmd HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
       "HTTP/1.1 400"},
      {"a signed length", "POST /cmd HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400"},
      {"a folded header", "GET /cmd HTTP/1.1\r\nA: b\r\n c\r\n\r\n", "HTTP/1.1 400"},
      {"no version", "GET /cmd\r\n\r\n", "HTTP/1.1 400"},
      {"headers over 16 KiB", "GET /cmd HTTP/1.1\r\nX: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"a path of dots", "POST /file/up/../../etc/passwd HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 404"},
  };
  for (const Case &c : cases) EXPECT_TRUE(rawExchange(c.bytes).startsWith(c.status)) << c.what;
  // The server still answers afterwards.
  EXPECT_TRUE(rawExchange("GET /cmd HTTP/1.1\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
}

TEST_F(Hostile, ASlowDripIsCutOff) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, server->port());
  ASSERT_TRUE(waitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }));
  const QByteArray head = "GET /cmd HTTP/1.1\r\nX-Slow: ";
  // One byte every 50 ms never completes the head within its 300 ms.
  bool closed = false;
  for (int i = 0; i < 40 && !closed; ++i) {
    s.write(head.mid(i % head.size(), 1));
    closed = waitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 50);
  }
  EXPECT_TRUE(closed);
  // A body that stalls is cut off the same way.
  QTcpSocket b;
  b.connectToHost(QHostAddress::LocalHost, server->port());
  ASSERT_TRUE(waitFor([&] { return b.state() == QAbstractSocket::ConnectedState; }));
  b.write(postHead(100) + "{\"type\":");
  EXPECT_TRUE(waitFor([&] { return b.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(Hostile, BadCommandsGetErrorReplies) {
  ProtoClient c(base);
  c.signIn("user@example.org");
  ProtoClient other(base);
  other.signIn("other@example.org");  // whose personal group is 1002
  const std::string session = c.session->toStdString();
  struct Case {
    const char *what;
    std::string body;
    const char *key;
  } cases[] = {
      {"64 and more levels",
       "{\"type\":\"dataSync\",\"x\":" + std::string(70, '[') + std::string(70, ']') + "}", "badCmd"},
      {"not JSON", "{\"type\":", "badCmd"},
      {"a list", "[]", "badCmd"},
      {"a wrong type",
       R"({"type":"dataSync","groupUid":"0","syncId":0,"firstSyncId":0,"session":")" + session + "\"}",
       "badCmd"},
      {"a missing key", R"({"type":"dataSync","groupUid":0,"session":")" + session + "\"}", "badCmd"},
      {"a number for the session", R"({"type":"dataSync","session":5})", "badCmd"},
      {"a huge integer",
       R"({"type":"dataSync","groupUid":99999999999999999999,"syncId":0,"firstSyncId":0,"session":")" +
           session + "\"}",
       "badCmd"},
      {"someone else's group",
       R"({"type":"dataSync","groupUid":1002,"syncId":0,"firstSyncId":0,"session":")" + session + "\"}",
       "noRight"},
  };
  ProtoClient raw(base);
  for (const Case &k : cases) {
    const HttpAnswer a = raw.post(base + "/cmd", QByteArray::fromStdString(k.body));
    EXPECT_EQ(a.status, 200) << k.what;
    const Json reply = Json::parse(a.body.toStdString(), nullptr, false);
    EXPECT_EQ(reply.value("key", ""), k.key) << k.what << ": " << a.body.toStdString();
  }
}

TEST_F(Hostile, FileNamesAndKeysAreChecked) {
  ProtoClient c(base);
  c.signIn("user@example.org");
  CmdFileUpload up;
  up.size = 10;
  for (const char *name : {"../../etc/passwd", "a/b", "..", "a\\b", "tab\there"}) {
    up.name = QString::fromUtf8(name);
    EXPECT_EQ(c.errorOf(up), "badCmd") << name;
  }
  up.name = "ok.txt";
  up.size = 10'485'761;
  EXPECT_EQ(c.errorOf(up), "fileTooLarge");
  up.size = 3;
  const ResFileUpload u = c.send(up);
  ASSERT_EQ(c.upload(u.url, up.name, "abc").status, 200);

  Json key = Json::parse(u.key.toStdString());
  CmdFileDownload dl;
  dl.key = key;
  EXPECT_EQ(c.send(dl).method, "https");
  struct Forged {
    const char *what;
    std::function<void(Json &)> change;
  } forged[] = {
      {"another file's id", [](Json &k) { k["dataId"] = k["dataId"].get<int64_t>() + 1; }},
      {"a made-up signature", [](Json &k) { k["sig"] = std::string(64, '0'); }},
      {"no signature", [](Json &k) { k.erase("sig"); }},
  };
  for (const Forged &f : forged) {
    Json k = key;
    f.change(k);
    dl.key = k;
    EXPECT_EQ(c.errorOf(dl), "fileNotFound") << f.what;
  }
  EXPECT_EQ(c.get(base + "/file/dl/" + QString(64, 'a')).status, 404);
}

TEST_F(Hostile, TheLogHoldsNeitherPasswordsNorTokensNorNoteText) {
  const QString password = QStringLiteral("planted-password-1234");
  ProtoClient c(base);
  c.signIn("secret.person@example.org", password);
  CmdLoginCookie lc;
  lc.email = "secret.person@example.org";
  lc.cookie = c.cookie;
  c.postMap(lc.toJson());
  CmdAdd add;
  add.d_type = DataType::ki;
  add.d_uid = "u1";
  add.d_cts = add.d_mts = QDateTime::currentDateTime();
  add.d_attr = Json{{"type", "kn"}, {"name", "planted-note-title"}};
  add.d_data = Json{{"text", "planted note text"}};
  c.send(add);
  CmdReport report;
  report.email = "secret.person@example.org";
  report.msg = "planted report message";
  report.log = "planted log text";
  c.send(report);
  const std::string log = allLog();
  ASSERT_NE(log.find("type=actAd"), std::string::npos) << log;
  for (const std::string &secret : {password.toStdString(), c.session->toStdString(), c.cookie.toStdString(),
                                    std::string("secret.person"), std::string("planted")})
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret;
}

}  // namespace
}  // namespace vxserver
