#include "app/guarded.h"

#include <utility>

#include "cobase/cl.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"

namespace {
GuardedHandler &handlerSlot() {
  static GuardedHandler handler;
  return handler;
}

QCoro::Task<> runGuarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception &e) {
    appGuardedError(e);
  } catch (...) {
    appGuardedError(std::runtime_error("unknown error"));
  }
}
}  // namespace

void appSpawn(QCoro::Task<> task) {
  runGuarded(std::move(task));
}

GuardedHandler appSetGuardedHandler(GuardedHandler handler) {
  return std::exchange(handlerSlot(), std::move(handler));
}

void appGuardedError(const std::exception &error) {
  try {
    // A task of a core that a restart dropped: nothing the user should see.
    if (dynamic_cast<const DisposedError *>(&error)) {
      Cl::g().d(QStringLiteral("guarded"), QStringLiteral("ended with its owner - ") + errorText(error));
      return;
    }
    if (const GuardedHandler &handler = handlerSlot())
      handler(error);
    else
      cuDevE(QStringLiteral("Error"), std::nullopt, error);
  } catch (...) {
    // The handler is the last resort; a failure inside it has nowhere left to go.
  }
}

void appOnError(const std::exception &error) {
  try {
    if (dynamic_cast<const AssertionFailure *>(&error)) {
      Cl::g().ex(QStringLiteral("onError"), QStringLiteral("assertion"), error);
      return;
    }
    cuDevE(QStringLiteral("Error"), ml("An error has occurred"), error);
  } catch (...) {
    // Reporting is the last resort; a failure inside it has nowhere left to go.
  }
}

void appGuard(const std::function<void()> &handler) {
  try {
    handler();
  } catch (const std::exception &e) {
    appOnError(e);
  } catch (...) {
    appOnError(std::runtime_error("unknown error"));
  }
}
