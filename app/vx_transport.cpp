#include "app/vx_transport.h"

#include <coroutine>
#include <stdexcept>

namespace {
struct ReplyAwaiter {
  const MethodChannel &channel;
  QString method;
  QVariant arguments;
  MethodReply reply;

  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    channel.invokeMethod(method, arguments, [this, h](const MethodReply &r) {
      reply = r;
      h.resume();
    });
  }
  MethodReply await_resume() { return std::move(reply); }
};
}  // namespace

ChannelVxTransport::ChannelVxTransport(VxMessengerHandle messenger)
    : messenger_(messenger), channel_(&messenger_, QStringLiteral("vx")) {}

QCoro::Task<QVariant> ChannelVxTransport::invokeMethod(QString method, QVariant arguments) {
  // A local, not a temporary, lives across the suspension (GCC 12 mishandles the latter).
  ReplyAwaiter awaiter{channel_, method, std::move(arguments), {}};
  const MethodReply r = co_await awaiter;
  if (r.kind == MethodReply::Kind::error)
    throw std::runtime_error(QStringLiteral("vx %1: %2 %3").arg(method, r.code, r.message).toStdString());
  if (r.kind == MethodReply::Kind::notImplemented)
    throw std::runtime_error(("vx " + method + ": not implemented").toStdString());
  co_return r.value;
}

void ChannelVxTransport::setMethodCallHandler(CallHandler handler) {
  channel_.setMethodCallHandler(
      [handler = std::move(handler)](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        try {
          handler(call.method, call.arguments);
          result->success();
        } catch (const std::invalid_argument &e) {
          result->error("Bad arguments", QString::fromUtf8(e.what()));
        }
      });
}
