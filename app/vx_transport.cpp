#include "app/vx_transport.h"

#include "app/channel_call.h"

ChannelVxTransport::ChannelVxTransport(VxMessengerHandle messenger)
    : messenger_(messenger), channel_(&messenger_, QStringLiteral("vx")) {}

QCoro::Task<QVariant> ChannelVxTransport::invokeMethod(QString method, QVariant arguments) {
  return channelCall(channel_, method, std::move(arguments), QStringLiteral("vx ") + method);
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
