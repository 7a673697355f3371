#pragma once
// The alarm engine: wakes just after every whole minute, finds the alarms of the alarm table
// that came due since the last check, sounds once, and shows one notification per due alarm,
// one after the other, bringing the main window to the front for each. The last-check time
// ("alarmLastTs" of the local settings) moves on with every alarm shown.
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>

class QTimer;

#include "vxnet/record_alarm.h"

class AlarmSound;
class VxeLine;

class AlarmMng {
 public:
  AlarmMng();
  /// Stops the checks: none starts after this.
  ~AlarmMng();
  AlarmMng(const AlarmMng &) = delete;
  AlarmMng &operator=(const AlarmMng &) = delete;

  /// The engine of this core; null before the core started one.
  static AlarmMng *g();
  /// Replaces the engine (null drops it); the old one's loop stops.
  static void install(std::unique_ptr<AlarmMng> engine);

  /// Starts the checks without waiting for them: the first at once, then one at the start of
  /// every minute.
  void init();
  /// What one check found: the alarms due since the last check, in the order of the table's
  /// read (one-time alarms, then weekly ones), and the time the check ran.
  struct Ready {
    QList<RecordAlarm> due;
    QDateTime now;
  };
  /// Loads `lstAlarm` and finds the alarms due now.
  QCoro::Task<Ready> getReady();
  /// One check: the due alarms shown one after the other.
  QCoro::Task<> doProc();
  /// When an alarm is due: its own time, or for a weekly one today's occurrence.
  static QDateTime dueTime(const RecordAlarm &alarm, const QDateTime &now);
  static bool isDue(const RecordAlarm &alarm, const QDateTime &after, const QDateTime &now);

  QList<RecordAlarm> lstAlarm;
  // The steps that reach the desktop; tests replace them.
  /// Sounds the alarm once; completes when the sound has begun (by default the packaged tone
  /// through `AlarmSound`, made at the first due alarm; the beep when it cannot play).
  std::function<QCoro::Task<>()> soundPlay;
  std::function<QCoro::Task<>()> foreground;
  /// Shows the notification for `alarm` of the note `gsId` at `line` and waits until it closes.
  std::function<QCoro::Task<>(RecordAlarm alarm, QString gsId, VxeLine *line)> notify;

 private:
  /// One check, then the timer set for the next minute's start unless the engine went.
  QCoro::Task<> tick();
  QCoro::Task<> show(RecordAlarm alarm);
  std::shared_ptr<bool> stop_ = std::make_shared<bool>(false);
  std::unique_ptr<AlarmSound> sound_;
  // Between checks nothing waits but this timer: a coroutine asleep between them would stay
  // suspended, and its frame allocated, when the engine goes.
  std::unique_ptr<QTimer> next_;
};
