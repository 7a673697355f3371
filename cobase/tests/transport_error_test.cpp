// Transport failures carry the operating system's error number, so the server connection can
// tell a lost host lookup from a refused or dropped connection; answers still fail as before.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <cerrno>

#include "cobase/coHttp.h"
#include "cobase/tests/http_test_server.h"
#include "cobase/transport_error.h"
#include "testing/run_task.h"

namespace {

// A loopback port that nothing listens on.
quint16 closedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// The error number the task failed with: -1 when it failed otherwise, -2 when it succeeded.
template <class T>
int osErrorOfTask(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const TransportError &e) {
    return e.osError;
  } catch (const std::exception &) {
    return -1;
  }
  return -2;
}

}  // namespace

TEST(TransportError, SocketFailuresCarryTheirErrorNumber) {
  const QString refused = QStringLiteral("http://127.0.0.1:%1/cmd").arg(closedPort());
  const QString unknownHost = QStringLiteral("http://nohost.invalid/cmd");
  struct Case {
    QString address;
    int osError;
  };
  for (const Case &c : {Case{refused, ECONNREFUSED}, Case{unknownHost, kOsErrorHostLookup}}) {
    HttpConn conn;
    EXPECT_EQ(osErrorOfTask(conn.httpPost(QUrl(c.address), QStringLiteral("{}"))), c.osError)
        << c.address.toStdString();
    EXPECT_EQ(osErrorOfTask(httpDownloadBuf(c.address)), c.osError) << c.address.toStdString();
  }
}

TEST(TransportError, AnswersAndBrokenBodiesAreNoTransportErrors) {
  // An error answer, then a body cut short by the server closing.
  for (const QByteArray &raw : {TestHttpServer::answer(500, "down"),
                                QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")}) {
    TestHttpServer server([raw](const TestHttpRequest &) { return raw; });
    HttpConn conn;
    EXPECT_EQ(osErrorOfTask(conn.httpPost(QUrl(server.url("/cmd")), QStringLiteral("{}"))), -1);
  }
}

TEST(TransportError, IsARuntimeErrorForOlderCallers) {
  const TransportError e(kOsErrorHostLookup, QStringLiteral("Host not found"));
  const std::runtime_error &base = e;
  EXPECT_STREQ(base.what(), "Host not found");
}
