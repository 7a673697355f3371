#pragma once
// The plumbing of the application's network traffic: command POSTs, one self-healing WebSocket
// channel, and file transfer.
//
// Everything runs on the UI thread as coroutines. Failures are exceptions: `HttpError` for an
// answer outside 200-299, `TransportError` (a std::runtime_error with the operating system's
// error number, cobase/transport_error.h) for a socket that failed, std::runtime_error for the
// other transport failures and time-outs.
#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

#include "cobase/http_get.h"
#include "cobase/ws_channel.h"

/// What an answer may cost: its body's size after decoding, the longest pause between two pieces
/// of it, and the time the whole transfer may take. By default a pause may last as long as a
/// whole command may (5 minutes), and an hour carries the largest file over a slow line.
struct HttpLimits {
  qint64 maxBytes;
  int idleMs = 300'000;
  int totalMs = 3'600'000;
};

/// Bodies of downloads into a file and into memory, and answers to commands, are capped by
/// default at these sizes.
inline constexpr qint64 kDownloadFileMaxBytes = qint64(4) << 30;
inline constexpr qint64 kDownloadBufMaxBytes = qint64(256) << 20;
inline constexpr qint64 kPostAnswerMaxBytes = qint64(64) << 20;

/// An HTTP answer whose status lies outside 200-299.
class HttpError : public std::runtime_error {
 public:
  /// `body` is the answer's body decoded by its content type's character set.
  HttpError(int code, const QString &body);

  const int code;
  const QString body;
};

/// Opens a WebSocket channel with `request` (address and request headers, such as the session
/// cookie) and completes once it is open; a failed handshake or connection fails with its error.
QCoro::Task<std::unique_ptr<WsChannel>> wsOpen(QNetworkRequest request);

/// The base of the server connection: one HTTP client for command POSTs and one WebSocket channel
/// that reopens itself 5 seconds after a failed attempt or a reconnect request.
///
/// A subclass supplies how a channel is opened (the opener given to wsInit), what to do with a
/// connected channel (wsProc) and what to do when the connection state changes (wsNoti).
class HttpConn : public QObject {
  Q_OBJECT
 public:
  using WsOpener = std::function<QCoro::Task<std::unique_ptr<WsChannel>>()>;

  static constexpr int kPostTimeoutMs = 300'000;
  static constexpr int kReconnectDelayMs = 5'000;
  /// A channel whose peer sends a larger message is closed (and reopened by the reconnect rule).
  static constexpr qint64 kWsMaxMessageBytes = qint64(32) << 20;

  explicit HttpConn(QObject *parent = nullptr);
  ~HttpConn() override;

  /// POSTs the JSON `body` to `address` and returns the answer's body when its status is 2xx.
  /// No whole answer within 300 seconds fails (the request is aborted); another status is an
  /// HttpError (a redirect too: it is not followed). The answer is read through the same
  /// framing as downloads: one cut short or framed wrongly, larger than `maxAnswerBytes`
  /// (decoded), or whose encoding is broken, fails.
  QCoro::Task<QString> httpPost(QUrl address, QString body, qint64 maxAnswerBytes = kPostAnswerMaxBytes);

  /// Ends every POST still running: each fails with `DisposedError` before this returns.
  void abortRequests() { requests_.abortAll(); }

  /// Stores `opener` and makes one connection attempt; completes when the attempt has ended,
  /// connected or with the next attempt scheduled.
  QCoro::Task<> wsInit(WsOpener opener);

  /// Closes the channel, waits 5 seconds and makes one connection attempt, unless a connection
  /// was made or is being opened meanwhile. While a reconnect is pending, further calls return at
  /// once: close events during the wait start nothing more.
  QCoro::Task<> wsReconnect();

  /// Closes the open channel, forgets it and calls wsNoti; without a channel it does nothing.
  QCoro::Task<> wsClose();

  /// True from a connect until the channel is closed: by wsClose, by the peer, or by the channel
  /// itself for a protocol error (a masked frame among them) or an oversized message.
  bool connected() const { return connected_; }
  /// The size above which an incoming message closes the channel (kWsMaxMessageBytes by
  /// default); it applies to channels connected from now on.
  void setWsMaxMessageBytes(qint64 bytes) { wsMaxMessageBytes_ = bytes; }
  /// The open channel, or null before the first connect and after a close.
  WsChannel *channel() const { return channel_; }

 protected:
  /// Called with each newly connected channel; connect to its message and disconnected signals
  /// here, with the channel as context. Messages (and the end) arrive from the next event loop
  /// turn on, never before this call. The channel stays valid until the event loop turn after
  /// it was closed: by then connected() is false, channel() null and wsNoti called.
  virtual void wsProc(WsChannel *channel);
  /// Called after a connect and after a close.
  virtual void wsNoti();

  QNetworkAccessManager client;

 private:
  QCoro::Task<> wsAttempt();
  // The channel closed without wsClose (the peer, a protocol error): forget it and notify.
  void wsLost(WsChannel *channel);

  RequestScope requests_;
  WsOpener wsGen_;
  QPointer<WsChannel> channel_;
  bool connected_ = false;
  bool reconnectPending_ = false;
  int attempting_ = 0;  // attempts whose opener has not answered yet
  qint64 wsMaxMessageBytes_ = kWsMaxMessageBytes;
};

/// Sends `filePath` as a multipart POST to `address`, under the form field `fieldName` with the
/// file's own name. Fails unless the answer's status is exactly 200 ("failed to upload file[status:N]"),
/// and before sending when the file cannot be read.
QCoro::Task<> uploadFile(QString address, QString fieldName, QString filePath);

/// Downloads `address` into `filePath` and returns the number of bytes of the body (decoded).
/// The body streams into a temporary file beside the target, which replaces the target only when
/// the whole body has arrived intact: a non-2xx answer (HttpError), a transport error, a body
/// shorter than announced, a broken or cut-short compressed stream, a body larger than
/// `limits.maxBytes`, a pause longer than `limits.idleMs` or a transfer longer than
/// `limits.totalMs` fails and leaves the target as it was.
QCoro::Task<qint64> httpDownload(QString address, QString filePath,
                                 HttpLimits limits = {kDownloadFileMaxBytes});

/// Downloads `address` into memory, with the same rules as httpDownload.
QCoro::Task<QByteArray> httpDownloadBuf(QString address, HttpLimits limits = {kDownloadBufMaxBytes});
