#include "cobase/coHttp.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "cobase/tests/http_test_server.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"

namespace {

struct PostCase {
  int status;
  QByteArray type;
  QByteArray body;
  std::string expected;  // the answer's text, or the error's text
};

TEST(HttpPost, AnswersTheBodyOf2xxAndRaisesHttpErrorOtherwise) {
  const std::vector<PostCase> cases = {
      {200, "application/json", R"({"ok":1})", R"({"ok":1})"},
      {201, "text/plain", "made", "made"},
      {204, "text/plain", "", ""},
      {200, "text/plain; charset=iso-8859-1", "caf\xe9", "caf\xc3\xa9"},
      {200, "text/plain", "caf\xc3\xa9", "caf\xc3\xa9"},
      {300, "text/plain", "choose", "HttpError[code:300] - choose"},
      {302, "text/plain", "moved", "HttpError[code:302] - moved"},
      {400, "application/json", R"({"err":"bad"})", R"(HttpError[code:400] - {"err":"bad"})"},
      {404, "text/plain", "not found", "HttpError[code:404] - not found"},
      {407, "text/plain", "proxy", "HttpError[code:407] - proxy"},
      {418, "text/plain", "teapot", "HttpError[code:418] - teapot"},
      {500, "text/plain", "%1 broke", "HttpError[code:500] - %1 broke"},
  };
  for (const PostCase &c : cases) {
    TestHttpServer server(
        [&](const TestHttpRequest &) { return TestHttpServer::answer(c.status, c.body, c.type); });
    HttpConn conn;
    std::string got;
    try {
      got = runTask(conn.httpPost(QUrl(server.url("/cmd")), R"({"type":"alive"})")).toStdString();
    } catch (const HttpError &e) {
      got = e.what();
      EXPECT_EQ(e.code, c.status);
      EXPECT_EQ(e.body.toStdString(), c.body.toStdString());
    }
    EXPECT_EQ(got, c.expected) << "status " << c.status;
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, "POST");
    EXPECT_EQ(server.requests[0].path, "/cmd");
    EXPECT_EQ(server.requests[0].body, R"({"type":"alive"})");
  }
}

TEST(HttpPost, TransportFailureIsNotAnHttpError) {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/cmd").arg(closed.serverPort()));
  closed.close();
  HttpConn conn;
  try {
    runTask(conn.httpPost(url, "{}"));
    ADD_FAILURE() << "no error";
  } catch (const HttpError &e) {
    ADD_FAILURE() << e.what();
  } catch (const std::exception &) {
  }
}

TEST(HttpPost, NoAnswerWithin300SecondsFails) {
  CoClock::setManual(1'000'000);
  TestHttpServer server([](const TestHttpRequest &) { return QByteArray(); });
  HttpConn conn;
  auto post = conn.httpPost(QUrl(server.url("/cmd")), "{}");
  ASSERT_TRUE(::waitFor([&] { return server.requests.size() == 1; }));
  CoClock::advance(HttpConn::kPostTimeoutMs - 1);
  EXPECT_FALSE(post.isReady());
  CoClock::advance(1);
  EXPECT_EQ(errorOf(std::move(post)), "no answer within 300 seconds");
  CoClock::setReal();
}

// A connection that is disposed ends its POSTs at once, inside the call, with DisposedError: their
// awaiters unwind while the owner still exists, not later into a destroyed one.
TEST(HttpPost, AbortRequestsEndsEveryPostInFlightAtOnceWithDisposedError) {
  TestHttpServer server([](const TestHttpRequest &) { return QByteArray(); });
  HttpConn conn;
  std::vector<std::string> ends;
  const auto post = [&]() -> QCoro::Task<> {
    try {
      QUrl url(server.url("/cmd"));
      const QString answer = co_await conn.httpPost(std::move(url), "{}");
      ends.push_back("answer " + answer.toStdString());
    } catch (const DisposedError &) {
      ends.push_back("disposed");
    } catch (const std::exception &e) {
      ends.push_back(e.what());
    }
  };
  auto first = post();
  auto second = post();
  ASSERT_TRUE(::waitFor([&] { return server.requests.size() == 2; }));
  EXPECT_TRUE(ends.empty());
  conn.abortRequests();
  EXPECT_EQ(ends, (std::vector<std::string>{"disposed", "disposed"}));
  // A later POST of the same connection is not aborted by the earlier call.
  TestHttpServer answering([](const TestHttpRequest &) { return TestHttpServer::answer(200, "ok"); });
  EXPECT_EQ(runTask(conn.httpPost(QUrl(answering.url("/cmd")), "{}")), "ok");
}

