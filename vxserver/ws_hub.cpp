#include "vxserver/ws_hub.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace vxserver {

namespace {
const char *const kNoSession = R"({"err":"no session","errCode":"noSession"})";
}

WsHub::WsHub(Store &store, Clock &clock, const Limits &limits, std::function<void(const std::string &)> log,
             QObject *parent)
    : QObject(parent),
      store_(store),
      clock_(clock),
      limits_(limits),
      log_(std::move(log)),
      server_(new QWebSocketServer(QStringLiteral("vxserver"), QWebSocketServer::NonSecureMode, this)),
      pingTimer_(new QTimer(this)) {
  server_->setHandshakeTimeout(limits_.headerTimeoutMs);
  connect(server_, &QWebSocketServer::newConnection, this, &WsHub::onConnection);
  connect(pingTimer_, &QTimer::timeout, this, &WsHub::keepAlive);
  pingTimer_->start(limits_.wsPingMs);
}

WsHub::~WsHub() {
  for (auto it = peers_.begin(); it != peers_.end(); ++it)
    if (it->socket) it->socket->abort();
}

void WsHub::adopt(QTcpSocket *socket) {
  // Held by the hub until the handshake's socket takes it over, so that one still shaking hands
  // when the hub goes is not left behind.
  socket->setParent(this);
  server_->handleConnection(socket);
  // The handshake may already wait in the socket's buffer: let the server read it now.
  if (socket->bytesAvailable() > 0)
    QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
}

int WsHub::openSockets() const {
  return int(peers_.size());
}

void WsHub::onConnection() {
  while (QWebSocket *ws = server_->nextPendingConnection()) {
    ws->setParent(this);
    ws->setMaxAllowedIncomingFrameSize(quint64(limits_.wsMaxFrameBytes));
    ws->setMaxAllowedIncomingMessageSize(quint64(limits_.wsMaxFrameBytes));
    connect(ws, &QWebSocket::disconnected, this, [this, ws] { drop(ws); });
    const std::string token = ws->request().rawHeader("auth").toStdString();
    const std::string hash = token.empty() ? std::string() : sha256Hex(token);
    std::optional<SessionRow> s;
    try {
      if (!hash.empty()) s = store_.session(hash);
    } catch (const std::exception &) {
      s.reset();
    }
    int open = 0;
    for (const Peer &p : peers_)
      if (s && p.uid == s->uid) ++open;
    if (!s || s->uid == 0) {
      log_("ws refused");
      refuse(ws);
      continue;
    }
    // Over the cap the session is still good: close without "noSession", which would make the
    // client sign in all over again.
    if (open >= limits_.wsMaxSocketsPerUser) {
      log_("ws over the socket cap uid=" + std::to_string(s->uid));
      ws->close(QWebSocketProtocol::CloseCodePolicyViolated);
      continue;
    }
    Peer p{ws, hash, s->uid, clock_.nowMs()};
    peers_.insert(ws, p);
    connect(ws, &QWebSocket::pong, this, [this, ws] {
      if (auto it = peers_.find(ws); it != peers_.end()) it->lastPongMs = clock_.nowMs();
    });
    // "alive" is the only text a client sends; it needs no answer, and nothing else does either.
    connect(ws, &QWebSocket::textMessageReceived, this, [](const QString &) {});
    connect(ws, &QWebSocket::binaryMessageReceived, ws,
            [ws] { ws->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
    log_("ws open uid=" + std::to_string(s->uid));
  }
}

void WsHub::refuse(QWebSocket *ws) {
  ws->sendTextMessage(QString::fromUtf8(kNoSession));
  ws->flush();
  ws->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void WsHub::drop(QWebSocket *ws) {
  const std::string session = peers_.value(ws).sessionHash;
  peers_.remove(ws);
  ws->deleteLater();
  if (session.empty() || !onClosed) return;
  for (const Peer &p : peers_)
    if (p.sessionHash == session) return;
  onClosed(session);
}

void WsHub::send(Peer &p, const std::string &text) {
  if (!p.socket) return;
  // A client that does not read is cut off rather than queued for without end.
  if (p.socket->bytesToWrite() > limits_.wsMaxQueueBytes) {
    p.socket->abort();
    return;
  }
  p.socket->sendTextMessage(QString::fromStdString(text));
}

void WsHub::publish(const Notice &n) {
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (it->sessionHash == n.exceptSessionHash) continue;
    if (std::find(n.uids.begin(), n.uids.end(), it->uid) != n.uids.end()) send(*it, n.text);
  }
}

void WsHub::sessionsChanged(int64_t uid) {
  QList<QWebSocket *> gone;
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (it->uid != uid) continue;
    const std::optional<SessionRow> s = store_.session(it->sessionHash);
    if (!s || s->uid != uid) gone.append(it.key());
  }
  for (QWebSocket *ws : gone) {
    peers_.remove(ws);
    refuse(ws);
  }
}

void WsHub::keepAlive() {
  const int64_t now = clock_.nowMs();
  QList<QWebSocket *> dead;
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (!it->socket) continue;
    if (now - it->lastPongMs > limits_.wsPongTimeoutMs)
      dead.append(it.key());
    else
      it->socket->ping();
  }
  for (QWebSocket *ws : dead) ws->abort();
}

}  // namespace vxserver
