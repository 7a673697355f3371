#include "cobase/coHttp.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStringDecoder>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/http_body.h"
#include "cobase/http_get.h"
#include "cobase/transport_error.h"

namespace {

std::runtime_error failure(const QString &text) {
  return std::runtime_error(text.toStdString());
}

bool isSuccess(int status) {
  return status >= 200 && status <= 299;
}

int statusOf(const QNetworkReply &reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Errors of the transfer itself. Qt sets an error for every answer of 400 and above too; those
// are answers, reported as HttpError. Below 400 any error is real, also the content errors Qt
// raises for a 200 whose body it could not read.
bool isTransportError(const QNetworkReply &reply) {
  return reply.error() != QNetworkReply::NoError && statusOf(reply) < 400;
}

// Decodes a body by the character set its content type names; UTF-8 when it names none or one
// that is not known here.
QString decodeBody(const QString &contentType, const QByteArray &bytes) {
  for (const QString &param : contentType.split(u';')) {
    const QString p = param.trimmed();
    if (!p.startsWith(u"charset=", Qt::CaseInsensitive)) continue;
    QString name = p.mid(8).trimmed();
    name.remove(u'"');
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return QString::fromUtf8(bytes);
}

// A request whose answer we decode ourselves: naming the encodings keeps Qt from decoding them
// (it would take a cut-short stream for a whole one).
QNetworkRequest requestFor(const QUrl &address) {
  QNetworkRequest request(address);
  request.setRawHeader("Accept-Encoding", HttpBodyDecoder::kAcceptEncoding);
  return request;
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

  /// Aborts the reply with `reason` when it has taken `ms` in all (on CoClock).
  void setTimeout(int ms, const QString &reason) { arm(total_, ms, reason); }
  /// Ends the transfer; `finish` then fails with `reason`.
  void abort(const QString &reason) {
    if (abortReason_.isEmpty()) abortReason_ = reason;
    if (reply_) reply_->abort();
  }

  /// Waits for the answer and returns its status; fails on an abort or a transport error.
  QCoro::Task<int> finish() {
    if (reply_ && !reply_->isFinished()) {
      auto replyAwaiter = qCoro(reply_.data());
      co_await replyAwaiter.waitForFinished();
    }
    total_.stop();
    if (!abortReason_.isEmpty()) throw failure(abortReason_);
    if (!reply_) throw failure(QStringLiteral("the request was dropped"));
    if (statusOf(*reply_) == 0 || isTransportError(*reply_)) {
      if (const int os = osErrorOf(reply_->error())) throw TransportError(os, reply_->errorString());
      throw failure(reply_->errorString());
    }
    co_return statusOf(*reply_);
  }

 private:
  void arm(CoTimer &timer, int ms, const QString &reason) {
    QObject::connect(&timer, &CoTimer::timeout, [this, reason] { abort(reason); });
    timer.setSingleShot(true);
    timer.start(ms);
  }

  QPointer<QNetworkReply> reply_;
  CoTimer total_;
  QString abortReason_;
};

using BodySink = std::function<void(const QByteArray &)>;

// Fails when an announced length is larger than the cap, before any of the body is read.
void checkAnnounced(std::optional<qint64> announced, qint64 maxBytes) {
  if (announced && *announced > maxBytes)
    throw failure(
        QStringLiteral("the answer of %1 bytes is larger than %2 bytes").arg(*announced).arg(maxBytes));
}

// The body of one answer on its way to its reader: its content encoding undone under the cap, a
// 2xx body handed to `sink` (which throws when it cannot take it), any other kept in `errorBody`
// for the answer's HttpError.
class BodyIntake {
 public:
  BodyIntake(qint64 maxBytes, BodySink sink) : maxBytes_(maxBytes), sink_(std::move(sink)) {}

  /// The head of the answer that carries the body has arrived.
  void begin(int status, std::optional<qint64> announced, const QByteArray &contentEncoding,
             const QByteArray &contentType = {}) {
    this->contentType = QString::fromLatin1(contentType);
    checkAnnounced(announced, maxBytes_);
    status_ = status;
    decoder_ = std::make_unique<HttpBodyDecoder>(contentEncoding, maxBytes_);
  }
  bool begun() const { return decoder_ != nullptr; }
  qint64 maxBytes() const { return maxBytes_; }
  void take(const QByteArray &wire) {
    const QByteArray bytes = decoder_->decode(wire);
    if (isSuccess(status_))
      sink_(bytes);
    else
      errorBody += bytes;
  }
  /// The body has ended: a compressed one must have reached its stream's end.
  void finish() const {
    if (isSuccess(status_)) decoder_->finish();
  }
  qint64 wireBytes() const { return decoder_->wireBytes(); }

  QByteArray errorBody;
  QString contentType;  // of the answer that carries the body

 private:
  qint64 maxBytes_;
  BodySink sink_;
  int status_ = 0;
  std::unique_ptr<HttpBodyDecoder> decoder_;
};

std::optional<qint64> announcedLength(const QNetworkReply &reply) {
  const QVariant v = reply.header(QNetworkRequest::ContentLengthHeader);
  return v.isValid() ? std::optional(v.toLongLong()) : std::nullopt;
}

// Runs `reply` (an answer of Qt's client) to its end through `intake` and returns its status.
// Fails on a transport error or time-out, a broken or cut-short encoding, a body larger than the
// cap or shorter than announced.
QCoro::Task<int> receive(ReplyHold &reply, BodyIntake &intake) {
  // The intake begins with the first bytes of the body, so it follows the headers of the answer
  // that carries them (not those of a redirect followed on the way).
  auto take = [&] {
    if (!intake.begun())
      intake.begin(statusOf(*reply), announcedLength(*reply), reply->rawHeader("Content-Encoding"));
    intake.take(reply->readAll());
  };
  // Inside Qt's signals a failure ends the transfer; finish() then reports it.
  auto orAbort = [&](auto step) {
    return [&reply, step] {
      try {
        step();
      } catch (const std::exception &e) {
        reply.abort(QString::fromUtf8(e.what()));
      }
    };
  };
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), orAbort([&] {
                     const int status = statusOf(*reply);
                     // A too large answer fails at once.
                     if (status < 300 || status >= 400)
                       checkAnnounced(announcedLength(*reply), intake.maxBytes());
                   }));
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), orAbort(take));
  const int status = co_await reply.finish();
  reply->disconnect(reply.get());
  take();
  intake.finish();
  // 204 and 304 answers carry no body whatever length they announce.
  const bool hasBody = status != 204 && status != 304;
  const std::optional<qint64> announced = announcedLength(*reply);
  if (hasBody && announced && *announced != intake.wireBytes())
    throw failure(
        QStringLiteral("the answer ended after %1 of %2 bytes").arg(intake.wireBytes()).arg(*announced));
  co_return status;
}

