#pragma once
// The window-ready signal of an engine (`g_ready`): completed once, when the window can be sized,
// placed and shown; every wait after that returns at once. It outlives restarts.
#include <qcoro/qcorotask.h>

#include <QObject>

class WindowReady : public QObject {
  Q_OBJECT
 public:
  static WindowReady &g();

  bool isDone() const { return done_; }
  /// Marks the window ready; a second call changes nothing.
  void complete();
  /// Returns once the window is ready.
  QCoro::Task<> wait();

 signals:
  void ready();

 private:
  bool done_ = false;
};
