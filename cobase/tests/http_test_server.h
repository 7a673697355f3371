#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it reads each request whole and answers with the
// raw bytes its handler returns, then closes the connection. An empty answer holds the connection
// open without answering. Given a TLS configuration it speaks https.
#include <QHostAddress>
#include <QMap>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

struct TestHttpRequest {
  QByteArray method;
  QByteArray path;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

class TestHttpServer : public QObject {
 public:
  using Handler = std::function<QByteArray(const TestHttpRequest &)>;

  explicit TestHttpServer(Handler handler, std::optional<QSslConfiguration> tls = std::nullopt)
      : handler_(std::move(handler)), scheme_(tls ? "https" : "http") {
    if (tls) {
      auto server = std::make_unique<QSslServer>();
      server->setSslConfiguration(*tls);
      server_ = std::move(server);
    } else {
      server_ = std::make_unique<QTcpServer>();
    }
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket *s = server_->nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
      }
    });
  }

  QString url(const QString &path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(server_->serverPort()).arg(path);
  }

  /// A complete answer with a matching Content-Length.
  static QByteArray answer(int status, const QByteArray &body, const QByteArray &type = "text/plain") {
    return head(status, type, body.size()) + body;
  }
  /// The status line and headers of an answer announcing `length` body bytes.
  static QByteArray head(int status, const QByteArray &type, qint64 length) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
  }

  QList<TestHttpRequest> requests;
  /// Connections whose handler answered nothing (yet): a test may write to them.
  QList<QTcpSocket *> held;

 private:
  void onData(QTcpSocket *s) {
    QByteArray &buf = pending_[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    TestHttpRequest req;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0)
        req.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = req.headers.value("content-length", "0").toLongLong();
    if (buf.size() < end + 4 + length) return;
    req.body = buf.mid(end + 4, length);
    pending_.remove(s);
    requests.append(req);
    const QByteArray reply = handler_(req);
    if (reply.isEmpty()) {
      held.append(s);
      return;
    }
    s->write(reply);
    s->disconnectFromHost();
  }

  Handler handler_;
  QString scheme_;
  std::unique_ptr<QTcpServer> server_;
  QMap<QTcpSocket *, QByteArray> pending_;
};
