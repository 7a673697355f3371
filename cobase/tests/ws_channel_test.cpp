// The client WebSocket against a server written by hand: the opening handshake is checked, sound
// frames arrive as messages, pings are answered, a close is echoed, and a fault gets the close
// code that names it before the connection ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSslConfiguration>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "cobase/clock.h"
#include "cobase/coHttp.h"
#include "cobase/tests/tls_fixture.h"
#include "cobase/tests/ws_test_peer.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"

namespace {

struct Opened {
  RawWsPeer peer;
  std::unique_ptr<WsChannel> ws;
  QStringList messages;
  int ends = 0;

  explicit Opened(RawWsPeer::Answer answer = RawWsPeer::goodAnswer) : peer(std::move(answer)) {
    QNetworkRequest request(peer.url());
    request.setRawHeader("auth", "s1");
    ws = runTask(wsOpen(request));
    QObject::connect(ws.get(), &WsChannel::textMessageReceived, [this](const QString &m) { messages << m; });
    QObject::connect(ws.get(), &WsChannel::disconnected, [this] { ++ends; });
    ws->startReading();
    EXPECT_TRUE(waitFor([&] { return peer.open.size() == 1; }));
  }
  QTcpSocket *server() { return peer.open[0]; }
  std::vector<std::pair<quint8, QByteArray>> heard() { return clientFrames(peer.heard[server()]); }
};

TEST(WsChannel, TheHandshakeCarriesTheRequestAndAWebSocketKey) {
  Opened o;
  const QByteArray request = o.peer.requests.value(0);
  EXPECT_TRUE(request.startsWith("GET /ws HTTP/1.1\r\n"));
  for (const char *field : {"Upgrade: websocket\r\n", "Connection: Upgrade\r\n",
                            "Sec-WebSocket-Version: 13\r\n", "auth: s1\r\n", "Host: 127.0.0.1:"})
    EXPECT_TRUE(request.contains(field)) << field;
  EXPECT_EQ(o.ws->state(), QAbstractSocket::ConnectedState);
}

TEST(WsChannel, SoundFramesArriveAndPingsAreAnswered) {
  Opened o;
  o.server()->write(serverFrame(0x01, "frag") + serverFrame(0x89, "are you there") +
                    serverFrame(0x80, "ment") + serverFrame(0x81, QByteArray(70'000, 'w')));
  ASSERT_TRUE(waitFor([&] { return o.messages.size() == 2; }));
  EXPECT_EQ(o.messages[0], "fragment");
  EXPECT_EQ(o.messages[1], QString(70'000, 'w'));
  o.ws->sendTextMessage(QStringLiteral("h\u00e9"));
  ASSERT_TRUE(waitFor([&] { return o.heard().size() == 2; }));
  EXPECT_EQ(o.heard()[0], std::pair(quint8(0x8A), QByteArray("are you there")));
  EXPECT_EQ(o.heard()[1], std::pair(quint8(0x81), QByteArray("h\xC3\xA9")));
}

TEST(WsChannel, TheServersCloseIsEchoedAndEndsTheChannelCleanly) {
  Opened o;
  o.server()->write(serverFrame(0x88, "\x0f\xa1going"));
  ASSERT_TRUE(waitFor([&] { return o.ends == 1; }));
  EXPECT_EQ(o.ws->state(), QAbstractSocket::UnconnectedState);
  EXPECT_EQ(o.ws->errorString(), "");
  ASSERT_TRUE(waitFor([&] { return !o.heard().empty(); }));
  EXPECT_EQ(o.heard()[0], std::pair(quint8(0x88), QByteArray("\x0f\xa1")));
}

TEST(WsChannel, AFaultClosesWithItsCodeAndNothingMoreArrives) {
  const struct {
    const char *what;
    QByteArray wire;
    QByteArray closePayload;
  } cases[] = {
      {"masked frame", serverFrame(0x81, "hidden", 0x01020304), "\x03\xea"},
      {"masked ping", serverFrame(0x89, "", 0xFFFFFFFF), "\x03\xea"},
      {"text that is not UTF-8", serverFrame(0x81, "\xff"), "\x03\xef"},
      {"over the cap", serverFrame(0x82, QByteArray(2000, 'x')), "\x03\xf1"},
  };
  for (const auto &c : cases) {
    Opened o;
    o.ws->setMaxAllowedIncomingMessageSize(1000);
    o.server()->write(c.wire + serverFrame(0x81, "after"));
    ASSERT_TRUE(waitFor([&] { return !o.heard().empty(); })) << c.what;
    EXPECT_EQ(o.heard()[0], std::pair(quint8(0x88), c.closePayload)) << c.what;
    // The client ends the connection itself after a fault.
    ASSERT_TRUE(waitFor([&] { return o.ends == 1; })) << c.what;
    EXPECT_TRUE(o.messages.isEmpty()) << c.what;
    EXPECT_NE(o.ws->errorString(), "") << c.what;
  }
}

TEST(WsChannel, AnAnswerThatIsNotAWebSocketsFailsTheOpen) {
  const auto fields = [](const QByteArray &status, const QByteArray &rest) {
    return [status, rest](const QByteArray &) { return "HTTP/1.1 " + status + "\r\n" + rest + "\r\n"; };
  };
  const auto withAccept = [](const QByteArray &rest) {
    return [rest](const QByteArray &accept) {
      return "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " + accept + "\r\n" + rest + "\r\n";
    };
  };
  const struct {
    const char *what;
    RawWsPeer::Answer answer;
    const char *error;
  } cases[] = {
      {"status 200", fields("200 OK", "Content-Length: 0\r\n"), "status 200"},
      {"status 401", fields("401 No", "Content-Length: 2\r\n\r\nno"), "status 401"},
      {"a wrong accept",
       fields("101 Switching",
              "Upgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n"),
       "does not match"},
      {"no upgrade", withAccept("Connection: Upgrade\r\n"), "does not upgrade"},
      {"no Connection", withAccept("Upgrade: websocket\r\n"), "Connection"},
      {"an extension",
       withAccept("Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Extensions: x\r\n"),
       "not offered"},
      {"a subprotocol",
       withAccept("Upgrade: websocket\r\nConnection: upgrade\r\nSec-WebSocket-Protocol: chat\r\n"),
       "not offered"},
      {"not HTTP", [](const QByteArray &) { return QByteArray("SSH-2.0-x\r\n\r\n"); }, "not valid HTTP"},
  };
  for (const auto &c : cases) {
    RawWsPeer peer(c.answer);
    const std::string error = errorOf(wsOpen(QNetworkRequest(peer.url())));
    EXPECT_THAT(error, testing::StartsWith("cannot open ws://127.0.0.1:")) << c.what;
    EXPECT_THAT(error, testing::HasSubstr(c.error)) << c.what;
  }
}

TEST(WsChannel, OpensThatCannotBeSentOrGetNoAnswerFail) {
  QNetworkRequest injected(QUrl("ws://127.0.0.1:1/ws"));
  injected.setRawHeader("auth", "s1\r\nX-Evil: 1");
  EXPECT_THAT(errorOf(wsOpen(injected)), testing::HasSubstr("header field"));
  EXPECT_THAT(errorOf(wsOpen(QNetworkRequest(QUrl("http://127.0.0.1:1/ws")))),
              testing::HasSubstr("only ws and wss"));

  CoClock::setManual(1'000'000);
  QTcpServer silent;
  silent.listen(QHostAddress::LocalHost, 0);
  auto open = wsOpen(QNetworkRequest(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(silent.serverPort()))));
  ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
  CoClock::advance(WsChannel::kOpenTimeoutMs);
  EXPECT_THAT(errorOf(std::move(open)), testing::HasSubstr("no answer within 10 seconds"));
  CoClock::setReal();
}

TEST(WsChannel, WssChecksTheServersCertificate) {
  QWebSocketServer server("test", QWebSocketServer::SecureMode);
  server.setSslConfiguration(serverTls());
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QList<QWebSocket *> accepted;
  QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
    while (QWebSocket *s = server.nextPendingConnection()) {
      accepted.append(s);
      s->sendTextMessage(QStringLiteral("over tls"));
    }
  });
  const QUrl url(QStringLiteral("wss://127.0.0.1:%1/ws").arg(server.serverPort()));
  EXPECT_THAT(errorOf(wsOpen(QNetworkRequest(url))), testing::StartsWith("cannot open wss://127.0.0.1:"));

  // Trusted as a system's own authority would be, until the test ends.
  struct Trust {
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    Trust() {
      QSslConfiguration trusting = saved;
      trusting.addCaCertificate(QSslCertificate(kTestCertPem));
      QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~Trust() { QSslConfiguration::setDefaultConfiguration(saved); }
  } trust;
  std::unique_ptr<WsChannel> ws = runTask(wsOpen(QNetworkRequest(url)));
  QStringList messages;
  QObject::connect(ws.get(), &WsChannel::textMessageReceived, [&](const QString &m) { messages << m; });
  ws->startReading();
  EXPECT_TRUE(waitFor([&] { return messages.size() == 1; }));
  EXPECT_EQ(messages, QStringList{"over tls"});
  qDeleteAll(accepted);
}

}  // namespace
