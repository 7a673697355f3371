#pragma once
// The WebSocket side: signed-in sockets by user, the keep-alive, and the NoticeBus that sends
// notices to them. A socket opens with the header "auth" holding a signed-in session; without
// one the server sends {"err":"no session","errCode":"noSession"} and closes.
//
// The frames are read here rather than by Qt's WebSocket, which hides whether a frame was
// masked: a client's frame that is not is refused, as the protocol asks of a server.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>

#include "cobase/ws_frames.h"
#include "vxserver/services.h"

class QTcpSocket;
class QTimer;

namespace vxserver {

class WsHub : public QObject, public NoticeBus {
  Q_OBJECT
 public:
  WsHub(Store &store, Clock &clock, const Limits &limits, std::function<void(const std::string &)> log,
        QObject *parent = nullptr);
  ~WsHub() override;

  /// Takes over a connection whose buffered bytes start with a whole WebSocket handshake head,
  /// unread (the front has checked it as it checks every head).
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
    std::string sessionHash;
    int64_t uid = 0;
    int64_t lastPongMs = 0;
    std::unique_ptr<WsFrameReader> reader;
  };
  // The handshake's answer: false (and the socket on its way out) when it is not one.
  bool handshake(QTcpSocket *socket, const std::string &head, std::string *auth);
  // Reads the next bytes of a signed-in socket and answers what they hold.
  void handle(QTcpSocket *socket, const QByteArray &bytes);
  void refuse(QTcpSocket *socket);
  // Sends a close frame with `code` and closes once it is out (or a second later).
  void closeWith(QTcpSocket *socket, quint16 code);
  void send(QTcpSocket *socket, const std::string &text);
  // Writes a frame unless the socket's queue is over its cap; over it the socket is cut off
  // and false returned.
  bool sendFrame(QTcpSocket *socket, const QByteArray &frame);
  void keepAlive();
  void drop(QTcpSocket *socket);

  Store &store_;
  Clock &clock_;
  const Limits &limits_;
  std::function<void(const std::string &)> log_;
  QTimer *pingTimer_;
  std::unordered_map<QTcpSocket *, Peer> peers_;
};

}  // namespace vxserver
