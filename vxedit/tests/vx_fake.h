#pragma once
// A channel "vx" that records every call the client sends ("method [a,b]" or "method none") and
// lets a test play the plug-in's calls.
#include <QStringList>
#include <stdexcept>

#include "vxedit/input/vx_channel.h"

class FakeVxTransport : public VxTransport {
 public:
  QStringList calls;
  QVariant answer;
  std::string fail;  // when set, every call fails with it

  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override {
    QString args = "none";
    if (arguments.isValid()) {
      QStringList parts;
      for (const QVariant &a : arguments.toList()) parts << a.toString();
      args = "[" + parts.join(',') + "]";
    }
    calls << method + " " + args;
    if (!fail.empty()) throw std::runtime_error(fail);
    co_return QVariant(answer);  // a copy: QCoro moves from an lvalue co_returned
  }
  void setMethodCallHandler(CallHandler handler) override { handler_ = std::move(handler); }
  void incoming(const QString &method, const QVariant &arguments) { handler_(method, arguments); }

 private:
  CallHandler handler_;
};
