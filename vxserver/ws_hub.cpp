#include "vxserver/ws_hub.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "vxserver/http_request.h"

namespace vxserver {

namespace {

const char *const kNoSession = R"({"err":"no session","errCode":"noSession"})";

bool contains(const std::string &value, const char *word) {
  return QByteArray::fromStdString(value).toLower().contains(word);
}

// The key the client's Sec-WebSocket-Key asks to be answered with.
QByteArray acceptKey(const std::string &key) {
  return QCryptographicHash::hash(QByteArray::fromStdString(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                  QCryptographicHash::Sha1)
      .toBase64();
}

}  // namespace

WsHub::WsHub(Store &store, Clock &clock, const Limits &limits, std::function<void(const std::string &)> log,
             QObject *parent)
    : QObject(parent),
      store_(store),
      clock_(clock),
      limits_(limits),
      log_(std::move(log)),
      pingTimer_(new QTimer(this)) {
  connect(pingTimer_, &QTimer::timeout, this, &WsHub::keepAlive);
  pingTimer_->start(limits_.wsPingMs);
}

WsHub::~WsHub() {
  for (auto &[socket, peer] : peers_) disconnect(socket, nullptr, this, nullptr);
  for (auto &[socket, peer] : peers_) socket->abort();
}

int WsHub::openSockets() const {
  return int(peers_.size());
}

bool WsHub::handshake(QTcpSocket *socket, const std::string &head, std::string *auth) {
  HttpRequestReader reader(limits_.maxHeaderBytes, [](const HttpRequest &) { return int64_t(0); });
  const bool whole = reader.feed(head) == HttpRequestReader::State::done;
  const HttpRequest &r = reader.request();
  const std::string key = r.field("sec-websocket-key");
  if (!whole || r.method != "GET" || !contains(r.field("upgrade"), "websocket") ||
      !contains(r.field("connection"), "upgrade") || r.field("sec-websocket-version") != "13" ||
      QByteArray::fromBase64(QByteArray::fromStdString(key)).size() != 16) {
    log_("ws refused status=400");
    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    return false;
  }
  socket->write(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      acceptKey(key) + "\r\n\r\n");
  *auth = r.field("auth");
  return true;
}

void WsHub::adopt(QTcpSocket *socket) {
  // Held by the hub until it closes, so that one still open when the hub goes is not left behind.
  socket->setParent(this);
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
  const QByteArray bytes = socket->readAll();
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  std::string auth;
  if (end < 0 || !handshake(socket, bytes.left(end + 4).toStdString(), &auth)) return;

  const std::string hash = auth.empty() ? std::string() : sha256Hex(auth);
  std::optional<SessionRow> s;
  try {
    if (!hash.empty()) s = store_.session(hash);
  } catch (const std::exception &) {
    s.reset();
  }
  if (!s || s->uid == 0 || s->used < clock_.nowSec() - limits_.sessionIdleSec) {
    log_("ws refused");
    refuse(socket);
    return;
  }
  int open = 0;
  for (const auto &[other, p] : peers_)
    if (p.uid == s->uid) ++open;
  // Over the cap the session is still good: close without "noSession", which would make the
  // client sign in all over again.
  if (open >= limits_.wsMaxSocketsPerUser) {
    log_("ws over the socket cap uid=" + std::to_string(s->uid));
    closeWith(socket, WsClose::kPolicyViolated);
    return;
  }
  peers_.emplace(socket, Peer{hash, s->uid, clock_.nowMs(),
                              std::make_unique<WsFrameReader>(limits_.wsMaxFrameBytes, WsPeer::client)});
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket, socket->readAll()); });
  log_("ws open uid=" + std::to_string(s->uid));
  // Frames sent right behind the handshake are read now.
  if (bytes.size() > end + 4) handle(socket, bytes.mid(end + 4));
}

