#pragma once
// The client side of a WebSocket (RFC 6455) on a plain or TLS socket of our own, with our own
// opening handshake check and frame reader (cobase/ws_frames.h): Qt's WebSocket takes a masked
// frame from the server like any other. Its signals and calls are those of Qt's WebSocket that
// the server connection uses.
#include <qcoro/qcorotask.h>
#include <QAbstractSocket>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "cobase/clock.h"
#include "cobase/http_framing.h"
#include "cobase/ws_frames.h"

class QSslSocket;

class WsChannel : public QObject {
  Q_OBJECT
 public:
  /// The opening handshake (connection, TLS and the server's answer) fails after this long.
  static constexpr int kOpenTimeoutMs = 10'000;

  explicit WsChannel(qint64 maxMessageBytes, QObject *parent = nullptr);
  ~WsChannel() override;

  /// Connects to `request`'s address (ws or wss) and completes the opening handshake with the
  /// request's header fields (the session header). Throws std::runtime_error when the address,
  /// a header field, the connection, TLS or the server's answer (status other than 101, a wrong
  /// Sec-WebSocket-Accept, an extension or subprotocol never asked for) fails, or after
  /// kOpenTimeoutMs. Call it once.
  QCoro::Task<> open(QNetworkRequest request);

  /// Delivers what the server sends from the next event loop turn on. Until then it waits
  /// unread, the end of the connection too, so that nothing is signalled before the owner
  /// has connected to the signals (the open completes a turn or more before its awaiter
  /// resumes).
  void startReading();

  /// Sends one text message in one frame; nothing once the channel is closing or closed.
  void sendTextMessage(const QString &text);
  /// Starts the close handshake with `code`: the channel ends when the server closes the
  /// connection (the caller bounds the wait).
  void close(quint16 code = WsClose::kNormal);
  /// Drops the connection at once.
  void abort();

  /// UnconnectedState before open and after the end, ConnectedState while open, ClosingState
  /// once a close frame went out.
  QAbstractSocket::SocketState state() const { return state_; }
  /// Why the open failed or the channel ended (empty when the close handshake was clean).
  QString errorString() const { return error_; }
  /// The cap on one incoming message (all its fragments together); a larger one closes the
  /// channel with code 1009.
  void setMaxAllowedIncomingMessageSize(qint64 bytes) { reader_.setMaxMessageBytes(bytes); }

 signals:
  void textMessageReceived(const QString &text);
  void binaryMessageReceived(const QByteArray &data);
  /// Once, when a channel that was open has ended (any way).
  void disconnected();
  /// Internal: the opening handshake has ended, with errorString() empty on success.
  void openEnded();

 private:
  void onSocketData();
  void readHandshake();
  void readFrames();
  void dispatch(WsFrameReader::Message &m);
  void send(WsOpcode opcode, QByteArrayView payload);
  void sendClose(quint16 code);
  void failOpen(const QString &why);
  // The connection ended or failed.
  void lose(const QString &why);
  void end(const QString &why);

  QNetworkRequest request_;
  QPointer<QSslSocket> socket_;
  QByteArray key_;  // the Sec-WebSocket-Key sent
  HttpAnswerReader handshake_{HttpAnswerReader::Upgrade::asked};
  WsFrameReader reader_;
  QByteArray pending_;  // frames that came with the handshake's answer, read a turn later
  CoTimer openTimer_;
  bool opening_ = false;
  bool reading_ = false;
  std::optional<QString> lostWhy_;  // the connection ended before reading started
  bool ended_ = false;
  QAbstractSocket::SocketState state_ = QAbstractSocket::UnconnectedState;
  QString error_;
};
