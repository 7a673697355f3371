#include "app/channel_call.h"

#include <coroutine>
#include <stdexcept>

namespace {

// Waits for the one reply of a call.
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

QCoro::Task<QVariant> channelCall(const MethodChannel &channel, QString method, QVariant arguments,
                                  QString what) {
  // A local, not a temporary, lives across the suspension (GCC 12 mishandles the latter).
  ReplyAwaiter awaiter{channel, std::move(method), std::move(arguments), {}};
  const MethodReply r = co_await awaiter;
  if (r.kind == MethodReply::Kind::error)
    throw std::runtime_error(QStringLiteral("%1: %2 %3").arg(what, r.code, r.message).toStdString());
  if (r.kind == MethodReply::Kind::notImplemented)
    throw std::runtime_error((what + ": not implemented").toStdString());
  co_return r.value;
}
