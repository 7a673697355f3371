#pragma once
// The WebSocket side: signed-in sockets by user, the keep-alive, and the NoticeBus that sends
// notices to them. A socket opens with the header "auth" holding a signed-in session; without
// one the server sends {"err":"no session","errCode":"noSession"} and closes.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "vxserver/services.h"

class QWebSocket;
class QWebSocketServer;
class QTcpSocket;
class QTimer;

namespace vxserver {

class WsHub : public QObject, public NoticeBus {
  Q_OBJECT
 public:
  WsHub(Store &store, Clock &clock, const Limits &limits, std::function<void(const std::string &)> log,
        QObject *parent = nullptr);
  ~WsHub() override;

  /// Takes over a connection whose first bytes are a WebSocket handshake, unread.
  void adopt(QTcpSocket *socket);

  void publish(const Notice &n) override;
  void sessionsChanged(int64_t uid) override;

  /// Called with the session of a signed-in socket that closed, once no other socket of that
  /// session is open.
  std::function<void(const std::string &sessionHash)> onClosed;

  /// Signed-in sockets open now (for tests).
  int openSockets() const;

 private:
  struct Peer {
    QPointer<QWebSocket> socket;
    std::string sessionHash;
    int64_t uid = 0;
    int64_t lastPongMs = 0;
  };
  void onConnection();
  void refuse(QWebSocket *ws);
  void send(Peer &p, const std::string &text);
  void keepAlive();
  void drop(QWebSocket *ws);

  Store &store_;
  Clock &clock_;
  const Limits &limits_;
  std::function<void(const std::string &)> log_;
  QWebSocketServer *server_;
  QTimer *pingTimer_;
  QHash<QWebSocket *, Peer> peers_;
};

}  // namespace vxserver
