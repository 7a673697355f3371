#include "engine/engine.h"

#include <QLibrary>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

// The answer owed to one sent message. Fired once with the answer; destroyed unfired (the
// engine shut down with the message or its answer still queued) it tells the sender to let go.
struct ReplyTicket {
  VxReplyFn fn = nullptr;
  void *user = nullptr;

  ~ReplyTicket() {
    if (fn) fn(user, nullptr, 0, -1);
  }
  void fire(const QByteArray *answer) {
    VxReplyFn f = std::exchange(fn, nullptr);
    if (!f) return;
    if (answer)
      f(user, reinterpret_cast<const uint8_t *>(answer->constData()), size_t(answer->size()), 1);
    else
      f(user, nullptr, 0, 0);
  }
};

struct VxMessenger {
  Engine *engine;
  Engine::Side side;
};

struct VxResponder {
  QPointer<Engine> engine;
  std::shared_ptr<ReplyTicket> ticket;
};

struct VxRegistrar {
  Engine *engine;
};

struct EngineRegistrar {
  VxRegistrar handle;
};

struct Engine::SideState {
  VxMessenger handle;
  std::map<QString, Handler> handlers;
};

namespace {

void messengerSend(VxMessenger *m, const char *channel, const uint8_t *data, size_t size, VxReplyFn reply,
                   void *user) {
  m->engine->post(m->side, QString::fromUtf8(channel),
                  QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), reply, user);
}

void messengerSetHandler(VxMessenger *m, const char *channel, VxMessageFn fn, void *user) {
  m->engine->setHandler(m->side, QString::fromUtf8(channel), {fn, user});
}

void messengerRespond(VxResponder *r, const uint8_t *data, size_t size, int hasReply) {
  std::unique_ptr<VxResponder> owned(r);
  if (!owned->engine) return;  // the ticket's destruction tells the sender
  std::shared_ptr<ReplyTicket> ticket = std::move(owned->ticket);
  std::optional<QByteArray> answer;
  if (hasReply > 0) answer = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
  QMetaObject::invokeMethod(
      owned->engine.data(), [ticket, answer] { ticket->fire(answer ? &*answer : nullptr); },
      Qt::QueuedConnection);
}

const VxMessengerApi kMessengerApi{messengerSend, messengerSetHandler, messengerRespond};

VxMessengerHandle registrarMessenger(VxRegistrar *r) {
  return r->engine->messenger(Engine::Side::platform);
}
void *registrarView(VxRegistrar *r) {
  return r->engine->view();
}
int registrarAddDelegate(VxRegistrar *r, VxTopLevelDelegateFn fn, void *user) {
  return r->engine->addDelegate(fn, user);
}
void registrarRemoveDelegate(VxRegistrar *r, int id) {
  r->engine->removeDelegate(id);
}
void registrarAddPlugin(VxRegistrar *r, void *plugin, VxPluginDestroyFn destroy) {
  r->engine->addPlugin(plugin, destroy);
}

const VxRegistrarApi kRegistrarApi{registrarMessenger, registrarView, registrarAddDelegate,
                                   registrarRemoveDelegate, registrarAddPlugin};

}  // namespace

uint32_t engineCapabilities(bool firstEngine) {
  return firstEngine ? VX_CAP_ALL : VX_CAP_NOTE_WINDOW;
}

EngineView::EngineView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void EngineView::paintEvent(QPaintEvent *e) {
  QPainter(this).fillRect(e->rect(), palette().window());
  if (!framed_) {
    framed_ = true;
    emit firstFrame();
  }
}

Engine::Engine(uint32_t capabilities) : capabilities_(capabilities), view_(new EngineView) {
  for (Side s : {Side::platform, Side::app}) {
    auto &st = sides_[int(s)];
    st = std::make_unique<SideState>();
    st->handle = VxMessenger{this, s};
  }
}

Engine::~Engine() {
  // Plug-ins go first, in reverse order of registration, while the messenger still exists.
  while (!plugins_.empty()) {
    auto [plugin, destroy] = plugins_.back();
    plugins_.pop_back();
    destroy(plugin);
  }
  delete view_.data();
}

VxMessengerHandle Engine::messenger(Side side) {
  return {&sides_[int(side)]->handle, &kMessengerApi};
}

VxRegistrarHandle Engine::registrar(const QString &pluginName) {
  auto &r = registrars_[pluginName];
  if (!r) r = std::make_unique<EngineRegistrar>(EngineRegistrar{VxRegistrar{this}});
  return {&r->handle, &kRegistrarApi};
}

void Engine::registerPlugin(const QString &name, VxPluginRegisterFn registerFn) {
  const VxRegistrarHandle h = registrar(name);
  registerFn(&h);
}

bool Engine::runApp(const QString &libraryPath, QString *error) {
  // Never unloaded: the application's widgets and callbacks run from its code until the end.
  QLibrary lib(libraryPath);
  auto entry = reinterpret_cast<VxAppMainFn>(lib.resolve(VX_APP_ENTRY));
  if (!entry) {
    if (error) *error = lib.errorString();
    return false;
  }
  const VxAppEngine app{messenger(Side::app), view_.data(), capabilities_};
  entry(&app);
  return true;
}

bool Engine::offerTopLevelEvent(QWindow *window, QEvent *event) {
  // A copy: a delegate may remove itself or another one.
  const std::vector<Delegate> delegates = delegates_;
  for (const Delegate &d : delegates) {
    const bool live =
        std::any_of(delegates_.begin(), delegates_.end(), [&](const Delegate &x) { return x.id == d.id; });
    if (live && d.fn(d.user, window, event)) return true;
  }
  return false;
}

void Engine::post(Side from, const QString &channel, QByteArray message, VxReplyFn reply, void *user) {
  auto ticket = std::make_shared<ReplyTicket>();
  ticket->fn = reply;
  ticket->user = user;
  const Side to = from == Side::platform ? Side::app : Side::platform;
  QMetaObject::invokeMethod(
      this,
      [this, to, channel, message = std::move(message), ticket] { deliver(to, channel, message, ticket); },
      Qt::QueuedConnection);
}

void Engine::deliver(Side to, const QString &channel, const QByteArray &message,
                     const std::shared_ptr<ReplyTicket> &ticket) {
  const auto &handlers = sides_[int(to)]->handlers;
  const auto it = handlers.find(channel);
  if (it == handlers.end()) {
    // Nobody listens: the sender hears so later, like any answer.
    QMetaObject::invokeMethod(
        this, [ticket] { ticket->fire(nullptr); }, Qt::QueuedConnection);
    return;
  }
  auto *responder = new VxResponder{this, ticket};
  it->second.fn(it->second.user, reinterpret_cast<const uint8_t *>(message.constData()),
                size_t(message.size()), responder);
}

void Engine::setHandler(Side side, const QString &channel, Handler handler) {
  auto &handlers = sides_[int(side)]->handlers;
  if (handler.fn)
    handlers[channel] = handler;
  else
    handlers.erase(channel);
}

int Engine::addDelegate(VxTopLevelDelegateFn fn, void *user) {
  const int id = nextDelegateId_++;
  delegates_.push_back({id, fn, user});
  return id;
}

void Engine::removeDelegate(int id) {
  std::erase_if(delegates_, [id](const Delegate &d) { return d.id == id; });
}

void Engine::addPlugin(void *plugin, VxPluginDestroyFn destroy) {
  plugins_.emplace_back(plugin, destroy);
}
