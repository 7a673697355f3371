#include <gtest/gtest.h>

#include <QLocalServer>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include "engine/standard_codec.h"
#include "host/link_socket.h"
#include "host/local_socket_path.h"

namespace {

constexpr int kSocketWaitMs = 5000;

// A connected pair: `a` the note window's side (written before the connection stands), `b` the
// main process's.
struct Pair {
  QLocalServer server;
  LinkSocket *a = nullptr;
  LinkSocket *b = nullptr;
  QObject owner;

  Pair() {
    EXPECT_TRUE(server.listen(localSocketPath("vx-link-test-" + QUuid::createUuid().toString(QUuid::Id128))));
    auto *s = new QLocalSocket;
    a = new LinkSocket(s, &owner);
    a->sendHello("t1");  // queued until connected
    s->connectToServer(server.fullServerName());
    EXPECT_TRUE(server.waitForNewConnection(kSocketWaitMs));
    b = new LinkSocket(server.nextPendingConnection(), &owner);
  }
};

TEST(LinkSocket, FramesTravelBothWaysWithReplies) {
  Pair p;
  QString hello;
  p.b->onHello = [&](const QString &t) { hello = t; };
  QTRY_COMPARE_WITH_TIMEOUT(hello, QString("t1"), kSocketWaitMs);

  p.b->onCall = [&](int id, const QByteArray &call) { p.b->sendReply(id, call + "!"); };
  std::optional<QByteArray> answer;
  p.a->sendCall("ping", [&](std::optional<QByteArray> r) { answer = r; });
  QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kSocketWaitMs);
  EXPECT_EQ(*answer, "ping!");

  QString op;
  QVariantList args;
  p.a->onWindowOp = [&](const QString &o, const QVariantList &a) { op = o, args = a; };
  p.b->sendWindowOp("refresh", {1, 2});
  QTRY_COMPARE_WITH_TIMEOUT(op, QString("refresh"), kSocketWaitMs);
  EXPECT_EQ(args, (QVariantList{1, 2}));
}

TEST(LinkSocket, ABrokenPeerIsCutOff) {
  for (const QByteArray &frame : {QByteArray("\xff\xff\xff\x7f", 4),  // a length far beyond any frame
                                  QByteArray("\x02\x00\x00\x00\x63\x00", 6)}) {  // a payload that is no value
    Pair p;
    bool closed = false;
    QObject::connect(p.b, &LinkSocket::closed, [&] { closed = true; });
    p.a->socket()->write(frame);
    QTRY_VERIFY_WITH_TIMEOUT(closed, kSocketWaitMs);
  }
}

}  // namespace
