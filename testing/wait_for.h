#pragma once
// Runs the event loop, polling, until a condition holds: for tests whose awaited step posts
// events or runs timers rather than waiting on a socket.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

/// Runs the event loop until `done` holds or `ms` pass; whether it held.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}
