#include "host/win_mng_core.h"

#include <cstring>

#include "engine/method_args.h"

namespace {

const QString kBadArguments = QStringLiteral("Bad arguments");

}  // namespace

QPoint mousePosInWindow(QPoint cursor, QRect windowRect, QPoint clientOrigin) {
  const QRect inner = windowRect.adjusted(15, 15, -15, -15);
  // Bounds included: the right and bottom edges count too (QRect's right() is one short).
  const bool inside = cursor.x() >= inner.left() && cursor.x() <= inner.left() + inner.width() &&
                      cursor.y() >= inner.top() && cursor.y() <= inner.top() + inner.height();
  return inside ? cursor - clientOrigin : QPoint(-1, -1);
}

WinMngCore::WinMngCore(OpenWindow open, Trace trace) : open_(std::move(open)), trace_(std::move(trace)) {}

int WinMngCore::addManager(EngineLink *engine) {
  Manager m;
  m.id = nextId_++;
  m.engine = engine;
  managers_.push_back(m);
  return m.id;
}

void WinMngCore::removeManager(int id) {
  std::erase_if(managers_, [id](const Manager &m) { return m.id == id; });
}

WinMngCore::Manager *WinMngCore::find(int id) {
  for (Manager &m : managers_)
    if (m.id == id) return &m;
  return nullptr;
}

WinMngCore::Manager *WinMngCore::firstNote(const QString &name) {
  for (size_t i = 1; i < managers_.size(); ++i)
    if (managers_[i].windowName == name) return &managers_[i];
  return nullptr;
}

void WinMngCore::refresh(Manager &m, WinOps::Placement placement) {
  if (auto w = m.window.lock()) w->forcedRefresh(m.refreshStep, placement);
  m.refreshStep = -m.refreshStep;
}

void WinMngCore::methodCall(int id, const MethodCall &call, std::unique_ptr<MethodResult> result) {
  trace_("methodCall - " + call.method.toUtf8() + "\n");
  Manager *self = find(id);
  if (!self) return result->notImplemented();  // the engine left while its call was on the way
  const QString &method = call.method;
  // Arguments of `types`, or the "Bad arguments" answer.
  auto args = [&](const char *types) {
    std::optional<QVariantList> l = argumentList(call.arguments, types);
    if (!l) result->error(kBadArguments, badArgumentsMessage(int(std::strlen(types))));
    return l;
  };
  const std::shared_ptr<WinOps> window = self->window.lock();

  if (method == "popupNew") {
    const auto a = args("ssiiii");
    if (!a) return;
    pendingName_ = (*a)[0].toString();
    pendingText_ = (*a)[1].toString();
    // `open_` may add a manager: `self` is not used after it.
    lastCreated_ = open_(pendingName_, (*a)[2].toInt(), (*a)[3].toInt(), (*a)[4].toInt(), (*a)[5].toInt());
    return result->success();
  }
  if (method == "winInit") {
    self->windowName = pendingName_;
    self->noteText = pendingText_;
    self->window = lastCreated_;
    lastCreated_.reset();
    return result->success(self->windowName);
  }
  if (method == "winReady") return result->success(lastCreated_.expired());
  if (method == "popupConfig") {
    const auto a = args("s");
    if (!a) return;
    noteConfig_ = (*a)[0].toString();
    return result->success();
  }
  if (method == "getConfig") return result->success(noteConfig_);
  if (method == "mainGetConfig") return result->success(QString());
  if (method == "mainKnowQuery") return result->success(self->noteText);
  if (method == "winInitPost" || method == "winSetTopColor") {
    const auto a = args("i");
    if (!a) return;
    const quint32 colour = quint32((*a)[0].toInt());
    if (window && method == "winInitPost") window->enableStrip(colour);
    if (window && method == "winSetTopColor") {
      window->setStripColour(colour);
      refresh(*self, WinOps::Placement::keep);
    }
    return result->success();
  }
  if (method == "winRefresh") {
    if (window) refresh(*self, WinOps::Placement::top);
    return result->success();
  }
  if (method == "winPinTop") {
    const auto a = args("b");
    if (!a) return;
    if (window) refresh(*self, (*a)[0].toBool() ? WinOps::Placement::topmost : WinOps::Placement::notTopmost);
    return result->success();
  }
  if (method == "winSetTrans") {
    const auto a = args("i");
    if (!a) return;
    if (window) window->setAlpha((*a)[0].toInt() & 0xFF);
    return result->success();
  }
  if (method == "popupClose") {
    const auto a = args("s");
    if (!a) return;
    if (Manager *m = firstNote((*a)[0].toString()))
      if (auto w = m->window.lock()) w->postClose();
    return result->success();
  }
  if (method == "popupBring") {
    const auto a = args("s");
    if (!a) return;
    const QString name = (*a)[0].toString();
    // A copy: bringing a window forward must not see the list change under it.
    const std::vector<Manager> list = managers_;
    for (size_t i = 1; i < list.size(); ++i)
      if (list[i].windowName == name)
        if (auto w = list[i].window.lock()) w->bringToFront();
    return result->success();
  }
  if (method == "event") {
    const auto a = args("s");
    if (!a) return;
    for (size_t i = 1; i < managers_.size(); ++i) managers_[i].engine->invoke("event", (*a)[0], {});
    return result->success();
  }
  if (method == "getMousePos") {
    const QPoint p = window ? window->mousePos() : QPoint(-1, -1);
    return result->success(QVariantList{p.x(), p.y()});
  }
  if (method == "popupUpdate") {
    const auto a = args("ss");
    if (!a) return;
    if (Manager *m = firstNote((*a)[0].toString())) {
      m->noteText = (*a)[1].toString();
      m->engine->invoke("docUpdate", m->noteText, {});
    }
    return result->success();
  }
  if (method == "winClose") {
    const QString name = self->windowName;
    if (!managers_.empty()) managers_.front().engine->invoke("popupClose", name, {});
    if (window) window->postClose();
    return result->success();
  }
  if (method == "mainUpdateExtra") {
    const auto a = args("s");
    if (!a) return;
    managers_.front().engine->invoke("mainUpdateExtra", QVariantList{self->windowName, (*a)[0]}, {});
    return result->success();
  }
  if (method == "mainKnowUpdate") {
    const auto a = args("s");
    if (!a) return;
    const QString name = self->windowName;
    result->success();  // at once, before the main window answers
    return relayKnowUpdate(id, name, (*a)[0].toString());
  }
  result->notImplemented();
}

void WinMngCore::relayKnowUpdate(int callerId, const QString &callerName, const QString &text) {
  managers_.front().engine->invoke("mainKnowUpdate", QVariantList{callerName, text},
                                   [this, callerId](const MethodReply &reply) {
                                     QVariant answer;
                                     switch (reply.kind) {
                                       case MethodReply::Kind::success:
                                         trace_("-------------------------------mainKnowUpdate ok\n\n\n\n");
                                         answer = QStringLiteral("ok");
                                         break;
                                       case MethodReply::Kind::error:
                                         trace_("-----------------mainKnowUpdate error\n");
                                         answer = QVariantList{reply.code, reply.message};
                                         break;
                                       case MethodReply::Kind::notImplemented:
                                         trace_("mainKnowUpdate not implemtend\n");
                                         return;
                                     }
                                     // The sender's window may have closed meanwhile: then the result has
                                     // nowhere to go.
                                     if (Manager *caller = find(callerId))
                                       caller->engine->invoke("knowUpdateResult", answer, {});
                                   });
}
