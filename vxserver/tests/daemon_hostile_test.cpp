// vxserverd as a process under hostile clients. The server's event loop is not the test's, so a
// request that holds up the server shows as another client's request left unanswered, and a
// connection the server never cuts shows as a socket that stays open.
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <memory>

#include "cobase/ws_frames.h"
#include "testing/test_paths.h"
#include "vxproto/msg_data.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

constexpr int kMaxConnections = 12;
constexpr int kMaxPerAddress = 8;
constexpr int kBodyMemoryMiB = 32;
// Short enough for the dripped body's case to end soon; the cases of large bodies take more.
constexpr int kBodyDeadlineSec = 10;

class HostileDaemon : public ::testing::Test {
 protected:
  virtual int bodyDeadlineSec() const { return kBodyDeadlineSec; }
  void SetUp() override {
    p.setStandardErrorFile(dir.filePath("stderr.log"));
    p.start(QString::fromUtf8(vxTestPath("VXSERVERD_PATH")),
            {"--listen", "127.0.0.1:0", "--print-port", "--data", dir.filePath("data"), "--max-connections",
             QString::number(kMaxConnections), "--max-connections-per-address",
             QString::number(kMaxPerAddress), "--body-deadline", QString::number(bodyDeadlineSec()),
             "--body-memory", QString::number(kBodyMemoryMiB)});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return p.canReadLine(); })) << log();
    port = quint16(p.readLine().trimmed().toInt());
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    p.terminate();
    p.waitForFinished(10000);
  }
  std::string log() const {
    QFile f(dir.filePath("stderr.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  /// A connection from `from` (any loopback address reaches the server), connected.
  std::unique_ptr<QTcpSocket> connection(const QHostAddress &from = QHostAddress::LocalHost) {
    auto s = std::make_unique<QTcpSocket>();
    EXPECT_TRUE(s->bind(from, 0)) << from.toString().toStdString();
    s->connectToHost(QHostAddress::LocalHost, port);
    // Refused at once, a socket may be closed again before a look sees it connected.
    EXPECT_TRUE(waitFor([&] {
      return s->state() == QAbstractSocket::ConnectedState || s->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_TRUE(s->error() == QAbstractSocket::UnknownSocketError ||
                s->error() == QAbstractSocket::RemoteHostClosedError)
        << s->errorString().toStdString();
    return s;
  }
  /// What came back on `s` until it closed or `ms` passed.
  static QByteArray readUntilClosed(QTcpSocket &s, int ms = 60000) {
    QByteArray got;
    waitFor(
        [&] {
          got += s.readAll();
          return s.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
    return got + s.readAll();
  }
  /// The first answer on `s` once its head and body are in, or what came before `ms` passed.
  static QByteArray answerOn(QTcpSocket &s, int ms = 60000) {
    QByteArray got;
    waitFor(
        [&] {
          got += s.readAll();
          const qsizetype end = got.indexOf("\r\n\r\n");
          if (end < 0) return false;
          const qsizetype at = got.toLower().indexOf("content-length: ");
          const qsizetype length =
              at < 0 ? 0 : got.mid(at + 16, got.indexOf("\r\n", at) - at - 16).toLongLong();
          return got.size() >= end + 4 + length;
        },
        ms);
    return got;
  }
  /// Another client's probe on a fresh connection: answered 200 within a generous deadline.
  bool probeAnswered() {
    std::unique_ptr<QTcpSocket> s = connection();
    s->write("GET /cmd HTTP/1.1\r\nConnection: close\r\n\r\n");
    return readUntilClosed(*s).startsWith("HTTP/1.1 200");
  }
  /// Opens a notice socket on `s` with `session` and returns the answer's head.
  static QByteArray wsHandshake(QTcpSocket &s, const QString &session) {
    s.write(
        "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nauth: " +
        session.toUtf8() + "\r\n\r\n");
    QByteArray got;
    waitFor([&] {
      got += s.read(1);
      return got.endsWith("\r\n\r\n");
    });
    return got;
  }
  static QByteArray postHead(qint64 length) {
    return "POST /cmd HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(length) + "\r\n\r\n";
  }

  QTemporaryDir dir;
  QProcess p;
  quint16 port = 0;
};

TEST_F(HostileDaemon, HeadsWithControlBytesOrBrokenFramingAreRefused) {
  struct Case {
    const char *what;
    QByteArray bytes;
    const char *status;
  } cases[] = {
      {"a NUL in a value", QByteArray("GET /cmd HTTP/1.1\r\nX-A: a") + '\0' + "b\r\n\r\n", "HTTP/1.1 400"},
      {"a bare CR in a value", "GET /cmd HTTP/1.1\r\nX-A: a\rb\r\n\r\n", "HTTP/1.1 400"},
      {"an escape in a value", "GET /cmd HTTP/1.1\r\nX-A: \x1b[31mred\r\n\r\n", "HTTP/1.1 400"},
      {"a NUL in the session header of a notice socket",
       QByteArray("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nauth: a") +
           '\0' + "b\r\n\r\n",
       "HTTP/1.1 400"},
      {"a chunked body", "POST /cmd HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
      {"a body over the cap", postHead(32LL * 1024 * 1024 + 1), "HTTP/1.1 413"},
      {"garbage", QByteArray(64, '\x01') + "\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QTcpSocket> s = connection();
    s->write(c.bytes);
    const QByteArray got = readUntilClosed(*s);
    EXPECT_TRUE(got.startsWith(c.status)) << c.what << ": " << got.left(80).toStdString();
  }
  EXPECT_TRUE(probeAnswered());
}

// 100,000 keys in one command: read in time linear in its keys, and without a session not
// built at all. Another client's request is answered while the hostile connection stays open.
TEST_F(HostileDaemon, ACommandWithManyKeysHoldsUpNoOtherClient) {
  QByteArray body = R"({"type":"dataSync","groupUid":0,"syncId":0,"firstSyncId":0,"session":null)";
  for (int i = 0; i < 100'000; ++i) body += ",\"k" + QByteArray::number(i) + "\":0";
  body += "}";
  ASSERT_GT(body.size(), 1'000'000);
  std::unique_ptr<QTcpSocket> hostile = connection();
  // Three in a row, and the start of a fourth that never ends.
  for (int i = 0; i < 3; ++i) hostile->write(postHead(body.size()) + body);
  hostile->write(postHead(body.size()) + body.left(100));
  EXPECT_TRUE(probeAnswered());
  EXPECT_EQ(hostile->state(), QAbstractSocket::ConnectedState);
  QByteArray answers;
  EXPECT_TRUE(waitFor([&] {
    answers += hostile->readAll();
    return answers.count("invalidSession") == 3;
  })) << answers.left(300).toStdString();
}

// Signed in, a command of a million keys (12 MB) is read and built on a worker thread, a few
// seconds of work: another client's request is answered before it.
TEST_F(HostileDaemon, ALargeSignedInCommandIsReadOffTheEventLoop) {
  ProtoClient c(QStringLiteral("http://127.0.0.1:%1").arg(port));
  c.signIn("user@example.org");
  QByteArray body = R"({"type":"dataSync","groupUid":0,"syncId":0,"firstSyncId":0,"session":")" +
                    c.session->toUtf8() + "\"";
  for (int i = 0; i < 1'000'000; ++i) body += ",\"k" + QByteArray::number(i) + "\":0";
  body += "}";
  std::unique_ptr<QTcpSocket> hostile = connection();
  hostile->write(postHead(body.size()) + body);
  ASSERT_TRUE(waitFor([&] { return hostile->bytesToWrite() == 0; }));
  EXPECT_TRUE(probeAnswered());
  // The probe's answer came while the large command was still being read.
  EXPECT_EQ(hostile->bytesAvailable(), 0);
  const QByteArray answer = answerOn(*hostile, 240000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
  EXPECT_TRUE(answer.contains("lstData")) << answer.left(300).toStdString();
}

TEST_F(HostileDaemon, ADrippedBodyIsCutAtItsDeadlineWhileOthersAreAnswered) {
  std::unique_ptr<QTcpSocket> drip = connection();
  drip->write(postHead(1000));
  // A byte every 100 ms would take 100 s; the body's deadline is 10 s, its pause limit 30 s.
  bool cut = false, othersAnswered = false;
  for (int i = 0; i < 300 && !cut; ++i) {
    drip->write("x");
    if (i == 3) othersAnswered = probeAnswered() && drip->state() == QAbstractSocket::ConnectedState;
    cut = waitFor([&] { return drip->state() == QAbstractSocket::UnconnectedState; }, 100);
  }
  EXPECT_TRUE(othersAnswered);
  EXPECT_TRUE(cut);
  EXPECT_TRUE(probeAnswered());
}

// A client's frames are masked, and a server must close on one that is not.
TEST_F(HostileDaemon, AnUnmaskedFrameFromAClientClosesItsNoticeSocket) {
  ProtoClient c(QStringLiteral("http://127.0.0.1:%1").arg(port));
  c.signIn("user@example.org");
  std::unique_ptr<QTcpSocket> ws = connection();
  QByteArray got = wsHandshake(*ws, *c.session);
  ASSERT_TRUE(got.startsWith("HTTP/1.1 101")) << got.toStdString();
  EXPECT_TRUE(got.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
  // Masked, "alive" is taken without an answer; the socket stays open while others are served.
  ws->write(wsClientFrame(WsOpcode::text, "alive", 0x12345678));
  EXPECT_TRUE(probeAnswered());
  EXPECT_EQ(ws->state(), QAbstractSocket::ConnectedState);
  // Unmasked: closed with "protocol error".
  ws->write(
      QByteArray("\x81\x05"
                 "alive",
                 7));
  got = readUntilClosed(*ws);
  EXPECT_TRUE(got.endsWith(QByteArray("\x88\x02\x03\xea", 4))) << got.toHex().toStdString();
  EXPECT_EQ(ws->state(), QAbstractSocket::UnconnectedState);
}

// Pings without reading: the server's queue of pongs has the cap of its notices, and the
// client is cut off once it is full rather than queued for without end.
TEST_F(HostileDaemon, ANoticeSocketThatPingsAndNeverReadsIsCutOff) {
  ProtoClient c(QStringLiteral("http://127.0.0.1:%1").arg(port));
  c.signIn("user@example.org");
  std::unique_ptr<QTcpSocket> ws = connection();
  ASSERT_TRUE(wsHandshake(*ws, *c.session).startsWith("HTTP/1.1 101"));
  // Qt stops reading from the kernel once this much waits unread.
  ws->setReadBufferSize(4096);
  QByteArray burst;
  for (int i = 0; i < 1000; ++i) burst += wsClientFrame(WsOpcode::ping, QByteArray(125, 'p'), 0x01020304);
  // 1,000 bursts are 130 MB of pings, 126 MB of pongs: far over the 8 MiB queue and the
  // kernel's buffers of both sides.
  bool cut = false;
  for (int i = 0; i < 1000 && !cut; ++i) {
    ws->write(burst);
    ASSERT_TRUE(
        waitFor([&] { return ws->state() != QAbstractSocket::ConnectedState || ws->bytesToWrite() == 0; }));
    cut = ws->state() != QAbstractSocket::ConnectedState;
  }
  EXPECT_TRUE(cut);
  EXPECT_TRUE(waitFor([&] { return log().find("ws send queue full") != std::string::npos; })) << log();
  EXPECT_TRUE(probeAnswered());
}

// A hundred pulls sent at once, each answered with a megabyte, by a client that reads none of
// the answers: the server answers a few, then leaves the rest unread until the client reads,
// rather than hold a hundred megabytes of answers for it. Read, every answer comes.
TEST_F(HostileDaemon, PipelinedRequestsWhoseAnswersAreNotReadWaitForTheClient) {
  ProtoClient c(QStringLiteral("http://127.0.0.1:%1").arg(port));
  c.signIn("user@example.org");
  CmdAdd add;
  add.d_uid = "large";
  add.d_type = DataType::ki;
  add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  add.d_attr = Json{{"type", "kn"}, {"name", "large"}};
  add.d_data = Json{{"text", std::string(1 << 20, 'x')}};
  c.send(add);
  const QByteArray pull = QByteArray::fromStdString(Json{
      {"type", "dataSync"},
      {"groupUid", 0},
      {"syncId", 0},
      {"firstSyncId", 0},
      {"session", c.session->toStdString()}}.dump());
  constexpr int kPulls = 100;
  QByteArray requests;
  for (int i = 0; i < kPulls; ++i) requests += postHead(pull.size()) + pull;
  std::unique_ptr<QTcpSocket> s = connection();
  s->setReadBufferSize(4096);
  s->write(requests);
  const auto answered = [&] {
    const std::string l = log();
    int n = 0;
    for (size_t at = l.find("type=dataSync"); at != std::string::npos; at = l.find("type=dataSync", at + 1))
      ++n;
    return n;
  };
  EXPECT_FALSE(waitFor([&] { return answered() == kPulls; }, 5000)) << "all answered unread";
  EXPECT_TRUE(probeAnswered());
  s->setReadBufferSize(0);
  int answers = 0;
  QByteArray tail;
  EXPECT_TRUE(waitFor(
      [&] {
        tail += s->readAll();
        for (qsizetype at = tail.indexOf("HTTP/1.1 200"); at >= 0; at = tail.indexOf("HTTP/1.1 200", at + 1))
          ++answers;
        tail = tail.right(11);  // a status line split between two reads is counted once it is whole
        return answers == kPulls;
      },
      120000))
      << answers;
  EXPECT_EQ(answered(), kPulls);
}

TEST_F(HostileDaemon, ConnectionsAreCappedPerAddressAndInAllWithAClearRefusal) {
  std::vector<std::unique_ptr<QTcpSocket>> held;
  for (int i = 0; i < kMaxPerAddress; ++i) held.push_back(connection());
  // One more from the same address: refused, said so, and closed.
  std::unique_ptr<QTcpSocket> over = connection();
  EXPECT_TRUE(readUntilClosed(*over).startsWith("HTTP/1.1 503")) << "over the per-address cap";
  // Another address may open the rest of the total.
  const QHostAddress other(QStringLiteral("127.0.0.2"));
  for (int i = kMaxPerAddress; i < kMaxConnections; ++i) held.push_back(connection(other));
  over = connection(other);
  EXPECT_TRUE(readUntilClosed(*over).startsWith("HTTP/1.1 503")) << "over the total cap";
  // A flood while full: every one refused, none held.
  std::vector<std::unique_ptr<QTcpSocket>> flood;
  for (int i = 0; i < 40; ++i) flood.push_back(connection(other));
  for (auto &s : flood) EXPECT_TRUE(readUntilClosed(*s).startsWith("HTTP/1.1 503"));
  // The held ones are served; closed, they make room again.
  held.front()->write("GET /cmd HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(answerOn(*held.front()).startsWith("HTTP/1.1 200"));
  for (auto &s : held) s->abort();
  held.clear();
  EXPECT_TRUE(waitFor([&] { return probeAnswered(); }));
}

// Six uploads of 9 MiB at once, each held one byte short of its end, against 32 MiB for all
// bodies: three are kept, the others read past and answered 503 once their bytes are in, and
// their addresses still take the file afterwards. Held whole, the six took 54 MiB and more.
// Six 9 MiB bodies held open at once, on a loaded machine, arrive within a minute; at a deadline
// of 2 s one was cut under the stress run.
class HostileDaemonLargeBodies : public HostileDaemon {
 protected:
  int bodyDeadlineSec() const override { return 60; }
};

TEST_F(HostileDaemonLargeBodies, ManyLargeUploadsAtOnceHoldNoMoreThanTheBodyBudget) {
  ProtoClient c(QStringLiteral("http://127.0.0.1:%1").arg(port));
  c.signIn("user@example.org");
  constexpr int kUploads = 6;
  constexpr int kKept = 3;
  const QByteArray file(9 << 20, 'f');
  const QByteArray body =
      "--b\r\nContent-Disposition: form-data; name=\"binaryFile\"; filename=\"f.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      file + "\r\n--b--\r\n";
  static_assert(kKept * 9 < kBodyMemoryMiB && (kKept + 1) * 9 > kBodyMemoryMiB);
  std::vector<QUrl> urls;
  std::vector<std::unique_ptr<QTcpSocket>> uploads;
  for (int i = 0; i < kUploads; ++i) {
    CmdFileUpload up;
    up.name = "f.bin";
    up.size = file.size();
    up.attr = "";
    urls.emplace_back(c.send(up).url);
    // Spread over two addresses: the per-address cap is not what this is about.
    uploads.push_back(
        connection(QHostAddress(i % 2 ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3"))));
    uploads.back()->write("POST " + urls.back().path().toUtf8() +
                          " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body.chopped(1));
  }
  const auto refusals = [&] {
    const std::string l = log();
    int n = 0;
    for (size_t at = l.find("http body over the memory budget"); at != std::string::npos;
         at = l.find("http body over the memory budget", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return refusals() == kUploads - kKept; })) << log();
  for (auto &s : uploads) ASSERT_TRUE(waitFor([&] { return s->bytesToWrite() == 0; }));
  EXPECT_TRUE(probeAnswered());
  for (auto &s : uploads) s->write(body.right(1));
  int stored = 0, busy = 0;
  std::vector<int> refused;
  for (int i = 0; i < kUploads; ++i) {
    const QByteArray answer = answerOn(*uploads[i]);
    if (answer.startsWith("HTTP/1.1 200")) {
      ++stored;
    } else {
      EXPECT_TRUE(answer.startsWith("HTTP/1.1 503")) << answer.left(100).toStdString();
      EXPECT_TRUE(answer.contains("Retry-After") && answer.contains("busy")) << answer.toStdString();
      ++busy;
      refused.push_back(i);
    }
  }
  EXPECT_EQ(stored, kKept);
  EXPECT_EQ(busy, kUploads - kKept);
  // The budget is free again: the refused addresses take their files now, one after the other.
  for (int i : refused) EXPECT_EQ(c.upload(urls[size_t(i)].toString(), "f.bin", file).status, 200) << i;
  EXPECT_EQ(refusals(), kUploads - kKept);
}

}  // namespace
}  // namespace vxserver
