#pragma once
// The one source of time for time-dependent logic.
//
// In normal runs it is the system clock and CoTimer is a QTimer. Tests switch to a manual
// clock: time then stands still until advance() moves it, and every CoTimer that comes due on
// the way fires in deadline order, so timing rules are tested without sleeping.
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <functional>

class CoClock {
 public:
  /// Milliseconds since the epoch: the system time, or the manual time in tests.
  static qint64 nowMs();
  static qint64 nowSec() { return nowMs() / 1000; }
  /// The same instant as a UTC date-time: cheap to make and to compare. Convert with
  /// toLocalTime() for display; building a local date-time costs a time-zone look-up each time.
  static QDateTime now() { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

  /// Switches to manual time starting at `startMs`. Timers already running keep their mode.
  static void setManual(qint64 startMs);
  /// Back to the system clock; pending manual timers are dropped.
  static void setReal();
  static bool isManual();
  /// Manual mode only: moves time forward by `ms`, firing due timers in deadline order
  /// (timers started by a firing timer fire too when they fall inside the step).
  static void advance(qint64 ms);
};

/// A timer on CoClock: a QTimer in normal runs, driven by CoClock::advance in manual mode.
class CoTimer : public QObject {
  Q_OBJECT
 public:
  explicit CoTimer(QObject *parent = nullptr);
  ~CoTimer() override;

  void setSingleShot(bool single) { single_ = single; }
  bool isSingleShot() const { return single_; }
  /// (Re)starts the timer to fire `ms` from now; a running timer is restarted.
  void start(int ms);
  void stop();
  bool isActive() const;
  int interval() const { return interval_; }

  /// Runs `fn` once after `ms`, unless `context` (when given) is destroyed first.
  static void singleShot(int ms, QObject *context, std::function<void()> fn);
  /// Completes `ms` from now (resuming from the event loop).
  static QCoro::Task<> delay(int ms);

 signals:
  void timeout();

 private:
  friend class CoClock;
  void fire();

  bool single_ = false;
  int interval_ = 0;
  qint64 deadline_ = -1;  // manual mode: when it fires next; -1 when not armed
  quint64 order_ = 0;     // manual mode: start order, breaks deadline ties
  class QTimer *real_ = nullptr;
};
