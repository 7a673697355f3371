#pragma once
// A GET read through our own HTTP/1.1 framing (HttpAnswerReader) on a plain or TLS connection,
// for downloads: Qt's client takes some chunked bodies cut short for whole ones, and gives no
// sign of it. Redirects are followed (at most kMaxRedirects, never from https to http), the
// connection honours the application's proxy and TLS checks the peer as QSslSocket does.
#include <qcoro/qcorotask.h>
#include <QString>
#include <QUrl>
#include <functional>

#include "cobase/http_framing.h"

/// What a framed GET may take: the longest pause between two pieces of the answer and the time
/// of the whole transfer, each with the text its failure carries.
struct FramedGetTimeouts {
  int idleMs;
  QString idleReason;
  int totalMs;
  QString totalReason;
};

/// Where the final answer goes: `onHead` once, when its head has arrived, then `onBody` with each
/// piece of its body (framing undone, content encoding not). Either may throw to end the GET.
struct FramedGetSink {
  std::function<void(const HttpAnswerReader::Head &)> onHead;
  std::function<void(const QByteArray &)> onBody;
};

inline constexpr int kMaxRedirects = 20;

/// Runs the GET of `url` to the end of its final answer and returns that answer's head. Fails
/// with std::runtime_error on a transport or TLS error, a broken or cut-short answer, a time-out,
/// a redirect that is unsafe or one too many, or whatever a sink throws.
QCoro::Task<HttpAnswerReader::Head> framedGet(QUrl url, FramedGetTimeouts timeouts, FramedGetSink sink);
