#pragma once
// Records of the change history, old revisions and item links, with their map forms.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "cobase/json.h"
#include "vxproto/codes.h"
#include "vxproto/record_com_old.h"

/// What the change history needs of a synchronised group: its id, and the time of its last
/// local change, which `historyAdd` sets.
struct HistoryGroup {
  qint64 groupUid = 0;
  qint64 lastUpdateMs = 0;
};

/// One queued local change.
struct RecordHistory {
  qint64 groupUid = 0;
  qint64 itemId = 0;
  QString type;  // DataType code
  QString act;   // HistoryAct code
  DataType dtype;
  HistoryAct hact;

  /// Resolves `dtype` and `hact` from the codes.
  void init();
  Json toJson() const;  // {"groupUid", "itemId", "type", "act"}
  static RecordHistory fromJson(const Json &map);
};

/// One link from an owner item to another item.
struct RecordLink {
  QString typeCode;  // LinkType code
  qint64 groupUid = 0;
  qint64 dataId = 0;
  QString dataTypeStr;  // DataType code of the other item
  std::optional<QString> attr;
  LinkType ltype;
  DataType dtype;

  RecordLink() = default;
  RecordLink(QString typeCode, qint64 groupUid, qint64 dataId, QString dataTypeStr,
             std::optional<QString> attr);

  /// Same link type, group and id (attr and data type are not compared).
  bool isSame(const RecordLink &other) const;
  Json toJson() const;  // {"type", "gid", "did", "dt", "attr"}
  /// Reads the map form; the older keys "groupUid", "dType" and "dataId" win when present.
  static RecordLink fromJson(const Json &map);
};

/// A task of the synchroniser waiting for another item (held in memory only); its map form has
/// the columns of the table `pendingTask`.
struct RecordPending {
  qint64 rowid = -1;
  qint64 groupUid = 0;
  QString type;  // DataType code
  QString subType = QStringLiteral("orphan");
  HistoryAct hact;
  qint64 targetId = 0;
  qint64 precedeId = 0;
  DataType dtype;

  RecordPending() = default;
  RecordPending(qint64 groupUid, QString type, HistoryAct hact, qint64 targetId, qint64 precedeId);
  /// {"rowid", "groupUid", "type", "extra": JSON text of {"subType", "hact"}, "targetId", "precedeId"}
  Json toJson() const;
};

/// The separators of the one-column text in which a query returns all links of an item.
inline const QString kLinkFieldSep = QStringLiteral("\"\"F");
inline const QString kLinkRecordSep = QStringLiteral("\"\"R");

/// Parses a link text: null for none or "", else one link per record, in text order. An
/// attribute that holds the field separator is kept whole. Throws std::runtime_error when a
/// record's group or id is not a decimal integer.
std::optional<QList<RecordLink>> linksFromDbStr(const std::optional<QString> &text);
