#include "cobase/http_get.h"

#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>

#include "cobase/clock.h"
#include "cobase/errormsg.h"
#include "cobase/http_body.h"
#include "cobase/transport_error.h"

namespace {

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray requestText(const QUrl &url, const FramedRequest &request) {
  QByteArray text = httpRequestStart(request.method, url) +
                    "Accept-Encoding: " + HttpBodyDecoder::kAcceptEncoding + "\r\nConnection: close\r\n";
  if (request.method != "GET") {
    if (!request.contentType.isEmpty()) text += "Content-Type: " + request.contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
  }
  return text + "\r\n" + request.body;
}

// One request with its hops: each hop is one connection and one answer. It ends once (`ended`),
// with `error` empty on success, and then resumes the coroutine awaiting `End`.
class FramedTransfer : public QObject {
  Q_OBJECT
 public:
  FramedTransfer(FramedRequest request, FramedTimeouts timeouts, FramedSink sink)
      : request_(std::move(request)), timeouts_(std::move(timeouts)), sink_(std::move(sink)) {
    for (const auto &[timer, reasonRef] :
         {std::pair{&idle_, &timeouts_.idleReason}, std::pair{&total_, &timeouts_.totalReason}}) {
      timer->setSingleShot(true);
      // A structured binding is named again before a lambda takes it: C++20 allows the capture,
      // clang 14 does not.
      const QString *reason = reasonRef;
      connect(timer, &CoTimer::timeout, this, [this, reason] { fail(*reason); });
    }
  }
  ~FramedTransfer() override { dropSocket(); }

  void start(const QUrl &url) {
    total_.start(timeouts_.totalMs);
    hop(url);
  }
  /// Ends the transfer now as failed (its owner is going), and resumes its awaiter inside this
  /// call, so that it unwinds while the owner still exists. Nothing of the transfer is touched
  /// after that resumption: the awaiter's frame, which holds the transfer, may be gone by then.
  void abort() {
    resumeAtOnce_ = true;
    fail(QStringLiteral("aborted"));
  }

  /// Awaits the end: resumed through the event loop (the end may come from inside one of the
  /// socket's signals), or at once for an abort.
  struct End {
    FramedTransfer &transfer;
    bool await_ready() const noexcept { return transfer.ended; }
    void await_suspend(std::coroutine_handle<> h) noexcept { transfer.waiter_ = h; }
    void await_resume() const noexcept {}
  };

  bool ended = false;
  QString error;
  int osError = 0;  // the socket's error number when the transport failed, else 0
  HttpAnswerReader::Head head;

