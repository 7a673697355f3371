#include "vxserver/http_front.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

#include "vxserver/files.h"
#include "vxserver/http_request.h"
#include "vxserver/ws_hub.h"

namespace vxserver {

namespace {

const char *reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    case 501:
      return "Not Implemented";
    default:
      return "Error";
  }
}

// A transfer token in a path: exactly the 64 hex digits the server hands out.
bool isToken(const std::string &s) {
  return s.size() == 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit((unsigned char)c); });
}

// A file name for Content-Disposition: the quoted ASCII form with anything else replaced, and the
// UTF-8 name percent-encoded.
std::string disposition(const std::string &name) {
  std::string ascii, encoded;
  for (unsigned char c : name) {
    ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? char(c) : '_';
    if (std::isalnum(c) || std::string_view("-._~").find(char(c)) != std::string_view::npos) {
      encoded += char(c);
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      encoded += b;
    }
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace

// One client connection: reads requests, answers them in order, keeps the time-outs.
class HttpFront::Conn : public QObject {
 public:
  Conn(HttpFront &front, QTcpSocket *socket)
      : QObject(socket),
        front_(front),
        socket_(socket),
        reader_(front.router_.env().limits().maxHeaderBytes,
                [this](const HttpRequest &r) { return maxBody(r); }),
        timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    // What the server has not read yet waits in the kernel, where it holds up the client, not
    // in this process.
    socket_->setReadBufferSize(kReadChunkBytes);
    connect(timer_, &QTimer::timeout, this, [this] { timedOut(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadable(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { onWritten(); });
    connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    timer_->start(limits().headerTimeoutMs);
  }

 private:
  const Limits &limits() const { return front_.router_.env().limits(); }

  int64_t maxBody(const HttpRequest &r) const {
    if (r.method != "POST") return 0;
    if (r.target == "/cmd") return limits().maxCmdBytes;
    if (r.target.rfind("/file/up/", 0) == 0) {
      // Room for the multipart framing around the file; a file the quota cannot take is
      // refused before its bytes are read.
      constexpr int64_t kFraming = 64 * 1024;
      const std::string token = r.target.substr(9);
      try {
        if (isToken(token)) return uploadRoom(front_.router_.env(), token) + kFraming;
      } catch (const std::exception &) {
      }
      return limits().maxUploadBytes + kFraming;
    }
    return 0;
  }

  void onReadable() {
    if (fresh_) {
      // A WebSocket handshake goes to the hub unread.
      const QByteArray head = socket_->peek(8);
      const bool ws = QByteArray("GET /ws ").startsWith(head) || QByteArray("GET /ws?").startsWith(head);
      if (ws && head.size() < 8) return;  // not yet enough to tell
      if (ws && wsHeadReady()) return;
      fresh_ = false;
    }
    // Read only while requests can be answered: not while a command runs on the pool, nor while
    // the client leaves the answers before unread. Pipelined requests then wait in the kernel
    // instead of piling up here, with their answers.
    while (!busy_ && !backedUp() && reader_.state() != HttpRequestReader::State::failed &&
           socket_->bytesAvailable() > 0) {
      const QByteArray bytes = socket_->read(kReadChunkBytes);
      // The first byte of the next request starts its head's time-out.
      if (idle_ && !bytes.isEmpty()) {
        idle_ = false;
        timer_->start(limits().headerTimeoutMs);
      }
      if (reader_.feed(std::string_view(bytes.constData(), size_t(bytes.size()))) ==
          HttpRequestReader::State::body) {
        admitBody();
        bodyProgress();
      }
      pump();
    }
  }

  // The client read some answers: a connection whose answers backed up goes on.
  void onWritten() {
    if (socket_->bytesToWrite() == 0) answerHolds_.clear();
    // A client that reads slowly keeps its connection; one that stops is cut at the time-out.
    if (idle_) timer_->start(limits().keepAliveIdleMs);
    // A refused request's answer is on its way out with the close: nothing more to answer.
    if (backedUp() || reader_.state() == HttpRequestReader::State::failed ||
        socket_->state() != QAbstractSocket::ConnectedState)
      return;
    pump();
    onReadable();
  }

  // Answers are queued up to this much before the next request waits for the client to read.
  bool backedUp() const { return socket_->bytesToWrite() > kMaxQueuedAnswerBytes; }
  static constexpr qint64 kReadChunkBytes = 64 * 1024;
  static constexpr qint64 kMaxQueuedAnswerBytes = 1024 * 1024;

  // A body still to come is kept only while the budget holds its declared bytes; past it, its
  // bytes are read and dropped (the client, still sending, would not see an answer sent before
  // the end of its body) and the request is answered 503. One that came whole in a read is at
  // most a read's bytes.
  void admitBody() {
    if (bodyHold_ || reader_.request().bodyDropped) return;
    bodyHold_ = front_.bodies_.take(reader_.bodyLength());
    if (bodyHold_) return;
    reader_.discardBody();
    front_.log_("http body over the memory budget bytes=" + std::to_string(reader_.bodyLength()));
  }

  void respondBusy(bool close) {
    respond(503, "text/plain", "the server is busy with other transfers; try again in a moment\n",
            "Retry-After: 5\r\n", close);
  }

  // A body may pause for the idle time-out, and must end within its deadline however it
  // trickles: restarting the idle timer alone let a body drip for ever.
  void bodyProgress() {
    if (!inBody_) {
      inBody_ = true;
      bodyClock_.start();
    }
    const qint64 left = std::max<qint64>(0, limits().bodyDeadlineMs - bodyClock_.elapsed());
    timer_->start(int(std::min<qint64>(limits().bodyIdleMs, left)));
  }

  // A handshake goes to the hub once its head is in and keeps the rules of every head (no
  // control bytes, its size): true when it went or is still coming. A head that breaks them is
  // read as any other request, and answered with its error.
  bool wsHeadReady() {
    const QByteArray head = socket_->peek(limits().maxHeaderBytes + 1);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() <= limits().maxHeaderBytes) return true;  // the rest is to come
    HttpRequestReader check(limits().maxHeaderBytes, [](const HttpRequest &) { return int64_t(0); });
    if (end < 0 ||
        check.feed(std::string_view(head.constData(), size_t(end + 4))) == HttpRequestReader::State::failed)
      return false;
    handOver();
    return true;
  }

  // Answers the requests that are complete, in order; a command whose work runs on the pool
  // holds back the ones after it.
  void pump() {
    while (!busy_ && !backedUp() && reader_.state() == HttpRequestReader::State::done) {
      timer_->stop();
      inBody_ = false;
      MemoryBudget::Hold hold = std::move(bodyHold_);
      answer(reader_.take(), std::move(hold));
      if (!busy_) waitForNext();
    }
    if (!busy_ && reader_.state() == HttpRequestReader::State::failed) {
      front_.log_("http refused status=" + std::to_string(reader_.failStatus()));
      respond(reader_.failStatus(), "text/plain", "", {}, true);
    }
  }

  // A kept-alive connection waits for its next request longer than a head may take, so that a
  // client reusing it rarely meets a close in flight.
  void waitForNext() {
    idle_ = true;
    timer_->start(limits().keepAliveIdleMs);
  }

  void handOver() {
    timer_->stop();
    disconnect(socket_, nullptr, this, nullptr);
    disconnect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    QTcpSocket *s = socket_;
    s->setParent(nullptr);  // the hub's server takes it over; this object goes with it
    deleteLater();
    front_.hub_.adopt(s);
  }

  void timedOut() {
    front_.log_("http timeout");
    socket_->abort();
  }

  // `hold` keeps the body's bytes in the budget for as long as the body is kept.
  void answer(HttpRequest r, MemoryBudget::Hold hold) {
    QElapsedTimer t;
    t.start();
    const bool close = QByteArray::fromStdString(r.field("connection")).toLower() == "close";
    if (r.bodyDropped) {
      respondBusy(close);
      front_.log_("http status=503 body over the memory budget");
      return;
    }
    if (r.target == "/cmd" && r.method == "GET") {
      respond(200, "text/plain", "ok", {}, close);
      front_.log_("probe status=200");
      return;
    }
    if (r.target == "/cmd" && r.method == "POST") {
      const std::string ip = socket_->peerAddress().toString().toStdString();
      if (r.body.size() > kParsedOnTheLoopBytes) {
        readOffTheLoop(std::make_shared<const std::string>(std::move(r.body)), std::move(hold), ip, t, close);
        return;
      }
      started(front_.router_.begin(r.body, ip), r.body.size(), t, close);
      return;
    }
    if (r.method == "POST" && r.target.rfind("/file/up/", 0) == 0) {
      const std::string token = r.target.substr(9);
      int status = 404;
      try {
        if (isToken(token))
          status = uploadEndpoint(front_.router_.env(), token, r.field("content-type"), r.body);
      } catch (const std::exception &) {
        status = 500;
      }
      respond(status, "text/plain", "", {}, close);
      front_.log_("upload status=" + std::to_string(status) + " bytes=" + std::to_string(r.body.size()) +
                  " ms=" + std::to_string(t.elapsed()));
      return;
    }
    if (r.method == "GET" && r.target.rfind("/file/dl/", 0) == 0) {
      const std::string token = r.target.substr(9);
      std::optional<Download> d;
      MemoryBudget::Hold answerHold;
      try {
        // Held from before the file is read until its bytes have left the socket; a download
        // that does not fit leaves its token unused, so the same address works a moment later.
        if (isToken(token)) {
          answerHold = front_.bodies_.take(downloadSize(front_.router_.env(), token));
          if (!answerHold) {
            respondBusy(close);
            front_.log_("download status=503");
            return;
          }
          d = downloadEndpoint(front_.router_.env(), token);
        }
      } catch (const std::exception &) {
        d.reset();
      }
      if (d) {
        respond(200, "application/octet-stream", d->bytes,
                "Content-Disposition: " + disposition(d->name) + "\r\n", close);
        answerHolds_.push_back(std::move(answerHold));
      } else
        respond(404, "text/plain", "", {}, close);
      front_.log_(std::string("download status=") + (d ? "200" : "404") +
                  " ms=" + std::to_string(t.elapsed()));
      return;
    }
    respond(404, "text/plain", "", {}, close);
    front_.log_("http status=404");
  }

  // A body this large is read on the pool: its text's scan and parse take a few microseconds
  // a key, and a command of millions of keys would hold every other client for seconds.
  static constexpr size_t kParsedOnTheLoopBytes = 256 * 1024;

  using Started = std::variant<Router::Outcome, std::shared_ptr<Router::Pending>>;

  // Runs `f` on the pool, then `then` with its result (or the exception it threw) on the
  // front's thread; `then` runs even when the connection is gone, as a command completes.
  template <class F, class Then>
  void onPool(F f, Then then) {
    HttpFront *front = &front_;
    front->pool_->start([front, f = std::move(f), then = std::move(then)]() mutable {
      auto result = std::make_shared<decltype(f())>();
      std::exception_ptr error;
      try {
        *result = f();
      } catch (...) {
        error = std::current_exception();
      }
      QMetaObject::invokeMethod(
          front, [result, error, then = std::move(then)]() mutable { then(std::move(*result), error); },
          Qt::QueuedConnection);
    });
  }

  // The head is read on the pool, the session checked here, then the body parsed on the pool:
  // a body from no one is never built.
  void readOffTheLoop(std::shared_ptr<const std::string> body, MemoryBudget::Hold hold, const std::string &ip,
                      QElapsedTimer t, bool close) {
    busy_ = true;
    HttpFront *front = &front_;
    QPointer<Conn> self(this);
    const int maxDepth = limits().maxJsonDepth;
    onPool([body, maxDepth] { return readCommandHead(*body, maxDepth); },
           [front, self, body, hold, ip, t, close](CommandHead head, std::exception_ptr error) {
             auto admitted = front->router_.admit(
                 [&] {
                   if (error) std::rethrow_exception(error);
                   return head;
                 },
                 ip);
             if (Router::Outcome *refused = std::get_if<Router::Outcome>(&admitted)) {
               if (self) self->cmdDone(*refused, body->size(), t, close);
               return;
             }
             auto pending = std::get<std::shared_ptr<Router::Pending>>(admitted);
             if (!self) return;
             self->onPool([body] { return std::make_shared<Json>(parseCommand(*body)); },
                          [front, self, pending, body, hold, t, close](std::shared_ptr<Json> cmd,
                                                                       std::exception_ptr error) {
                            Started s = front->router_.run(pending, [&]() -> Json {
                              if (error) std::rethrow_exception(error);
                              return std::move(*cmd);
                            });
                            if (self) self->started(std::move(s), body->size(), t, close);
                          });
           });
  }

  // Answers a started command, or runs its work on the pool (password hashing) and answers
  // after it.
  void started(Started s, size_t in, QElapsedTimer t, bool close) {
    if (Router::Outcome *o = std::get_if<Router::Outcome>(&s)) {
      cmdDone(*o, in, t, close);
      return;
    }
    busy_ = true;
    auto pending = std::get<std::shared_ptr<Router::Pending>>(s);
    HttpFront *front = &front_;
    QPointer<Conn> self(this);
    onPool(
        [pending] {
          pending->runWork();
          return true;
        },
        [front, self, pending, in, t, close](bool, std::exception_ptr) {
          // The command completes even when its connection is gone: a sign-up stands.
          const Router::Outcome o = front->router_.complete(*pending);
          if (self) self->cmdDone(o, in, t, close);
        });
  }

  void cmdDone(const Router::Outcome &o, size_t in, const QElapsedTimer &t, bool close) {
    respond(200, "application/json; charset=utf-8", o.body, {}, close);
    front_.log_("cmd type=" + o.type + " uid=" + std::to_string(o.uid) + " gid=" + std::to_string(o.gid) +
                " code=" + o.code + " bytes=" + std::to_string(in) + "/" + std::to_string(o.body.size()) +
                " ms=" + std::to_string(t.elapsed()));
    if (!busy_) return;
    busy_ = false;
    if (socket_->state() == QAbstractSocket::ConnectedState && !close) {
      waitForNext();
      pump();
      onReadable();  // what came while the command ran
    }
  }

  void respond(int status, const char *type, const std::string &body, const std::string &extra, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                       "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n" + extra + (close ? "Connection: close\r\n" : "") + "\r\n";
    socket_->write(head.data(), qint64(head.size()));
    socket_->write(body.data(), qint64(body.size()));
    if (close) {
      timer_->stop();
      socket_->disconnectFromHost();
    }
  }

  HttpFront &front_;
  QTcpSocket *socket_;
  HttpRequestReader reader_;
  QTimer *timer_;
  bool fresh_ = true;
  bool busy_ = false;  // a command's work is on the pool
  bool idle_ = false;  // between requests of a kept-alive connection
  bool inBody_ = false;
  QElapsedTimer bodyClock_;                      // since the body's first byte was awaited
  MemoryBudget::Hold bodyHold_;                  // the body being read, when it is kept
  std::vector<MemoryBudget::Hold> answerHolds_;  // downloads written and not yet sent
};

HttpFront::HttpFront(Router &router, WsHub &hub, LogSink log, QObject *parent)
    : QObject(parent),
      router_(router),
      hub_(hub),
      log_(std::move(log)),
      server_(new QTcpServer(this)),
      pool_(new QThreadPool(this)),
      bodies_(router.env().limits().maxBodyBytesInFlight) {
  // Two workers: password hashes never hold up the event loop, nor more than two cores.
  pool_->setMaxThreadCount(2);
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, &HttpFront::onConnection);
}

HttpFront::~HttpFront() {
  pool_->waitForDone();
}

bool HttpFront::listen(const QHostAddress &address, quint16 port, QString *error) {
  if (server_->listen(address, port)) return true;
  if (error) *error = server_->errorString();
  return false;
}

quint16 HttpFront::port() const {
  return server_->serverPort();
}

void HttpFront::onConnection() {
  const Limits &limits = router_.env().limits();
  while (QTcpSocket *s = server_->nextPendingConnection()) {
    s->setParent(this);
    const QString address = s->peerAddress().toString();
    if (open_ >= limits.maxConnections || perAddress_.value(address) >= limits.maxConnectionsPerAddress) {
      refuse(s);
      continue;
    }
    ++open_;
    ++perAddress_[address];
    // Counted until the socket is gone, also after the hub took it over as a notice socket.
    connect(s, &QObject::destroyed, this, [this, address] {
      --open_;
      if (--perAddress_[address] <= 0) perAddress_.remove(address);
    });
    new Conn(*this, s);
  }
}

void HttpFront::refuse(QTcpSocket *s) {
  log_("http refused status=503 too many connections");
  static const QByteArray answer =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
      "Retry-After: 5\r\nConnection: close\r\n\r\ntoo many connections\n";
  connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  s->write(answer);
  s->disconnectFromHost();
  // A peer that never reads its answer does not keep the socket open.
  QTimer::singleShot(1000, s, [s] { s->abort(); });
}

}  // namespace vxserver