// Runs `request` to `address` through our own framing, so a body cut short or framed wrongly is
// never taken for a whole one, with its body through `intake`. A 2xx body reaches the intake's
// sink; any other status is an HttpError with the answer's body.
QCoro::Task<> fetchInto(QUrl address, FramedRequest request, FramedTimeouts timeouts, BodyIntake &intake,
                        RequestScope *scope = nullptr) {
  FramedSink sink{[&](const HttpAnswerReader::Head &h) {
                    intake.begin(h.status, h.length, h.field("Content-Encoding"), h.field("Content-Type"));
                  },
                  [&](const QByteArray &wire) { intake.take(wire); }};
  const HttpAnswerReader::Head head =
      co_await framedFetch(address, std::move(request), std::move(timeouts), std::move(sink), scope);
  intake.finish();
  if (!isSuccess(head.status)) throw HttpError(head.status, decodeBody(intake.contentType, intake.errorBody));
}

// Streams the body of a GET for `address` into `sink` and returns the count of bytes.
QCoro::Task<qint64> downloadInto(QString address, QIODevice &sink, HttpLimits limits) {
  qint64 received = 0;
  BodyIntake intake(limits.maxBytes, [&](const QByteArray &bytes) {
    if (sink.write(bytes) != bytes.size())
      throw failure(QStringLiteral("cannot write: ") + sink.errorString());
    received += bytes.size();
  });
  FramedTimeouts timeouts{
      limits.idleMs,
      QStringLiteral("the download of %1 had no data for %2 seconds").arg(address).arg(limits.idleMs / 1000),
      limits.totalMs,
      QStringLiteral("the download of %1 did not complete within %2 seconds")
          .arg(address)
          .arg(limits.totalMs / 1000)};
  QUrl url(address);
  FramedRequest request;
  co_await fetchInto(std::move(url), std::move(request), std::move(timeouts), intake);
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

QCoro::Task<std::unique_ptr<WsChannel>> wsOpen(QNetworkRequest request) {
  auto ws = std::make_unique<WsChannel>(HttpConn::kWsMaxMessageBytes);
  co_await ws->open(std::move(request));
  co_return ws;
}

HttpConn::HttpConn(QObject *parent) : QObject(parent) {}

HttpConn::~HttpConn() {
  // The subclass is gone already: the channel's last signals must reach nobody.
  if (!channel_) return;
  channel_->disconnect();
  delete channel_;
}

QCoro::Task<QString> HttpConn::httpPost(QUrl address, QString body, qint64 maxAnswerBytes) {
  QByteArray answer;
  BodyIntake intake(maxAnswerBytes, [&](const QByteArray &bytes) { answer += bytes; });
  // A command that gets no whole answer within the time-out has failed, whether the server is
  // silent or drip-feeds it.
  const QString late = QStringLiteral("no answer within %1 seconds").arg(kPostTimeoutMs / 1000);
  // Named before the co_await: g++ 12 mishandles class temporaries among a co_await's arguments.
  FramedRequest request{"POST", "application/json; charset=utf-8", body.toUtf8()};
  FramedTimeouts timeouts{kPostTimeoutMs, late, kPostTimeoutMs, late};
  co_await fetchInto(address, std::move(request), std::move(timeouts), intake, &requests_);
  co_return decodeBody(intake.contentType, answer);
}

QCoro::Task<> HttpConn::wsInit(WsOpener opener) {
  wsGen_ = std::move(opener);
  co_await wsAttempt();
}

QCoro::Task<> HttpConn::wsAttempt() {
  Q_ASSERT(wsGen_);
  QPointer<HttpConn> self(this);
  const WsOpener open = wsGen_;  // a copy: wsInit may replace the opener while this one runs
  std::unique_ptr<WsChannel> ws;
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
  ws->setParent(this);  // freed with the connection at the latest
  if (channel_) {       // another attempt connected first: this channel goes unused
    ws.release()->deleteLater();
    co_return;
  }
  ws->setMaxAllowedIncomingMessageSize(wsMaxMessageBytes_);
  channel_ = ws.release();
  // Connected before wsProc, so the state is true by the time the subclass hears of the end.
  connect(channel_, &WsChannel::disconnected, this, [this, ch = channel_.data()] { wsLost(ch); });
  Cl::g().printLog(QStringLiteral("ws connected"));
  connected_ = true;
  wsProc(channel_);
  wsNoti();
  if (channel_) channel_->startReading();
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
  QPointer<WsChannel> ch = channel_;
  channel_ = nullptr;
  connected_ = false;
  QPointer<HttpConn> self(this);
  if (ch->state() != QAbstractSocket::UnconnectedState) {
    // A peer that never answers the close handshake must not hold the close up for ever.
    CoTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &CoTimer::timeout, ch, &WsChannel::abort);
    auto closed = qCoro(ch.data(), &WsChannel::disconnected);
    guard.start(kReconnectDelayMs);
    ch->close();
    co_await closed;
  }
  if (ch) ch->deleteLater();
  if (self) wsNoti();
}

void HttpConn::wsLost(WsChannel *ch) {
  if (ch != channel_) return;  // closed by wsClose, which forgot it first
  channel_ = nullptr;
  connected_ = false;
  ch->deleteLater();
  wsNoti();
}

void HttpConn::wsProc(WsChannel *) {}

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
  ReplyHold reply(client.post(requestFor(QUrl(address)), form.get()));
  form.release()->setParent(reply.get());
  BodyIntake intake(kPostAnswerMaxBytes, [](const QByteArray &) {});
  const int status = co_await receive(reply, intake);
  if (status != 200) throw failure(QStringLiteral("failed to upload file[status:%1]").arg(status));
}

QCoro::Task<qint64> httpDownload(QString address, QString filePath, HttpLimits limits) {
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly))
    throw failure(QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()));
  const qint64 count = co_await downloadInto(address, file, limits);
  if (!file.commit()) throw failure(QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString()));
  co_return count;
}

QCoro::Task<QByteArray> httpDownloadBuf(QString address, HttpLimits limits) {
  QByteArray bytes;
  QBuffer sink(&bytes);
  sink.open(QIODevice::WriteOnly);
  co_await downloadInto(address, sink, limits);
  co_return bytes;
}
