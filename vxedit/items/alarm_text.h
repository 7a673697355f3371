#pragma once
// What an alarm item shows: its label on the button and the text of its tooltip, both read
// against a given local time (the caller passes the clock's now).
#include <QDateTime>
#include <QString>

#include "vxdoc/items/line_items.h"

/// "Name - " (when named), then by mode: a one-time alarm the time left ("1D 02:05") or "Passed";
/// a weekly one its days ("Mo.,Fr.") or "Every days", and "(HH:mm)"; a monthly one nothing more.
QString alarmLabel(const LineItemAlarm &alarm, const QDateTime &now);

/// A one-time alarm "Today HH:mm" or "yyyy-MM-dd HH:mm"; a weekly one "Every Mon.,Wed. and Sun. at
/// HH:mm", "Every days at HH:mm" or, without a day, "No day at HH:mm"; a monthly one "Every month,
/// day D at HH:mm".
QString alarmTooltip(const LineItemAlarm &alarm, const QDateTime &now);

/// Whether a one-time alarm's time lies before `now` (its label is then grey).
bool alarmPassed(const LineItemAlarm &alarm, const QDateTime &now);
