#include "host/note_windows.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QUuid>

#include "host/link_socket.h"
#include "host/local_socket_path.h"

namespace {
// Arguments of the window operations on the link.
WinOps::Placement placementOf(int n) {
  return n >= 0 && n <= 3 ? WinOps::Placement(n) : WinOps::Placement::keep;
}
}  // namespace

/// One note window's process as its manager and window see it.
class RemoteNote : public WinOps, public EngineLink {
 public:
  RemoteNote(QString token, QProcess *process) : token(std::move(token)), process(process) {}

  void attach(LinkSocket *l) {
    link = l;
    for (auto &f : queued) f(link);
    queued.clear();
  }
  void whenLinked(std::function<void(LinkSocket *)> f) {
    if (link)
      f(link);
    else
      queued.push_back(std::move(f));
  }
  void op(const QString &name, const QVariantList &args = {}) {
    whenLinked([name, args](LinkSocket *l) { l->sendWindowOp(name, args); });
  }

  void enableStrip(quint32 c) override { op("strip", {qlonglong(c)}); }
  void setStripColour(quint32 c) override { op("colour", {qlonglong(c)}); }
  void forcedRefresh(int step, Placement p) override { op("refresh", {step, int(p)}); }
  void setAlpha(int a) override { op("alpha", {a}); }
  void postClose() override { op("close"); }
  void bringToFront() override { op("front"); }
  // Answered by the note window's own process, which alone knows its window.
  QPoint mousePos() override { return {-1, -1}; }

  void invoke(const QString &method, const QVariant &arguments,
              std::function<void(const MethodReply &)> onReply) override {
    const QByteArray call = StandardMethodCodec::encodeMethodCall({method, arguments});
    whenLinked([call, onReply](LinkSocket *l) {
      LinkSocket::ReplyFn fn;
      if (onReply) {
        fn = [onReply](std::optional<QByteArray> answer) {
          MethodReply r;
          try {
            r = answer ? StandardMethodCodec::decodeReply(*answer) : MethodReply::notImplemented();
          } catch (const CodecError &e) {
            r = MethodReply::error("Bad reply", QString::fromUtf8(e.what()));
          }
          onReply(r);
        };
      }
      l->sendCall(call, std::move(fn));
    });
  }

  QString token;
  QProcess *process;
  LinkSocket *link = nullptr;
  int managerId = 0;
  std::vector<std::function<void(LinkSocket *)>> queued;
};

NoteWindows::NoteWindows(WinMngCore &core, QString hostProgram, QString appImage, QObject *parent)
    : QObject(parent), core_(core), hostProgram_(std::move(hostProgram)), appImage_(std::move(appImage)) {
  connect(&server_, &QLocalServer::newConnection, this, &NoteWindows::onConnection);
}

NoteWindows::~NoteWindows() {
  for (const auto &n : notes_) core_.removeManager(n->managerId);
  // Every child ends with the main window, also those already on their way out.
  for (QProcess *p : findChildren<QProcess *>()) {
    p->disconnect(this);
    if (p->state() == QProcess::NotRunning) continue;
    p->kill();
    p->waitForFinished(1000);
  }
}

bool NoteWindows::listen() {
  // Only this user's processes may connect; each child proves itself with its random token.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QStringLiteral("vellumix-notes-%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QUuid::createUuid().toString(QUuid::Id128));
  return server_.listen(localSocketPath(name));
}

std::shared_ptr<WinOps> NoteWindows::open(const QString &title, int x, int y, int width, int height) {
  if (!server_.isListening()) return nullptr;
  const NoteWindowArgs args{title, QRect(x, y, width, height), server_.fullServerName(),
                            QUuid::createUuid().toString(QUuid::Id128), appImage_};
  auto *process = new QProcess(this);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  auto note = std::make_shared<RemoteNote>(args.token, process);
  RemoteNote *raw = note.get();
  connect(process, &QProcess::finished, this, [this, raw] { drop(raw); });
  connect(process, &QProcess::errorOccurred, this, [this, raw](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) drop(raw);
  });
  process->start(hostProgram_, args.toArguments());
  note->managerId = core_.addManager(raw);
  notes_.push_back(note);
  return note;
}

