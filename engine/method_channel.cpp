#include "engine/method_channel.h"

#include <QDebug>

MethodResult::~MethodResult() {
  if (!answered_) reply(MethodReply::notImplemented());
}

void MethodResult::reply(const MethodReply &r) {
  if (answered_) {
    qWarning("method channel: a second reply to one call is dropped");
    return;
  }
  answered_ = true;
  if (sink_) {
    sink_(r);
    return;
  }
  if (r.kind == MethodReply::Kind::notImplemented)
    responder_->noReply();
  else
    responder_->reply(StandardMethodCodec::encodeReply(r));
}

MethodChannel::~MethodChannel() {
  if (handling_) messenger_->setMessageHandler(name_, nullptr);
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 ReplyHandler onReply) const {
  const QByteArray message = StandardMethodCodec::encodeMethodCall({method, arguments});
  BinaryMessenger::ReplyFn fn;
  BinaryMessenger::ShutDownFn shutDown;
  if (onReply) {
    shutDown = [onReply] {
      onReply(MethodReply::error("Shut down", "The engine shut down before the answer came"));
    };
    fn = [onReply = std::move(onReply)](std::optional<QByteArray> bytes) {
      MethodReply reply;
      try {
        reply = bytes ? StandardMethodCodec::decodeReply(*bytes) : MethodReply::notImplemented();
      } catch (const CodecError &e) {
        reply = MethodReply::error("Bad reply", QString::fromUtf8(e.what()));
      }
      onReply(reply);
    };
  }
  messenger_->send(name_, message, std::move(fn), std::move(shutDown));
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
  handling_ = bool(handler);
  if (!handler) {
    messenger_->setMessageHandler(name_, nullptr);
    return;
  }
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler)](const QByteArray &message, std::unique_ptr<Responder> responder) {
        auto result = std::make_unique<MethodResult>(std::move(responder));
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &e) {
          result->error("Bad message", QString::fromUtf8(e.what()));
          return;
        }
        handler(call, std::move(result));
      });
}
