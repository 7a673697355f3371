#include "app/window_ready.h"

#include <qcoro/qcorosignal.h>

WindowReady &WindowReady::g() {
  static WindowReady signal;
  return signal;
}

void WindowReady::complete() {
  if (done_) return;
  done_ = true;
  emit ready();
}

QCoro::Task<> WindowReady::wait() {
  if (done_) co_return;
  co_await qCoro(this, &WindowReady::ready);
}
