#pragma once
// ChannelVxTransport: the editor's channel "vx" client (Vx) on an engine's method channel.
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "vxedit/input/vx_channel.h"

class ChannelVxTransport : public VxTransport {
 public:
  /// `messenger` is the application's side of the engine.
  explicit ChannelVxTransport(VxMessengerHandle messenger);

  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override;
  /// Calls whose arguments the handler refuses are answered with the error "Bad arguments".
  void setMethodCallHandler(CallHandler handler) override;

 private:
  BinaryMessenger messenger_;
  MethodChannel channel_;
};