void NoteWindows::onConnection() {
  while (QLocalSocket *s = server_.nextPendingConnection()) {
    auto *link = new LinkSocket(s, this);
    connect(link, &LinkSocket::closed, link, &QObject::deleteLater);
    link->onHello = [this, link](const QString &token) {
      for (const auto &n : notes_) {
        if (n->token != token || n->link) continue;
        RemoteNote *raw = n.get();
        const int id = n->managerId;
        link->onHello = nullptr;
        link->onCall = [this, link, id](int callId, const QByteArray &bytes) {
          QPointer<LinkSocket> guard(link);
          auto result = std::make_unique<MethodResult>([guard, callId](const MethodReply &r) {
            if (!guard) return;
            if (r.kind == MethodReply::Kind::notImplemented)
              guard->sendReply(callId, std::nullopt);
            else
              guard->sendReply(callId, StandardMethodCodec::encodeReply(r));
          });
          MethodCall call;
          try {
            call = StandardMethodCodec::decodeMethodCall(bytes);
          } catch (const CodecError &e) {
            return result->error("Bad message", QString::fromUtf8(e.what()));
          }
          core_.methodCall(id, call, std::move(result));
        };
        connect(link, &LinkSocket::closed, this, [this, raw] { drop(raw); });
        raw->attach(link);
        return;
      }
      link->socket()->abort();  // a token this process never gave out
    };
  }
}

void NoteWindows::drop(RemoteNote *note) {
  const auto it =
      std::find_if(notes_.begin(), notes_.end(), [note](const auto &n) { return n.get() == note; });
  if (it == notes_.end()) return;
  core_.removeManager(note->managerId);
  // Nothing of the old link or process may reach a note that later takes this one's address.
  if (note->link) {
    note->link->disconnect(this);
    note->link->onCall = nullptr;
  }
  // A child whose link closed is on its way out; it goes when it has ended.
  QProcess *process = note->process;
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning)
    process->deleteLater();
  else
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
  notes_.erase(it);
}

QStringList NoteWindowArgs::toArguments() const {
  // None of the option names is one Qt takes out of the arguments for itself: it reads "--x" as
  // "-x", and on X11 "-geometry" and "-title" are its own.
  return {QStringLiteral("--note-window"),
          title,
          QStringLiteral("--note-frame"),
          QStringLiteral("%1,%2,%3,%4")
              .arg(geometry.x())
              .arg(geometry.y())
              .arg(geometry.width())
              .arg(geometry.height()),
          QStringLiteral("--link"),
          server,
          QStringLiteral("--token"),
          token,
          QStringLiteral("--app-image"),
          appImage};
}

std::optional<NoteWindowArgs> NoteWindowArgs::parse(const QStringList &a) {
  if (a.size() != 10 || a[0] != "--note-window" || a[2] != "--note-frame" || a[4] != "--link" ||
      a[6] != "--token" || a[8] != "--app-image")
    return std::nullopt;
  const QStringList g = a[3].split(',');
  if (g.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = g[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return NoteWindowArgs{a[1], QRect(v[0], v[1], v[2], v[3]), a[5], a[7], a[9]};
}

LinkSocket *connectNoteWindow(const NoteWindowArgs &args, std::shared_ptr<WinOps> window, QObject *parent) {
  auto *socket = new QLocalSocket;
  auto *link = new LinkSocket(socket, parent);
  QObject::connect(link, &LinkSocket::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  link->onWindowOp = [window](const QString &op, const QVariantList &a) {
    const int n = a.value(0).toInt();
    const quint32 colour = quint32(a.value(0).toLongLong());
    if (op == "strip")
      window->enableStrip(colour);
    else if (op == "colour")
      window->setStripColour(colour);
    else if (op == "refresh")
      window->forcedRefresh(n, placementOf(a.value(1).toInt()));
    else if (op == "alpha")
      window->setAlpha(n);
    else if (op == "close")
      window->postClose();
    else if (op == "front")
      window->bringToFront();
  };
  socket->connectToServer(args.server);
  link->sendHello(args.token);
  return link;
}
