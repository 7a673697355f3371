#include "host/link_socket.h"

#include <QtEndian>

#include "engine/standard_codec.h"

namespace {
// No frame of this protocol comes near this; a larger one means the peer is broken.
constexpr quint32 kMaxFrame = 64u << 20;
}  // namespace

LinkSocket::LinkSocket(QLocalSocket *socket, QObject *parent) : QObject(parent), socket_(socket) {
  socket_->setParent(this);
  connect(socket_, &QLocalSocket::readyRead, this, &LinkSocket::readFrames);
  connect(socket_, &QLocalSocket::connected, this, [this] {
    socket_->write(out_);
    out_.clear();
  });
  connect(socket_, &QLocalSocket::disconnected, this, &LinkSocket::closed);
  connect(socket_, &QLocalSocket::errorOccurred, this, [this] {
    if (socket_->state() != QLocalSocket::ConnectedState) emit closed();
  });
}

void LinkSocket::send(const QVariantList &frame) {
  const QByteArray payload = StandardMessageCodec::encode(frame);
  QByteArray out(4, Qt::Uninitialized);
  qToLittleEndian(quint32(payload.size()), out.data());
  out += payload;
  if (socket_->state() == QLocalSocket::ConnectedState)
    socket_->write(out);
  else
    out_ += out;
}

void LinkSocket::sendHello(const QString &token) {
  send({QStringLiteral("hello"), token});
}

void LinkSocket::sendCall(const QByteArray &call, ReplyFn reply) {
  int id = -1;
  if (reply) {
    id = nextId_++;
    pending_[id] = std::move(reply);
  }
  send({QStringLiteral("call"), id, call});
}

void LinkSocket::sendReply(int id, const std::optional<QByteArray> &reply) {
  if (id < 0) return;
  send({QStringLiteral("reply"), id, reply.has_value(), reply.value_or(QByteArray())});
}

void LinkSocket::sendWindowOp(const QString &op, const QVariantList &args) {
  send({QStringLiteral("win"), op, args});
}

void LinkSocket::readFrames() {
  in_ += socket_->readAll();
  while (in_.size() >= 4) {
    const quint32 n = qFromLittleEndian<quint32>(in_.constData());
    if (n > kMaxFrame) {
      socket_->abort();
      return;
    }
    if (in_.size() < qsizetype(4 + n)) return;
    const QByteArray payload = in_.mid(4, n);
    in_.remove(0, 4 + n);
    try {
      handle(StandardMessageCodec::decode(payload).toList());
    } catch (const CodecError &) {
      socket_->abort();
      return;
    }
  }
}

void LinkSocket::handle(const QVariantList &f) {
  const QString kind = f.value(0).toString();
  if (kind == "hello" && f.size() == 2) {
    if (onHello) onHello(f[1].toString());
  } else if (kind == "call" && f.size() == 3) {
    if (onCall) onCall(f[1].toInt(), f[2].toByteArray());
  } else if (kind == "reply" && f.size() == 4) {
    const auto it = pending_.find(f[1].toInt());
    if (it == pending_.end()) return;
    ReplyFn fn = std::move(it->second);
    pending_.erase(it);
    if (f[2].toBool())
      fn(f[3].toByteArray());
    else
      fn(std::nullopt);
  } else if (kind == "win" && f.size() == 3) {
    if (onWindowOp) onWindowOp(f[1].toString(), f[2].toList());
  }
}