struct TempFolder : ::testing::Test {
  QTemporaryDir dir;
  QString path(const QString &name) const { return dir.filePath(name); }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  void write(const QString &name, const QByteArray &bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

using Upload = TempFolder;

TEST_F(Upload, SendsTheFileUnderItsFieldAndAcceptsOnly200) {
  write("note \"1\".txt", "file body");
  for (int status : {200, 201, 204, 400, 500}) {
    TestHttpServer server([&](const TestHttpRequest &) { return TestHttpServer::answer(status, "ok"); });
    const std::string expected =
        status == 200 ? "no error" : "failed to upload file[status:" + std::to_string(status) + "]";
    EXPECT_EQ(errorOf(uploadFile(server.url("/up"), "file", path("note \"1\".txt"))), expected);
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray body = server.requests[0].body;
    EXPECT_TRUE(server.requests[0].headers.value("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(body.contains(R"(name="file"; filename="note %221%22.txt")")) << body.toStdString();
    EXPECT_TRUE(body.contains("\r\n\r\nfile body\r\n"));
  }
}

TEST_F(Upload, MissingFileFailsBeforeSending) {
  TestHttpServer server([](const TestHttpRequest &) { return TestHttpServer::answer(200, "ok"); });
  EXPECT_NE(errorOf(uploadFile(server.url("/up"), "file", path("absent.txt"))), "no error");
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.requests.isEmpty());
}

using Download = TempFolder;

TEST_F(Download, WritesTheBodyAndReturnsItsLength) {
  const QByteArray body(100'000, 'x');
  TestHttpServer server([&](const TestHttpRequest &) { return TestHttpServer::answer(200, body); });
  EXPECT_EQ(runTask(httpDownload(server.url("/f"), path("f.bin"))), body.size());
  QFile f(path("f.bin"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), body);
  EXPECT_EQ(runTask(httpDownloadBuf(server.url("/f"))), body);
}

TEST_F(Download, EmptyBodyWritesAnEmptyFile) {
  TestHttpServer server([](const TestHttpRequest &) { return TestHttpServer::answer(200, ""); });
  EXPECT_EQ(runTask(httpDownload(server.url("/f"), path("empty"))), 0);
  EXPECT_EQ(entries(), QStringList{"empty"});
  EXPECT_EQ(QFileInfo(path("empty")).size(), 0);
}

TEST_F(Download, BodyWithoutAnnouncedLengthIsTakenWhole) {
  TestHttpServer server([](const TestHttpRequest &) {
    return QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
        "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  });
  EXPECT_EQ(runTask(httpDownloadBuf(server.url("/f"))), "abcde");
}

struct FailedDownload {
  const char *what;
  QByteArray answer;
  std::string error;  // empty: any error text
};

TEST_F(Download, FailureLeavesNoFileAndKeepsAnOlderOne) {
  const std::vector<FailedDownload> cases = {
      {"not found", TestHttpServer::answer(404, "gone"), "HttpError[code:404] - gone"},
      {"bad request", TestHttpServer::answer(400, "bad"), "HttpError[code:400] - bad"},
      {"redirect without target", TestHttpServer::answer(300, "choose"), "HttpError[code:300] - choose"},
      {"short body", TestHttpServer::head(200, "application/octet-stream", 1000) + QByteArray(10, 'x'), ""},
  };
  write("old", "kept");
  for (const FailedDownload &c : cases) {
    TestHttpServer server([&](const TestHttpRequest &) { return c.answer; });
    const std::string error = errorOf(httpDownload(server.url("/f"), path("new")));
    if (c.error.empty())
      EXPECT_NE(error, "no error") << c.what;
    else
      EXPECT_EQ(error, c.error) << c.what;
    EXPECT_NE(errorOf(httpDownload(server.url("/f"), path("old"))), "no error") << c.what;
    EXPECT_NE(errorOf(httpDownloadBuf(server.url("/f"))), "no error") << c.what;
    EXPECT_EQ(entries(), QStringList{"old"}) << c.what;
    QFile old(path("old"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "kept") << c.what;
  }
}

TEST_F(Download, HugeAnnouncedLengthAllocatesNothingUpFront) {
  TestHttpServer server([](const TestHttpRequest &) {
    return TestHttpServer::head(200, "application/octet-stream", qint64(1) << 50) + "abc";
  });
  EXPECT_NE(errorOf(httpDownload(server.url("/f"), path("big"))), "no error");
  EXPECT_TRUE(entries().isEmpty());
}

// A connection whose subclass hooks count notices and reopen when the stream ends.
class CountingConn : public HttpConn {
 public:
  explicit CountingConn(bool reconnectOnEnd) : reconnectOnEnd_(reconnectOnEnd) {}
  std::vector<qint64> notices;  // CoClock time of each wsNoti

 protected:
  void wsProc(WsChannel *ch) override {
    if (reconnectOnEnd_) connect(ch, &WsChannel::disconnected, ch, [this] { wsReconnect(); });
  }
  void wsNoti() override { notices.push_back(CoClock::nowMs()); }

 private:
  bool reconnectOnEnd_;
};

struct WebSocket : ::testing::Test {
  static constexpr qint64 kStart = 5'000'000;
  QWebSocketServer server{"test", QWebSocketServer::NonSecureMode};
  QList<QWebSocket *> accepted;
  QList<QByteArray> cookies;  // the Cookie header of each accepted handshake
  QUrl deadUrl;
  int opens = 0;
  int failures = 0;
  int failFirst = 0;  // this many opens go to a port where nothing listens

  void SetUp() override {
    CoClock::setManual(kStart);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
      while (QWebSocket *s = server.nextPendingConnection()) {
        accepted.append(s);
        cookies.append(s->request().rawHeader("Cookie"));
      }
    });
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    deadUrl = QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(closed.serverPort()));
  }
  void TearDown() override {
    qDeleteAll(accepted);  // the server hands its channels to us
    CoClock::setReal();
  }

  HttpConn::WsOpener opener() {
    return [this]() -> QCoro::Task<std::unique_ptr<WsChannel>> {
      ++opens;
      QNetworkRequest request(opens <= failFirst ? deadUrl : server.serverUrl());
      request.setRawHeader("Cookie", "session=s1");
      try {
        auto result = co_await wsOpen(request);
        co_return result;
      } catch (...) {
        ++failures;
        throw;
      }
    };
  }
  void waitFor(const std::function<bool()> &done) { ASSERT_TRUE(::waitFor(done)); }
};

TEST_F(WebSocket, FailedOpensRetryEvery5SecondsUntilOneConnects) {
  failFirst = 3;
  CountingConn conn(true);
  auto init = conn.wsInit(opener());
  for (int failed = 1; failed <= 3; ++failed) {
    waitFor([&] { return failures == failed; });
    CoClock::advance(HttpConn::kReconnectDelayMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(opens, failed);
    CoClock::advance(1);
    waitFor([&] { return opens == failed + 1; });
  }
  waitFor([&] { return conn.connected(); });
  EXPECT_TRUE(init.isReady());
  EXPECT_EQ(conn.notices, std::vector<qint64>{kStart + 15'000});
  ASSERT_EQ(cookies, QList<QByteArray>{"session=s1"});
  EXPECT_NE(conn.channel(), nullptr);
}

TEST_F(WebSocket, PendingReconnectAbsorbsFurtherCloseEvents) {
  CountingConn conn(true);
  runTask(conn.wsInit(opener()));
  ASSERT_TRUE(conn.connected());
  waitFor([&] { return accepted.size() == 1; });
  // Our own request closes the channel, whose end of stream asks for a reconnect again; the peer
  // closing as well makes a third request.
  auto first = conn.wsReconnect();
  accepted[0]->close();
  auto again = conn.wsReconnect();
  EXPECT_TRUE(again.isReady());
  waitFor([&] { return !conn.connected() && conn.notices.size() == 2; });
  CoClock::advance(HttpConn::kReconnectDelayMs);
  waitFor([&] { return conn.connected(); });
  CoClock::advance(3 * HttpConn::kReconnectDelayMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(conn.notices.size(), 3u);
  EXPECT_TRUE(conn.connected());
}

TEST_F(WebSocket, InitDuringAPendingReconnectLeavesOneChannel) {
  CountingConn conn(true);
  runTask(conn.wsInit(opener()));
  waitFor([&] { return accepted.size() == 1; });
  accepted[0]->close();
  waitFor([&] { return !conn.connected(); });
  runTask(conn.wsInit(opener()));
  ASSERT_TRUE(conn.connected());
  WsChannel *channel = conn.channel();
  CoClock::advance(HttpConn::kReconnectDelayMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(conn.channel(), channel);
}

TEST_F(WebSocket, AttemptsStillOpeningLeaveOneChannel) {
  failFirst = 1;
  CountingConn conn(false);
  runTask(conn.wsInit(opener()));  // fails: a reconnect is due in 5 seconds
  ASSERT_EQ(failures, 1);
  int slowOpens = 0;
  auto slow = [&]() -> QCoro::Task<std::unique_ptr<WsChannel>> {
    ++slowOpens;
    co_await CoTimer::delay(8'000);
    QNetworkRequest request(server.serverUrl());
    auto result = co_await wsOpen(std::move(request));
    co_return result;
  };
  auto first = conn.wsInit(slow);
  auto second = conn.wsInit(slow);
  // The reconnect comes due while both attempts are opening: it makes no third one.
  CoClock::advance(HttpConn::kReconnectDelayMs);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  CoClock::advance(3'000);
  waitFor([&] { return first.isReady() && second.isReady(); });
  waitFor([&] { return accepted.size() == 2; });
  ASSERT_TRUE(conn.connected());
  CoClock::advance(20'000);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(slowOpens, 2);
  EXPECT_EQ(conn.notices.size(), 1u);
  EXPECT_EQ(conn.findChildren<WsChannel *>().size(), 1);
  ASSERT_TRUE(conn.connected());
  EXPECT_EQ(conn.channel()->state(), QAbstractSocket::ConnectedState);
}

TEST_F(WebSocket, CloseNotifiesOnlyWhenAChannelWasOpen) {
  CountingConn conn(false);
  runTask(conn.wsClose());
  EXPECT_TRUE(conn.notices.empty());
  runTask(conn.wsInit(opener()));
  ASSERT_TRUE(conn.connected());
  runTask(conn.wsClose());
  EXPECT_FALSE(conn.connected());
  EXPECT_EQ(conn.channel(), nullptr);
  EXPECT_EQ(conn.notices.size(), 2u);
  runTask(conn.wsClose());
  EXPECT_EQ(conn.notices.size(), 2u);
}

}  // namespace
