#include "cobase/coHttp.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorowebsocket.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStringDecoder>

#include "cobase/cl.h"
#include "cobase/clock.h"

namespace {

// A download may pause this long between two chunks before it fails.
constexpr int kDownloadIdleMs = 10'000'000;

std::runtime_error failure(const QString &text) {
  return std::runtime_error(text.toStdString());
}

bool isSuccess(int status) {
  return status >= 200 && status <= 299;
}

int statusOf(const QNetworkReply &reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Errors of the connection itself, as opposed to the ones Qt derives from an HTTP status.
bool isTransportError(const QNetworkReply &reply) {
  const QNetworkReply::NetworkError e = reply.error();
  switch (e) {
    // Qt reports the statuses 400, 407 and 418 with codes it also uses for connection errors.
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return statusOf(reply) < 400;
    default:
      return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied) ||
             (e >= QNetworkReply::ProtocolUnknownError && e < QNetworkReply::InternalServerError);
  }
}

// Decodes a body by the character set its content type names; UTF-8 when it names none or one
// that is not known here.
QString decodeBody(const QNetworkReply &reply, const QByteArray &bytes) {
  const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
  for (const QString &param : type.split(u';')) {
    const QString p = param.trimmed();
    if (!p.startsWith(u"charset=", Qt::CaseInsensitive)) continue;
    QString name = p.mid(8).trimmed();
    name.remove(u'"');
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return QString::fromUtf8(bytes);
}

// Owns a reply for one coroutine: disconnects and disposes of it when the coroutine ends, and
// survives the manager deleting it first.
class ReplyHold {
 public:
  explicit ReplyHold(QNetworkReply *reply) : reply_(reply) {}
  ReplyHold(const ReplyHold &) = delete;
  ReplyHold &operator=(const ReplyHold &) = delete;
  ~ReplyHold() {
    if (!reply_) return;
    reply_->disconnect();
    reply_->deleteLater();
  }
  QNetworkReply &operator*() const { return *reply_; }
  QNetworkReply *operator->() const { return reply_; }
  QNetworkReply *get() const { return reply_; }

  /// Aborts the reply after `ms` on CoClock, counted again from each chunk of data when `idle`.
  void setDeadline(int ms, bool idle) {
    QObject::connect(&deadline_, &CoTimer::timeout,
                     [this, ms] { abort(QStringLiteral("no answer within %1 seconds").arg(ms / 1000)); });
    if (idle)
      QObject::connect(reply_, &QNetworkReply::readyRead, &deadline_, [this, ms] { deadline_.start(ms); });
    deadline_.setSingleShot(true);
    deadline_.start(ms);
  }

  /// Ends the transfer; `finish` then fails with `reason`.
  void abort(const QString &reason) {
    if (abortReason_.isEmpty()) abortReason_ = reason;
    if (reply_) reply_->abort();
  }

  /// Waits for the answer and returns its status; fails on an abort or a transport error.
  QCoro::Task<int> finish() {
    if (reply_ && !reply_->isFinished()) co_await qCoro(reply_.data()).waitForFinished();
    deadline_.stop();
    if (!abortReason_.isEmpty()) throw failure(abortReason_);
    if (!reply_) throw failure(QStringLiteral("the request was dropped"));
    if (statusOf(*reply_) == 0 || isTransportError(*reply_)) throw failure(reply_->errorString());
    co_return statusOf(*reply_);
  }

 private:
  QPointer<QNetworkReply> reply_;
  CoTimer deadline_;
  QString abortReason_;
};

// Streams the body of a GET for `address` into `sink` and returns the count of bytes. An error
// answer's body is kept for its HttpError and never reaches the sink.
QCoro::Task<qint64> downloadInto(QString address, QIODevice &sink) {
  QNetworkAccessManager client;
  ReplyHold reply(client.get(QNetworkRequest(QUrl(address))));
  reply.setDeadline(kDownloadIdleMs, true);
  qint64 received = 0;
  auto drain = [&] {
    if (!isSuccess(statusOf(*reply))) return;
    const QByteArray chunk = reply->readAll();
    if (sink.write(chunk) != chunk.size())
      return reply.abort(QStringLiteral("cannot write: ") + sink.errorString());
    received += chunk.size();
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
  const int status = co_await reply.finish();
  if (!isSuccess(status)) throw HttpError(status, decodeBody(*reply, reply->readAll()));
  drain();
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  if (announced.isValid() && announced.toLongLong() != received)
    throw failure(QStringLiteral("download of %1 ended after %2 of %3 bytes")
                      .arg(address, QString::number(received), QString::number(announced.toLongLong())));
  co_return received;
}

// A file name as a quoted multipart parameter: quotes and line breaks percent-encoded, so that
// the name cannot end the parameter or add header lines.
QString quotedFileName(const QString &path) {
  QString name = QFileInfo(path).fileName();
  name.replace(u'"', QStringLiteral("%22"))
      .replace(u'\r', QStringLiteral("%0D"))
      .replace(u'\n', QStringLiteral("%0A"));
  return u'"' + name + u'"';
}

}  // namespace

HttpError::HttpError(int code, const QString &body)
    : std::runtime_error(
          QStringLiteral("HttpError[code:%1] - %2").arg(QString::number(code), body).toStdString()),
      code(code),
      body(body) {}

QCoro::Task<std::unique_ptr<QWebSocket>> wsOpen(QNetworkRequest request) {
  auto ws = std::make_unique<QWebSocket>();
  const bool open = co_await qCoro(ws.get()).open(request);
  if (!open)
    throw failure(QStringLiteral("cannot open %1: %2").arg(request.url().toString(), ws->errorString()));
  co_return ws;
}

HttpConn::HttpConn(QObject *parent) : QObject(parent) {}

HttpConn::~HttpConn() {
  // The subclass is gone already: the channel's last signals must reach nobody.
  if (!channel_) return;
  channel_->disconnect();
  delete channel_;
}

QCoro::Task<QString> HttpConn::httpPost(QUrl address, QString body) {
  QNetworkRequest request(address);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
  // A redirect is an answer outside 200-299 like any other: it is the caller's to handle.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  ReplyHold reply(client.post(request, body.toUtf8()));
  reply.setDeadline(kPostTimeoutMs, false);
  const int status = co_await reply.finish();
  const QString text = decodeBody(*reply, reply->readAll());
  if (!isSuccess(status)) throw HttpError(status, text);
  co_return text;
}

QCoro::Task<> HttpConn::wsInit(WsOpener opener) {
  wsGen_ = std::move(opener);
  co_await wsAttempt();
}

QCoro::Task<> HttpConn::wsAttempt() {
  Q_ASSERT(wsGen_);
  QPointer<HttpConn> self(this);
  const WsOpener open = wsGen_;  // a copy: wsInit may replace the opener while this one runs
  std::unique_ptr<QWebSocket> ws;
  ++attempting_;
  try {
    ws = co_await open();
  } catch (const std::exception &) {
    // Failures to open are not reported: the next attempt follows in 5 seconds.
  }
  if (!self) co_return;
  --attempting_;
  if (!ws) {
    if (!connected_) wsReconnect();  // runs on by itself; this attempt has ended
    co_return;
  }
  if (channel_) {  // another attempt connected first: this channel goes unused
    ws.release()->deleteLater();
    co_return;
  }
  ws->setParent(this);
  channel_ = ws.release();
  Cl::g().printLog(QStringLiteral("ws connected"));
  connected_ = true;
  wsProc(channel_);
  wsNoti();
}

QCoro::Task<> HttpConn::wsReconnect() {
  if (reconnectPending_) co_return;
  reconnectPending_ = true;
  QPointer<HttpConn> self(this);
  co_await wsClose();
  if (!self) co_return;
  co_await CoTimer::delay(kReconnectDelayMs);
  if (!self) co_return;
  reconnectPending_ = false;
  // A wsInit during the wait has connected already, or is still opening (and reconnects itself
  // should it fail).
  if (connected_ || attempting_ > 0) co_return;
  co_await wsAttempt();
}

QCoro::Task<> HttpConn::wsClose() {
  if (!channel_) co_return;
  QPointer<QWebSocket> ch = channel_;
  channel_ = nullptr;
  connected_ = false;
  QPointer<HttpConn> self(this);
  if (ch->state() != QAbstractSocket::UnconnectedState) {
    // A peer that never answers the close handshake must not hold the close up for ever.
    CoTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &CoTimer::timeout, ch, &QWebSocket::abort);
    auto closed = qCoro(ch.data(), &QWebSocket::disconnected);
    guard.start(kReconnectDelayMs);
    ch->close();
    co_await closed;
  }
  if (ch) ch->deleteLater();
  if (self) wsNoti();
}

void HttpConn::wsProc(QWebSocket *) {}

void HttpConn::wsNoti() {}

QCoro::Task<> uploadFile(QString address, QString fieldName, QString filePath) {
  auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  auto *file = new QFile(filePath, form.get());
  if (!file->open(QIODevice::ReadOnly))
    throw failure(QStringLiteral("cannot read %1: %2").arg(filePath, file->errorString()));
  QHttpPart part;
  part.setHeader(
      QNetworkRequest::ContentDispositionHeader,
      QStringLiteral("form-data; name=\"%1\"; filename=%2").arg(fieldName, quotedFileName(filePath)));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  part.setBodyDevice(file);
  form->append(part);

  QNetworkAccessManager client;
  ReplyHold reply(client.post(QNetworkRequest(QUrl(address)), form.get()));
  form.release()->setParent(reply.get());
  const int status = co_await reply.finish();
  if (status != 200) throw failure(QStringLiteral("failed to upload file[status:%1]").arg(status));
}

QCoro::Task<qint64> httpDownload(QString address, QString filePath) {
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly))
    throw failure(QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()));
  const qint64 count = co_await downloadInto(address, file);
  if (!file.commit()) throw failure(QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()));
  co_return count;
}

QCoro::Task<QByteArray> httpDownloadBuf(QString address) {
  QByteArray bytes;
  QBuffer sink(&bytes);
  sink.open(QIODevice::WriteOnly);
  co_await downloadInto(address, sink);
  co_return bytes;
}
