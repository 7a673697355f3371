#include "app/window_ready.h"

#include "cobase/while_alive.h"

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
  co_await whileAlive(this, &WindowReady::ready);
}
