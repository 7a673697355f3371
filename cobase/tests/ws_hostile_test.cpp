// Hostile WebSocket peers: whatever the peer sends or does, the channel ends up closed,
// connected() says so, and the reconnect rule opens a new channel 5 seconds later.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>

#include "cobase/clock.h"
#include "cobase/coHttp.h"
#include "cobase/tests/ws_test_peer.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"

namespace {

class ReconnectingConn : public HttpConn {
 public:
  int notices = 0;
  QStringList messages;
  std::vector<bool> connectedAtEnd;  // connected() as the subclass hears of each end of stream
  bool reconnects = true;            // off: no reconnect waits past the end of the test

 protected:
  void wsProc(WsChannel *ch) override {
    connect(ch, &WsChannel::textMessageReceived, ch, [this](const QString &m) { messages << m; });
    connect(ch, &WsChannel::disconnected, ch, [this] {
      connectedAtEnd.push_back(connected());
      if (reconnects) wsReconnect();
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
      {"closes with a close frame",
       [](QTcpSocket *s) { s->write(serverFrame(0x88, QByteArray("\x03\xe8", 2))); }},
      {"drops the connection", [](QTcpSocket *s) { s->abort(); }},
      {"masked frame", [](QTcpSocket *s) { s->write(serverFrame(0x81, "hidden", 0x5A5A5A5A)); }},
      {"reserved opcode", [](QTcpSocket *s) { s->write(serverFrame(0x83, "x")); }},
      {"reserved bits set", [](QTcpSocket *s) { s->write(serverFrame(0xC1, "hi")); }},
      {"continuation without a start", [](QTcpSocket *s) { s->write(serverFrame(0x80, "x")); }},
      {"fragmented control frame", [](QTcpSocket *s) { s->write(serverFrame(0x09, "")); }},
      {"text that is not UTF-8", [](QTcpSocket *s) { s->write(serverFrame(0x81, "\xC3\x28")); }},
      {"message over the cap", [](QTcpSocket *s) { s->write(serverFrame(0x81, QByteArray(kCap + 1, 'a'))); }},
      {"fragments over the cap",
       [](QTcpSocket *s) {
         s->write(serverFrame(0x01, QByteArray(600, 'a')));
         s->write(serverFrame(0x80, QByteArray(600, 'b')));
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
    runTask(conn.wsInit([&]() -> QCoro::Task<std::unique_ptr<WsChannel>> {
      ++opens;
      QNetworkRequest request(peer.url());
      auto result = co_await wsOpen(std::move(request));
      co_return result;
    }));
    ASSERT_TRUE(conn.connected()) << c.what;
    ASSERT_TRUE(waitFor([&] { return peer.open.size() == 1; })) << c.what;
    peer.open[0]->write(serverFrame(0x81, "fine"));
    ASSERT_TRUE(waitFor([&] { return conn.messages.size() == 1; })) << c.what;

    c.act(peer.open[0]);
    EXPECT_TRUE(waitFor([&] { return !conn.connected(); })) << c.what;
    EXPECT_EQ(conn.channel(), nullptr) << c.what;
    EXPECT_EQ(conn.notices, 2) << c.what;  // the connect and the loss
    EXPECT_EQ(conn.connectedAtEnd, std::vector<bool>{false}) << c.what;
    EXPECT_EQ(conn.messages, QStringList{"fine"}) << c.what;

    CoClock::advance(HttpConn::kReconnectDelayMs);
    EXPECT_TRUE(waitFor([&] { return conn.connected(); })) << c.what;
    EXPECT_EQ(opens, 2) << c.what;
    EXPECT_EQ(conn.notices, 3) << c.what;
    ASSERT_TRUE(waitFor([&] { return peer.open.size() == 2; })) << c.what;
    peer.open[1]->write(serverFrame(0x81, "again"));
    EXPECT_TRUE(waitFor([&] { return conn.messages.size() == 2; })) << c.what;
    CoClock::setReal();
  }
}

TEST(HostileWebSocket, WhatComesWithTheHandshakeAnswerReachesTheSubclass) {
  // The open completes a turn or more before the subclass connects to the channel.
  RawWsPeer peer([](const QByteArray &accept) {
    return RawWsPeer::goodAnswer(accept) + serverFrame(0x81, "early") + serverFrame(0x88, "\x03\xe8");
  });
  ReconnectingConn conn;
  conn.reconnects = false;
  runTask(conn.wsInit([&]() -> QCoro::Task<std::unique_ptr<WsChannel>> {
    QNetworkRequest request(peer.url());
    auto result = co_await wsOpen(std::move(request));
    co_return result;
  }));
  EXPECT_TRUE(waitFor([&] { return !conn.connected(); }));
  EXPECT_EQ(conn.messages, QStringList{"early"});
  EXPECT_EQ(conn.connectedAtEnd, std::vector<bool>{false});
  EXPECT_EQ(conn.notices, 2);
}

}  // namespace
