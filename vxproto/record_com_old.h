#pragma once
// An old revision of an item: a row of the local table of old copies, and the item form of the
// server's history reply, so one record and one reader serve both.
#include "cobase/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct RecordComOld {
  std::optional<qint64> rowid;  // none before the row is stored
  qint64 groupUid = 0;
  qint64 dataId = 0;
  qint64 rev = 0;
  qint64 date = 0;  // epoch seconds
  qint64 sync = 0;  // 0 for copies taken locally
  qint64 pid = 0;
  QString data;  // JSON text of the copy

  /// `date` as a local date-time.
  QDateTime getDate() const;
  /// {"rowid", "groupUid", "dataId", "rev", "date", "sync", "pid", "data"}.
  Json toJson() const;
  /// Reads the map form: "groupUid", "dataId" and "sync" read as 0 when absent, "rowid" as none;
  /// the other keys are required. A missing key or a value of another kind fails naming it.
  static RecordComOld fromJson(const Json &map);
};
