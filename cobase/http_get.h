#pragma once
// A request read through our own HTTP/1.1 framing (HttpAnswerReader) on a plain or TLS
// connection, for downloads and command posts: Qt's client takes some chunked bodies cut short,
// or with a chunk-size line it cannot read, for whole ones, and gives no sign of it. A GET
// follows redirects (at most kMaxRedirects, never from https to http); a POST takes a redirect
// for its answer. The connection honours the application's proxy and TLS checks the peer as
// QSslSocket does.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "cobase/http_framing.h"

/// What a framed request may take: the longest pause between two pieces of the answer and the
/// time of the whole transfer, each with the text its failure carries.
struct FramedTimeouts {
  int idleMs;
  QString idleReason;
  int totalMs;
  QString totalReason;
};

/// Where the final answer goes: `onHead` once, when its head has arrived, then `onBody` with each
/// piece of its body (framing undone, content encoding not). Either may throw to end the request.
struct FramedSink {
  std::function<void(const HttpAnswerReader::Head &)> onHead;
  std::function<void(const QByteArray &)> onBody;
};

/// What is sent: a GET, or a POST of `body` with its Content-Type.
struct FramedRequest {
  QByteArray method = "GET";
  QByteArray contentType;
  QByteArray body;
};

inline constexpr int kMaxRedirects = 20;

/// The request line and Host field of a request of `method` to `url` (http, https, ws or wss),
/// each ending in CR LF: "GET /path?query HTTP/1.1\r\nHost: host[:port]\r\n".
QByteArray httpRequestStart(const QByteArray &method, const QUrl &url);

/// The requests of one owner: `abortAll` ends every one still running at once, inside the call,
/// each failing with `DisposedError`, so that their awaiters unwind while the owner still exists.
class RequestScope : public QObject {
  Q_OBJECT
 public:
  void abortAll() { emit aborting(); }

 signals:
  void aborting();
};

/// Sends `request` to `url` and runs it to the end of its final answer; returns that answer's
/// head. Fails with std::runtime_error on a transport or TLS error, a broken or cut-short
/// answer, a time-out, a redirect that is unsafe or one too many, or whatever a sink throws;
/// with `DisposedError` when `scope` aborts it.
QCoro::Task<HttpAnswerReader::Head> framedFetch(QUrl url, FramedRequest request, FramedTimeouts timeouts,
                                                FramedSink sink, RequestScope *scope = nullptr);
