#pragma once
// A protocol client made of the application's own message classes over Qt's HTTP client and
// QWebSocket, against an in-process server on 127.0.0.1 and a free port. If the client's
// readers accept a reply, its shape is right.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QWebSocket>

#include "testing/wait_for.h"
#include "vxproto/wire.h"
#include "vxserver/server.h"

namespace vxserver {

/// The server of a test, with its log lines kept.
class ServerFixture : public ::testing::Test {
 protected:
  explicit ServerFixture(Limits limits = {}, PwHashCost cost = PwHashCost::minimum()) {
    ServerOptions o;
    o.dataDir = tmp.path().toStdString();
    o.pwCost = cost;
    o.limits = limits;
    o.log = [this](const std::string &line) { log.push_back(line); };
    server = std::make_unique<VxServer>(o);
    QString error;
    EXPECT_TRUE(server->start(&error)) << error.toStdString();
    base = QString::fromStdString(server->baseUrl());
  }
  std::string allLog() const {
    std::string all;
    for (const std::string &l : log) all += l + "\n";
    return all;
  }

  QTemporaryDir tmp;
  std::vector<std::string> log;
  std::unique_ptr<VxServer> server;
  QString base;
};

/// The result of a raw HTTP exchange.
struct HttpAnswer {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

class ProtoClient {
 public:
  explicit ProtoClient(QString base) : base_(std::move(base)) {}

  /// Posts a command map with the envelope's "session" and returns the reply map.
  Json postMap(Json map) {
    map["session"] = session ? Json(session->toStdString()) : Json(nullptr);
    const HttpAnswer a = post(base_ + "/cmd", QByteArray::fromStdString(map.dump()));
    EXPECT_EQ(a.status, 200) << map.value("type", "");
    return Json::parse(a.body.toStdString(), nullptr, false);
  }

  /// Sends a command and reads the reply with the command's own reader; an error reply fails.
  template <class C>
  typename C::Result send(const C &cmd) {
    const Json reply = postMap(cmd.toJson());
    if (!reply.is_object() || reply.contains("err"))
      throw std::runtime_error(std::string(C::kType) + " failed: " + reply.dump());
    return C::genRes(reply);
  }

  /// The error key of a command that must fail.
  template <class C>
  std::string errorOf(const C &cmd) {
    const Json reply = postMap(cmd.toJson());
    EXPECT_TRUE(reply.contains("err") && reply["err"].is_string()) << reply.dump();
    return reply.value("key", std::string());
  }

  HttpAnswer post(const QString &url, const QByteArray &body) {
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
    return finish(nam.post(req, body));
  }
  HttpAnswer get(const QString &url) { return finish(nam.get(QNetworkRequest{QUrl(url)})); }
  HttpAnswer upload(const QString &url, const QString &fileName, const QByteArray &bytes) {
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"binaryFile\"; filename=\"" + fileName + "\"");
    part.setBody(bytes);
    multi->append(part);
    QNetworkReply *r = nam.post(QNetworkRequest{QUrl(url)}, multi);
    multi->setParent(r);
    return finish(r);
  }

  /// Signs up (when new) and in; the session is then signed in.
  void signIn(const QString &email, const QString &pw = QStringLiteral("password1"));

  QNetworkAccessManager nam;
  std::optional<QString> session;
  QString cookie;

 private:
  static HttpAnswer finish(QNetworkReply *r) {
    EXPECT_TRUE(waitFor([r] { return r->isFinished(); }));
    HttpAnswer a{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll(), r->error()};
    r->deleteLater();
    return a;
  }
  QString base_;
};

/// A notice socket opened like the client's: "ws://" + host + "/ws" with the header "auth".
class NoticeSocket {
 public:
  NoticeSocket(const QString &base, const std::optional<QString> &session) {
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [this](const QString &t) {
      frames.push_back(Json::parse(t.toStdString(), nullptr, false));
    });
    QObject::connect(&ws, &QWebSocket::disconnected, [this] { closed = true; });
    QNetworkRequest req{QUrl(QString(base).replace("http://", "ws://") + "/ws")};
    if (session) req.setRawHeader("auth", session->toUtf8());
    ws.open(req);
  }
  bool waitOpen() {
    return waitFor([this] { return ws.state() == QAbstractSocket::ConnectedState; });
  }
  /// The next frame, waiting for it.
  std::optional<Json> next(int ms = 60000) {
    if (!waitFor([this] { return taken < frames.size(); }, ms)) return std::nullopt;
    return frames[taken++];
  }
  /// The next frame of `type`, passing over others.
  std::optional<Json> nextOf(const std::string &type, int ms = 60000) {
    for (;;) {
      std::optional<Json> f = next(ms);
      if (!f || f->value("type", "") == type) return f;
    }
  }

  QWebSocket ws;
  std::vector<Json> frames;
  size_t taken = 0;
  bool closed = false;
};

}  // namespace vxserver
