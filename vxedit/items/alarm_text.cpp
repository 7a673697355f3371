#include "vxedit/items/alarm_text.h"

#include <array>
#include <chrono>

#include "cobase/ml.h"
#include "cobase/utils.h"

namespace {

constexpr int kAllDays = 127;
const std::array<const char *, 7> kShort = {"Mo.,", "Tu.,", "We.,", "Th.,", "Fr.,", "Sa.,", "Su.,"};
const std::array<const char *, 7> kLong = {"Mon.,", "Tue.,", "Wed.,", "Thu.,", "Fri.,", "Sat.,", "Sun.,"};

bool everyDay(const LineItemAlarm &a) {
  return (a.week.week & kAllDays) == kAllDays;
}

QString days(const LineItemAlarm &a, const std::array<const char *, 7> &names) {
  QString s;
  for (int d = 0; d < 7; ++d)
    if (a.week.day(d)) s += ml(QString::fromLatin1(names[size_t(d)]));
  return s;
}

QString hhmm(const LineItemAlarm &a) {
  return a.at.toLocalTime().toString("HH:mm");
}

}  // namespace

bool alarmPassed(const LineItemAlarm &alarm, const QDateTime &now) {
  return alarm.at < now;
}

QString alarmLabel(const LineItemAlarm &alarm, const QDateTime &now) {
  QString s = alarm.name.isEmpty() ? QString() : alarm.name + " - ";
  const std::optional<AlarmMode> mode = alarmModeFromStr(alarm.mode);
  if (mode == AlarmMode::onetime) {
    if (alarmPassed(alarm, now)) return s + ml("Passed");
    return s + duration2strMin(std::chrono::milliseconds(now.msecsTo(alarm.at)));
  }
  if (mode == AlarmMode::week) {
    const QString set = days(alarm, kShort);
    if (everyDay(alarm))
      s += ml("Every days");
    else if (!set.isEmpty())
      s += set.chopped(1);  // the last day's comma
    return s + "(" + hhmm(alarm) + ")";
  }
  return s;
}

QString alarmTooltip(const LineItemAlarm &alarm, const QDateTime &now) {
  const std::optional<AlarmMode> mode = alarmModeFromStr(alarm.mode);
  const QDateTime at = alarm.at.toLocalTime();
  if (mode == AlarmMode::onetime) {
    if (at.date() == now.toLocalTime().date()) return "Today " + at.toString("HH:mm");
    return at.toString("yyyy-MM-dd HH:mm");
  }
  if (mode == AlarmMode::week) {
    QString s;
    if (everyDay(alarm)) {
      s = ml("Every days");
    } else if (!(alarm.week.week & kAllDays)) {
      return ml("No day") + " at " + hhmm(alarm);
    } else {
      s = "Every " + days(alarm, kLong);
      // One day drops its comma; more days join the last with " and ".
      const qsizetype n = s.size();
      s = n == 11 ? s.left(10) : s.left(n - 6) + " and " + s.mid(n - 5, 4);
    }
    return s + " at " + hhmm(alarm);
  }
  return ml("Every month") + ", day " + at.toString("d") + " at " + hhmm(alarm);
}
