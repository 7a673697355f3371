// Hostile WebSocket peers: whatever the peer sends or does, the channel ends up closed,
// connected() says so, and the reconnect rule opens a new channel 5 seconds later.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "cobase/clock.h"
#include "cobase/coHttp.h"
#include "testing/run_task.h"

namespace {

// A WebSocket peer written by hand, so that it can send frames no well-behaved peer sends. It
// completes every handshake and then writes only what the test tells it to.
class RawWsPeer : public QObject {
 public:
  RawWsPeer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server_.serverPort())); }

  QList<QTcpSocket *> open;  // connections past their handshake

 private:
  void onData(QTcpSocket *s) {
    if (open.contains(s)) {
      s->readAll();  // what the client says (its close frame) does not matter here
      return;
    }
    QByteArray &buf = pending_[s];
    buf += s->readAll();
    if (!buf.contains("\r\n\r\n")) return;
    QByteArray key;
    for (const QByteArray &line : buf.split('\n'))
      if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    pending_.remove(s);
    open.append(s);
  }

  QTcpServer server_;
  QMap<QTcpSocket *, QByteArray> pending_;
};

// A server frame (unmasked) with the first byte `head` and `payload`.
QByteArray frame(quint8 head, const QByteArray &payload) {
  QByteArray out(1, char(head));
  const qint64 n = payload.size();
  if (n < 126) {
    out += char(n);
  } else if (n < 65536) {
    out += char(126);
    out += char(n >> 8);
    out += char(n & 0xFF);
  } else {
    out += char(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += char((n >> shift) & 0xFF);
  }
  return out + payload;
}

class ReconnectingConn : public HttpConn {
 public:
  int notices = 0;
  QStringList messages;
  std::vector<bool> connectedAtEnd;  // connected() as the subclass hears of each end of stream

 protected:
  void wsProc(QWebSocket *ch) override {
    connect(ch, &QWebSocket::textMessageReceived, ch, [this](const QString &m) { messages << m; });
    connect(ch, &QWebSocket::disconnected, ch, [this] {
      connectedAtEnd.push_back(connected());
      wsReconnect();
    });
  }
  void wsNoti() override { ++notices; }
};

struct HostilePeer {
  const char *what;
  std::function<void(QTcpSocket *)> act;
};

TEST(HostileWebSocket, TheChannelClosesConnectedTurnsFalseAndItReopens) {
  constexpr qint64 kCap = 1024;
  const std::vector<HostilePeer> cases = {
      {"closes with a close frame", [](QTcpSocket *s) { s->write(frame(0x88, QByteArray("\x03\xe8", 2))); }},
      {"drops the connection", [](QTcpSocket *s) { s->abort(); }},
      {"reserved opcode", [](QTcpSocket *s) { s->write(frame(0x83, "x")); }},
      {"reserved bits set", [](QTcpSocket *s) { s->write(frame(0xC1, "hi")); }},
      {"continuation without a start", [](QTcpSocket *s) { s->write(frame(0x80, "x")); }},
      {"fragmented control frame", [](QTcpSocket *s) { s->write(frame(0x09, "")); }},
      {"text that is not UTF-8", [](QTcpSocket *s) { s->write(frame(0x81, "\xC3\x28")); }},
      {"message over the cap", [](QTcpSocket *s) { s->write(frame(0x81, QByteArray(kCap + 1, 'a'))); }},
      {"fragments over the cap",
       [](QTcpSocket *s) {
         s->write(frame(0x01, QByteArray(600, 'a')));
         s->write(frame(0x80, QByteArray(600, 'b')));
       }},
      {"frame announcing 2^62 bytes",
       [](QTcpSocket *s) { s->write(QByteArray("\x81\x7f\x40\x00\x00\x00\x00\x00\x00\x00", 10)); }},
  };
  for (const HostilePeer &c : cases) {
    CoClock::setManual(1'000'000);
    RawWsPeer peer;
    ReconnectingConn conn;
    conn.setWsMaxMessageBytes(kCap);
    int opens = 0;
    runTask(conn.wsInit([&]() -> QCoro::Task<std::unique_ptr<QWebSocket>> {
      ++opens;
      co_return co_await wsOpen(QNetworkRequest(peer.url()));
    }));
    ASSERT_TRUE(conn.connected()) << c.what;
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.open.size() == 1; })) << c.what;
    peer.open[0]->write(frame(0x81, "fine"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return conn.messages.size() == 1; })) << c.what;

    c.act(peer.open[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conn.connected(); }, 3000)) << c.what;
    EXPECT_EQ(conn.channel(), nullptr) << c.what;
    EXPECT_EQ(conn.notices, 2) << c.what;  // the connect and the loss
    EXPECT_EQ(conn.connectedAtEnd, std::vector<bool>{false}) << c.what;
    EXPECT_EQ(conn.messages, QStringList{"fine"}) << c.what;

    CoClock::advance(HttpConn::kReconnectDelayMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return conn.connected(); }, 3000)) << c.what;
    EXPECT_EQ(opens, 2) << c.what;
    EXPECT_EQ(conn.notices, 3) << c.what;
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.open.size() == 2; })) << c.what;
    peer.open[1]->write(frame(0x81, "again"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return conn.messages.size() == 2; })) << c.what;
    CoClock::setReal();
  }
}

}  // namespace
