#pragma once
// The stored alarms of note lines (table `workAlarm`), one row per note and alarm id.
#include "cobase/json.h"
#include "codb/co_sqlite.h"
#include "vxdoc/items/line_items.h"

#include <QDateTime>
#include <QList>

#include <optional>

struct RecordAlarm {
  QString groupId;  // the note's global id: "u.", its group, ".", its id
  qint64 id = 0;    // the alarm's id within the note
  QString type;     // "onetime", "week" or "month"; a stored "line" reads as "onetime"
  QDateTime at;
  Json attr = Json::object();  // {"name", "week", "lineUid" when the alarm has a line}

  /// {"groupId", "id", "type", "at": ISO 8601, "attr": JSON text}.
  Json toJson() const;
  /// All five keys required; "at" must be a date-time and "attr" a map.
  static RecordAlarm fromJson(const Json &map);
  static RecordAlarm fromAlarm(const QString &groupId, const LineItemAlarm &alarm,
                               std::optional<qint64> lineUid = std::nullopt);
};

void alarmAdd(Txn txn, const QString &groupId, const LineItemAlarm &alarm,
              std::optional<qint64> lineUid = std::nullopt);
/// Rewrites the row of that note and alarm id only (alarm ids repeat across notes).
void alarmUpdate(Txn txn, const RecordAlarm &alarm);
void alarmDel(Txn txn, const QString &groupId, qint64 id);
QList<RecordAlarm> alarmGet(Txn txn, const QString &groupId);
/// Without `after`, every row; with it, the one-time alarms later than it (by their text), then
/// every weekly alarm.
QList<RecordAlarm> alarmGetAll(Txn txn, std::optional<QDateTime> after = std::nullopt);