void WsHub::handle(QTcpSocket *socket, const QByteArray &bytes) {
  auto it = peers_.find(socket);
  if (it == peers_.end()) return;  // a socket on its way out: nothing it says counts
  std::vector<WsFrameReader::Message> messages;
  try {
    messages = it->second.reader->feed(bytes);
  } catch (const WsProtocolError &e) {
    log_("ws protocol error uid=" + std::to_string(it->second.uid));
    closeWith(socket, e.closeCode);
    return;
  }
  for (const WsFrameReader::Message &m : messages) {
    switch (m.kind) {
      case WsOpcode::ping:
        // Answered under the same cap as notices: a client that pings without reading would
        // otherwise queue pongs for ever.
        if (!sendFrame(socket, wsServerFrame(WsOpcode::pong, m.data))) return;
        break;
      case WsOpcode::pong:
        if (auto p = peers_.find(socket); p != peers_.end()) p->second.lastPongMs = clock_.nowMs();
        break;
      case WsOpcode::binary:
        closeWith(socket, WsClose::kUnsupportedData);
        return;
      case WsOpcode::close:
        // The client's close is answered with its own code, and the socket closed.
        socket->write(wsServerFrame(WsOpcode::close, m.data.left(2)));
        socket->disconnectFromHost();
        return;
      default:
        // "alive" is the only text a client sends; it needs no answer, and nothing else does either.
        break;
    }
  }
}

void WsHub::refuse(QTcpSocket *socket) {
  send(socket, kNoSession);
  closeWith(socket, WsClose::kPolicyViolated);
}

void WsHub::closeWith(QTcpSocket *socket, quint16 code) {
  const char payload[2] = {char(code >> 8), char(code & 0xFF)};
  socket->write(wsServerFrame(WsOpcode::close, QByteArrayView(payload, 2)));
  socket->disconnectFromHost();
  // A client that never reads does not hold the socket open.
  QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
}

void WsHub::drop(QTcpSocket *socket) {
  const auto it = peers_.find(socket);
  const std::string session = it != peers_.end() ? it->second.sessionHash : std::string();
  if (it != peers_.end()) peers_.erase(it);
  socket->deleteLater();
  if (session.empty() || !onClosed) return;
  for (const auto &[other, p] : peers_)
    if (p.sessionHash == session) return;
  onClosed(session);
}

bool WsHub::sendFrame(QTcpSocket *socket, const QByteArray &frame) {
  // A client that does not read is cut off rather than queued for without end.
  if (socket->bytesToWrite() > limits_.wsMaxQueueBytes) {
    log_("ws send queue full uid=" + std::to_string(peers_.count(socket) ? peers_.at(socket).uid : 0));
    socket->abort();
    return false;
  }
  socket->write(frame);
  return true;
}

void WsHub::send(QTcpSocket *socket, const std::string &text) {
  sendFrame(socket, wsServerFrame(WsOpcode::text, QByteArrayView(text.data(), qsizetype(text.size()))));
}

void WsHub::publish(const Notice &n) {
  QList<QTcpSocket *> to;
  for (const auto &[socket, p] : peers_) {
    if (p.sessionHash == n.exceptSessionHash) continue;
    if (std::find(n.uids.begin(), n.uids.end(), p.uid) != n.uids.end()) to.append(socket);
  }
  // Sent after the walk: a socket cut off for its queue leaves the map as it goes.
  for (QTcpSocket *s : to) send(s, n.text);
}

void WsHub::sessionsChanged(int64_t uid) {
  QList<QTcpSocket *> gone;
  std::vector<std::string> sessions;
  for (const auto &[socket, p] : peers_) {
    if (p.uid != uid) continue;
    const std::optional<SessionRow> s = store_.session(p.sessionHash);
    if (!s || s->uid != uid) {
      gone.append(socket);
      sessions.push_back(p.sessionHash);
    }
  }
  for (QTcpSocket *s : gone) {
    peers_.erase(s);
    refuse(s);
  }
  // Out of the map, the sockets close unseen: their sessions are closed here, as a socket's
  // end closes them (they leave their joint edits).
  std::sort(sessions.begin(), sessions.end());
  sessions.erase(std::unique(sessions.begin(), sessions.end()), sessions.end());
  for (const std::string &session : sessions) {
    const bool open = std::any_of(peers_.begin(), peers_.end(),
                                  [&](const auto &entry) { return entry.second.sessionHash == session; });
    if (!open && onClosed) onClosed(session);
  }
}

void WsHub::keepAlive() {
  const int64_t now = clock_.nowMs();
  QList<QTcpSocket *> dead, alive;
  for (const auto &[socket, p] : peers_)
    (now - p.lastPongMs > limits_.wsPongTimeoutMs ? dead : alive).append(socket);
  for (QTcpSocket *s : alive) sendFrame(s, wsServerFrame(WsOpcode::ping, {}));
  for (QTcpSocket *s : dead) s->abort();
}

}  // namespace vxserver
