#include "host/vx_win_mng.h"

#include <cstdio>

#include "host/link_socket.h"

namespace {
const QString kChannel = QStringLiteral("winMngPlugin");
}

void hostTrace(const QByteArray &line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fflush(stdout);
}

void VxWinMng::registerWith(const VxRegistrarHandle &registrar, WinMngCore &core) {
  PluginRegistrar::addPlugin(registrar, std::make_unique<VxWinMng>(registrar, core));
}

VxWinMng::VxWinMng(const VxRegistrarHandle &registrar, WinMngCore &core)
    : registrar_(registrar),
      channel_(registrar_.messenger(), kChannel),
      core_(core),
      id_(core.addManager(this)) {
  channel_.setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
    core_.methodCall(id_, call, std::move(result));
  });
}

VxWinMng::~VxWinMng() {
  core_.removeManager(id_);
}

void VxWinMng::invoke(const QString &method, const QVariant &arguments,
                      std::function<void(const MethodReply &)> onReply) {
  channel_.invokeMethod(method, arguments, std::move(onReply));
}

void VxWinMngRelay::registerWith(const VxRegistrarHandle &registrar, LinkSocket *link,
                                 std::shared_ptr<WinOps> window) {
  PluginRegistrar::addPlugin(registrar, std::make_unique<VxWinMngRelay>(registrar, link, std::move(window)));
}

VxWinMngRelay::VxWinMngRelay(const VxRegistrarHandle &registrar, LinkSocket *link,
                             std::shared_ptr<WinOps> window)
    : registrar_(registrar), link_(link), window_(std::move(window)) {
  BinaryMessenger *messenger = registrar_.messenger();
  messenger->setMessageHandler(
      kChannel, [this](const QByteArray &message, std::unique_ptr<Responder> responder) {
        std::shared_ptr<Responder> r(std::move(responder));
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &) {
          // The main process answers malformed calls like any other.
        }
        if (call.method == "getMousePos") {
          hostTrace("methodCall - getMousePos\n");
          const QPoint p = window_->mousePos();
          r->reply(StandardMethodCodec::encodeReply(MethodReply::success(QVariantList{p.x(), p.y()})));
          return;
        }
        if (!link_) return r->noReply();
        link_->sendCall(message, [r](std::optional<QByteArray> answer) {
          if (answer)
            r->reply(*answer);
          else
            r->noReply();
        });
      });
  QPointer<LinkSocket> guard = link_;
  link_->onCall = [messenger, guard](int id, const QByteArray &call) {
    messenger->send(kChannel, call, [link = guard, id](std::optional<QByteArray> answer) {
      if (link) link->sendReply(id, answer);
    });
  };
}

VxWinMngRelay::~VxWinMngRelay() {
  registrar_.messenger()->setMessageHandler(kChannel, nullptr);
  if (link_) link_->onCall = nullptr;
}