 private:
  void hop(const QUrl &url) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
      fail(
          QStringLiteral("cannot reach %1: only http and https addresses are supported").arg(url.toString()));
      return;
    }
    url_ = url;
    reader_ = HttpAnswerReader();
    redirectTo_.reset();
    headTaken_ = false;
    socket_ = new QSslSocket(this);
    const QByteArray request = requestText(url, request_);
    auto send = [this, request] { socket_->write(request); };
    connect(socket_, &QSslSocket::readyRead, this, &FramedTransfer::onData);
    connect(socket_, &QSslSocket::disconnected, this, &FramedTransfer::onClosed);
    connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
      // The peer closing is the end of the answer, judged by its framing when `disconnected` comes.
      if (e != QAbstractSocket::RemoteHostClosedError) fail(socket_->errorString(), osErrorOf(e));
    });
    idle_.start(timeouts_.idleMs);
    if (url.scheme() == u"https") {
      connect(socket_, &QSslSocket::encrypted, this, send);
      socket_->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
      connect(socket_, &QSslSocket::connected, this, send);
      socket_->connectToHost(url.host(), quint16(url.port(80)));
    }
  }

  void onData() {
    if (ended || !socket_) return;
    idle_.start(timeouts_.idleMs);
    try {
      const QByteArray body = reader_.feed(socket_->readAll());
      if (!headTaken_ && reader_.hasHead()) {
        headTaken_ = true;
        const QByteArray location = reader_.head().field("Location");
        // A redirect of a POST is its answer: the command is not sent again elsewhere.
        if (request_.method == "GET" && isRedirect(reader_.head().status) && !location.isEmpty())
          redirectTo_ = url_.resolved(QUrl::fromEncoded(location));
        else
          sink_.onHead(reader_.head());
      }
      if (!redirectTo_ && !body.isEmpty()) sink_.onBody(body);
      if (reader_.done()) answerEnded();
    } catch (const std::exception &e) {
      fail(QString::fromUtf8(e.what()));
    }
  }

  void onClosed() {
    if (ended || !socket_) return;
    if (socket_->bytesAvailable() > 0) onData();
    if (ended || reader_.done()) return;
    try {
      reader_.end();
    } catch (const std::exception &e) {
      fail(QString::fromUtf8(e.what()));
      return;
    }
    answerEnded();
  }

  void answerEnded() {
    dropSocket();
    if (!redirectTo_) {
      head = reader_.head();
      end();
      return;
    }
    const QUrl next = *redirectTo_;
    if (url_.scheme() == u"https" && next.scheme() == u"http") {
      fail(QStringLiteral("refused the redirect of %1 to the unencrypted %2")
               .arg(url_.toString(), next.toString()));
      return;
    }
    if (++redirects_ > kMaxRedirects) {
      fail(QStringLiteral("more than %1 redirects from %2").arg(kMaxRedirects).arg(url_.toString()));
      return;
    }
    hop(next);
  }

  void fail(const QString &why, int socketOsError = 0) {
    if (ended) return;
    error = why.isEmpty() ? QStringLiteral("the download failed") : why;
    osError = socketOsError;
    dropSocket();
    end();
  }

  // The last thing any path of the transfer does: after it, the transfer may be destroyed.
  void end() {
    ended = true;
    idle_.stop();
    total_.stop();
    const std::coroutine_handle<> waiter = std::exchange(waiter_, {});
    if (!waiter) return;
    if (resumeAtOnce_)
      waiter.resume();
    else
      QMetaObject::invokeMethod(
          this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
  }

  void dropSocket() {
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();  // it may be inside one of its own signals
    socket_ = nullptr;
  }

  FramedRequest request_;
  FramedTimeouts timeouts_;
  FramedSink sink_;
  QPointer<QSslSocket> socket_;
  QUrl url_;
  HttpAnswerReader reader_;
  std::optional<QUrl> redirectTo_;
  bool headTaken_ = false;
  int redirects_ = 0;
  CoTimer idle_;
  CoTimer total_;
  std::coroutine_handle<> waiter_;
  bool resumeAtOnce_ = false;
};

}  // namespace

QByteArray httpRequestStart(const QByteArray &method, const QUrl &url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  const int defaultPort = url.scheme() == u"https" || url.scheme() == u"wss" ? 443 : 80;
  if (url.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(url.port());
  return method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
}

QCoro::Task<HttpAnswerReader::Head> framedFetch(QUrl url, FramedRequest request, FramedTimeouts timeouts,
                                                FramedSink sink, RequestScope *scope) {
  FramedTransfer transfer(std::move(request), std::move(timeouts), std::move(sink));
  bool aborted = false;
  if (scope)
    QObject::connect(scope, &RequestScope::aborting, &transfer, [&transfer, &aborted] {
      aborted = true;
      transfer.abort();
    });
  transfer.start(url);
  // An address refused at once has ended already; otherwise nothing ends before the event loop
  // runs, so waiting from here misses no signal.
  FramedTransfer::End ended{transfer};
  co_await ended;
  if (aborted) throw DisposedError("the request was aborted: its owner was disposed");
  if (transfer.osError != 0) throw TransportError(transfer.osError, transfer.error);
  if (!transfer.error.isEmpty()) throw std::runtime_error(transfer.error.toStdString());
  co_return transfer.head;
}

#include "http_get.moc"
