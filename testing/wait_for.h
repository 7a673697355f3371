#pragma once
// Runs the event loop, polling, until a condition holds: for tests whose awaited step posts
// events or runs timers rather than waiting on a socket.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

/// Runs the event loop until `done` holds or `ms` pass; whether it held. The deadline is only a
/// failsafe, so it is long: on a loaded machine a sign-up (Argon2) or a server start alone can
/// take more than ten seconds, and only a failing test ever waits that long. Pass a deadline only
/// to wait longer, or for a check that something does not happen.
inline bool waitFor(const std::function<bool()> &done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}
