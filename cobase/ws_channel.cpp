#include "cobase/ws_channel.h"

#include <qcoro/qcorosignal.h>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <stdexcept>

#include "cobase/http_get.h"

namespace {

// What the server hashes with the client's key to prove it speaks WebSocket.
constexpr QByteArrayView kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

QByteArray expectedAccept(const QByteArray &key) {
  return QCryptographicHash::hash(key + kAcceptGuid.toByteArray(), QCryptographicHash::Sha1).toBase64();
}

bool hasToken(const QByteArray &list, QByteArrayView token) {
  for (const QByteArray &t : list.split(','))
    if (t.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A caller's header field goes out only when it cannot end its line or add another.
bool sendable(const QByteArray &name, const QByteArray &value) {
  if (name.isEmpty()) return false;
  for (char c : name)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// Why the server's answer to the opening handshake is not a WebSocket's, or an empty text.
QString handshakeFault(const HttpAnswerReader::Head &head, const QByteArray &key) {
  if (head.status != 101) return QStringLiteral("the server answered with status %1").arg(head.status);
  if (head.field("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
    return QStringLiteral("the server's answer does not upgrade to WebSocket");
  if (!hasToken(head.field("Connection"), "upgrade"))
    return QStringLiteral("the server's answer does not name the upgrade in its Connection field");
  if (head.field("Sec-WebSocket-Accept") != expectedAccept(key))
    return QStringLiteral("the server's Sec-WebSocket-Accept does not match the key sent");
  if (!head.field("Sec-WebSocket-Extensions").isEmpty() || !head.field("Sec-WebSocket-Protocol").isEmpty())
    return QStringLiteral("the server chose an extension or subprotocol that was not offered");
  return {};
}

}  // namespace

WsChannel::WsChannel(qint64 maxMessageBytes, QObject *parent) : QObject(parent), reader_(maxMessageBytes) {
  openTimer_.setSingleShot(true);
  connect(&openTimer_, &CoTimer::timeout, this,
          [this] { failOpen(QStringLiteral("no answer within %1 seconds").arg(kOpenTimeoutMs / 1000)); });
}

WsChannel::~WsChannel() {
  // A destroyed channel reports nothing more.
  if (socket_) socket_->disconnect(this);
}

QCoro::Task<> WsChannel::open(QNetworkRequest request) {
  Q_ASSERT(!socket_ && !opening_ && !ended_);
  request_ = std::move(request);
  const QUrl url = request_.url();
  const QString where = url.toString(QUrl::RemoveUserInfo);
  const bool tls = url.scheme() == u"wss";
  if (!url.isValid() || (!tls && url.scheme() != u"ws") || url.host().isEmpty())
    throw std::runtime_error(
        QStringLiteral("cannot open %1: only ws and wss addresses are supported").arg(where).toStdString());
  QByteArray random(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
  key_ = random.toBase64();
  QByteArray text =
      httpRequestStart("GET", url) +
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + key_ +
      "\r\n";
  for (const QByteArray &name : request_.rawHeaderList()) {
    const QByteArray value = request_.rawHeader(name);
    if (!sendable(name, value))
      throw std::runtime_error(
          QStringLiteral("cannot open %1: a header field cannot be sent as it is").arg(where).toStdString());
    text += name + ": " + value + "\r\n";
  }
  text += "\r\n";

  opening_ = true;
  socket_ = new QSslSocket(this);
  auto send = [this, text] { socket_->write(text); };
  connect(socket_, &QSslSocket::readyRead, this, &WsChannel::onSocketData);
  connect(socket_, &QSslSocket::disconnected, this,
          [this] { lose(QStringLiteral("the connection closed without a close handshake")); });
  connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    // The peer closing is judged when `disconnected` comes; anything else ends the channel.
    if (e == QAbstractSocket::RemoteHostClosedError && !opening_) return;
    const QString why = socket_->errorString();
    if (!opening_) socket_->abort();
    lose(why);
  });
  openTimer_.start(kOpenTimeoutMs);
  if (tls) {
    connect(socket_, &QSslSocket::encrypted, this, send);
    socket_->connectToHostEncrypted(url.host(), quint16(url.port(443)));
  } else {
    connect(socket_, &QSslSocket::connected, this, send);
    socket_->connectToHost(url.host(), quint16(url.port(80)));
  }
  if (opening_) co_await qCoro(this, &WsChannel::openEnded);
  if (state_ != QAbstractSocket::ConnectedState)
    throw std::runtime_error(QStringLiteral("cannot open %1: %2").arg(where, error_).toStdString());
}

void WsChannel::onSocketData() {
  if (!socket_) return;
  if (opening_)
    readHandshake();
  else
    readFrames();
}

void WsChannel::lose(const QString &why) {
  if (opening_) {
    failOpen(why);
    return;
  }
  if (!reading_) {
    lostWhy_ = why;  // told once the owner listens
    return;
  }
  if (socket_ && socket_->bytesAvailable() > 0) readFrames();
  end(why);
}

void WsChannel::startReading() {
  if (reading_ || state_ == QAbstractSocket::UnconnectedState) return;
  reading_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        readFrames();
        if (lostWhy_) end(*lostWhy_);
      },
      Qt::QueuedConnection);
}

void WsChannel::readHandshake() {
  try {
    handshake_.feed(socket_->readAll());
  } catch (const std::exception &e) {
    failOpen(QString::fromUtf8(e.what()));
    return;
  }
  if (!handshake_.hasHead()) return;
  // Another status ends the attempt at its head; its body does not matter.
  if (const QString fault = handshakeFault(handshake_.head(), key_); !fault.isEmpty()) {
    failOpen(fault);
    return;
  }
  if (!handshake_.done()) return;
  opening_ = false;
  openTimer_.stop();
  state_ = QAbstractSocket::ConnectedState;
  pending_ = handshake_.takeRest();  // frames sent with the answer
  emit openEnded();
}

void WsChannel::readFrames() {
  // Until the owner listens, what arrives stays unread in the socket.
  if (!socket_ || !reading_ || state_ == QAbstractSocket::UnconnectedState) return;
  const QByteArray bytes = std::exchange(pending_, {}) + socket_->readAll();
  QPointer<WsChannel> self(this);
  try {
    for (WsFrameReader::Message &m : reader_.feed(bytes)) {
      dispatch(m);
      if (!self || state_ == QAbstractSocket::UnconnectedState) return;
    }
  } catch (const WsProtocolError &e) {
    error_ = QString::fromUtf8(e.what());
    sendClose(e.closeCode);
    if (socket_) socket_->disconnectFromHost();
  }
}

void WsChannel::dispatch(WsFrameReader::Message &m) {
  const bool open = state_ == QAbstractSocket::ConnectedState;
  switch (m.kind) {
    case WsOpcode::text:
      if (open) emit textMessageReceived(m.text);
      break;
    case WsOpcode::binary:
      if (open) emit binaryMessageReceived(m.data);
      break;
    case WsOpcode::ping:
      if (open) send(WsOpcode::pong, m.data);
      break;
    case WsOpcode::close:
      // The server's close is answered with its own code (or none), or it answers ours; either
      // way the handshake is complete and the connection ends.
      if (open) {
        send(WsOpcode::close, QByteArrayView(m.data).first(std::min<qsizetype>(m.data.size(), 2)));
        state_ = QAbstractSocket::ClosingState;
      }
      socket_->disconnectFromHost();
      break;
    default:
      break;  // a pong answers nothing we asked
  }
}

void WsChannel::send(WsOpcode opcode, QByteArrayView payload) {
  socket_->write(wsClientFrame(opcode, payload, QRandomGenerator::system()->generate()));
}

void WsChannel::sendClose(quint16 code) {
  if (state_ != QAbstractSocket::ConnectedState || !socket_) return;
  const char payload[2] = {char(code >> 8), char(code & 0xFF)};
  send(WsOpcode::close, QByteArrayView(payload, 2));
  state_ = QAbstractSocket::ClosingState;
}

void WsChannel::sendTextMessage(const QString &text) {
  if (state_ == QAbstractSocket::ConnectedState) send(WsOpcode::text, text.toUtf8());
}

void WsChannel::close(quint16 code) {
  sendClose(code);
}

void WsChannel::abort() {
  if (!socket_ || opening_) return;
  socket_->abort();
  end(QStringLiteral("the connection was aborted"));
}

void WsChannel::failOpen(const QString &why) {
  if (!opening_) return;
  opening_ = false;
  openTimer_.stop();
  error_ = why.isEmpty() ? QStringLiteral("the connection failed") : why;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();  // it may be inside one of its own signals
    socket_ = nullptr;
  }
  emit openEnded();
}

void WsChannel::end(const QString &why) {
  if (ended_ || state_ == QAbstractSocket::UnconnectedState) return;
  ended_ = true;
  // A clean close handshake leaves no error; a protocol error keeps its own.
  if (error_.isEmpty() && !reader_.closed()) error_ = why;
  state_ = QAbstractSocket::UnconnectedState;
  emit disconnected();
}
