#pragma once
// A WebSocket server written by hand, for tests that need frames or handshake answers no
// well-behaved server sends, and the frames a server writes (unmasked unless told otherwise).
#include <QByteArray>
#include <QCryptographicHash>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// A frame with the first byte `head` (FIN, reserved bits, opcode) and `payload`, masked with
/// `mask` when one is given (which no server may do).
inline QByteArray serverFrame(quint8 head, const QByteArray &payload,
                              std::optional<quint32> mask = std::nullopt) {
  QByteArray out(1, char(head));
  const qint64 n = payload.size();
  const char maskBit = mask ? char(0x80) : char(0);
  if (n < 126) {
    out += char(maskBit | n);
  } else if (n < 65536) {
    out += char(maskBit | 126);
    out += char(n >> 8);
    out += char(n & 0xFF);
  } else {
    out += char(maskBit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) out += char((n >> shift) & 0xFF);
  }
  if (!mask) return out + payload;
  const char key[4] = {char(*mask >> 24), char(*mask >> 16), char(*mask >> 8), char(*mask)};
  out.append(key, 4);
  for (qint64 i = 0; i < n; ++i) out += char(payload[i] ^ key[i & 3]);
  return out;
}

/// The whole frames among the client's bytes as (first byte, unmasked payload); a frame the
/// client sent unmasked is listed with the first byte 0.
inline std::vector<std::pair<quint8, QByteArray>> clientFrames(const QByteArray &bytes) {
  std::vector<std::pair<quint8, QByteArray>> out;
  qsizetype at = 0;
  while (bytes.size() - at >= 2) {
    const quint8 head = quint8(bytes[at]);
    const bool masked = quint8(bytes[at + 1]) & 0x80;
    qint64 n = quint8(bytes[at + 1]) & 0x7F;
    qsizetype p = at + 2;
    const int extra = n == 126 ? 2 : n == 127 ? 8 : 0;
    if (extra) {
      if (bytes.size() - p < extra) break;
      n = 0;
      for (int i = 0; i < extra; ++i) n = (n << 8) | quint8(bytes[p + i]);
      p += extra;
    }
    if (bytes.size() - p < (masked ? 4 : 0) + n) break;
    QByteArray payload = bytes.mid(p + (masked ? 4 : 0), n);
    if (masked)
      for (qint64 i = 0; i < n; ++i) payload[i] = char(payload[i] ^ bytes[p + (i & 3)]);
    out.emplace_back(masked ? head : 0, payload);
    at = p + (masked ? 4 : 0) + n;
  }
  return out;
}

class RawWsPeer : public QObject {
 public:
  /// The answer to a handshake, given the Sec-WebSocket-Accept a true server would send.
  using Answer = std::function<QByteArray(const QByteArray &accept)>;
  static QByteArray goodAnswer(const QByteArray &accept) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           accept + "\r\n\r\n";
  }

  explicit RawWsPeer(Answer answer = goodAnswer) : answer_(std::move(answer)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        s->setParent(this);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server_.serverPort())); }

  QList<QTcpSocket *> open;              // connections past their handshake
  QList<QByteArray> requests;            // each handshake request as received
  QMap<QTcpSocket *, QByteArray> heard;  // what the client sent after its handshake

 private:
  void onData(QTcpSocket *s) {
    if (open.contains(s)) {
      heard[s] += s->readAll();
      return;
    }
    QByteArray &buf = pending_[s];
    buf += s->readAll();
    if (!buf.contains("\r\n\r\n")) return;
    QByteArray key;
    for (const QByteArray &line : buf.split('\n'))
      if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    requests.append(buf);
    s->write(answer_(accept));
    pending_.remove(s);
    open.append(s);
  }

  Answer answer_;
  QTcpServer server_;
  QMap<QTcpSocket *, QByteArray> pending_;
};
