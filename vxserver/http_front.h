#pragma once
// The HTTP/1.1 front on QTcpServer: the probe GET /cmd, the envelope POST /cmd, the file
// endpoints, and the hand-off of GET /ws to the WebSocket hub. Bodies are Content-Length only,
// with caps per target; a request head must arrive within the header time-out, a body may not
// stall longer than the idle time-out and must end within its deadline. Connections are capped
// in all and per address (notice sockets count), the ones over a cap answered 503. A connection
// is read only while its requests can be answered: pipelined requests wait in the kernel while
// a command runs or the client leaves a megabyte of answers unread. The bodies held in memory,
// requests' and downloads', share one budget: a request whose declared body does not fit is
// read past and answered 503, a download that does not fit answered 503 with its address still
// good. One log line per request, never a body, a header value or a token.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>

#include "vxserver/memory_budget.h"
#include "vxserver/router.h"

class QTcpServer;
class QThreadPool;
class QTcpSocket;

namespace vxserver {

class WsHub;

class HttpFront : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const std::string &)>;
  HttpFront(Router &router, WsHub &hub, LogSink log, QObject *parent = nullptr);
  ~HttpFront() override;

  /// Starts listening; false (with the reason in `error`) when the address cannot be bound.
  bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
  quint16 port() const;
  /// The bytes of bodies held against the memory budget now (for tests).
  int64_t bodyBytesHeld() const { return bodies_.held(); }

 private:
  class Conn;
  void onConnection();
  // Answers 503 and closes: the connection caps are reached.
  void refuse(QTcpSocket *s);

  Router &router_;
  WsHub &hub_;
  LogSink log_;
  QTcpServer *server_;
  QThreadPool *pool_;
  MemoryBudget bodies_;
  int open_ = 0;
  QHash<QString, int> perAddress_;
};

}  // namespace vxserver
