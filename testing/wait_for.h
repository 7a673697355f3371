#pragma once
// Runs the event loop, polling, until a condition holds: for tests whose awaited step posts
// events or runs timers rather than waiting on a socket.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

/// Runs the event loop until `done` holds or `ms` pass; whether it held. The default deadline is
/// long: the machine may be loaded, and only a failing test ever waits that long.
inline bool waitFor(const std::function<bool()> &done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}
