#include "vxstore/db_schema.h"

#include <QRandomGenerator>

#include "cobase/cl.h"

namespace {

const ClLogger kLog(QStringLiteral("dbSchema"));

using I = DbIndexDef;
constexpr I kMidHistory[] = {{"indexMidHistory", true, "groupUid, mid"}};
constexpr I kConfig[] = {{"indexCfgName", true, "name"}};
constexpr I kPomo[] = {{"indexPomo", true, "date"}};
constexpr I kStudyGroup[] = {{"indexSgClass", true, "classId, name"}};
constexpr I kStudyItem[] = {{"indexSiWord", false, "data"}};
constexpr I kWordDic[] = {{"indexWdWord", false, "word"}, {"indexWdTms", false, "tms"}};
constexpr I kDateDay[] = {{"indexDdDate", false, "day"}};
constexpr I kBinLink[] = {{"indexBinLinkConUid", false, "conId"}, {"indexBinLinkBinUid", false, "binId"}};
constexpr I kChatMsg[] = {{"indexChatMsgMsgId", false, "groupUid, id"},
                          {"indexChatMsgPid", false, "groupUid, pid, cts DESC"}};
constexpr I kKnowItem[] = {{"indexKnowItemCts", false, "groupUid, cts"},
                           {"indexKnowItemMts", false, "groupUid, mts"},
                           {"indexKnowItemId", false, "groupUid, id"},
                           {"indexKnowItemPid", false, "groupUid, pid, cts"},
                           {"iKnowUid", false, "uid"},
                           {"iKnowPuid", false, "puid"}};
constexpr I kTimeLog[] = {{"indexTimeId", false, "groupUid, id"},
                          {"indexTimeOwnerDate", false, "groupUid, ownerUid, date"}};
constexpr I kComCollect[] = {{"indexComCollectName", true, "name, groupUid, id"}};
constexpr I kComLink[] = {{"indexComLinkOwner", false, "ownerGroupUid, ownerId, lType"},
                          {"indexComLinkTarget", false, "targetGroupUid, targetId, ownerGroupUid"}};
constexpr I kComOld[] = {{"indexComOld", false, "groupUid, dataId, rev"}};
constexpr I kWorkAlarm[] = {{"indexWorkAlarm", false, "groupId, id"}};

// The columns of `chat` as version 8 made them; version 9 appends lastMsgTs.
#define VX_CHAT_V8_COLUMNS                                                                     \
  "groupUid INTEGER PRIMARY KEY, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, " \
  "friends TEXT, oldId INT, lastId INT, lastMsgId INT"

constexpr DbTableDef kTables[] = {
    {"devConfig", "name VARCHAR(100) PRIMARY KEY, val TEXT", {}},
    {"changeHistory",
     "rowid INTEGER PRIMARY KEY, groupUid LONG, itemId LONG, uid VARCHAR(50), type VARCHAR(30), act "
     "VARCHAR(30)",
     {}},
    {"midHistory", "groupUid INT, mid INT", kMidHistory},
    {"lconfig", "name VARCHAR(100) PRIMARY KEY, val TEXT", {}},
    {"config", "id INTEGER PRIMARY KEY, uid VARCHAR(50), name VARCHAR(80) NOT NULL, val TEXT NOT NULL",
     kConfig},
    {"pomo", "did INTEGER PRIMARY KEY, date INT NOT NULL, attr TEXT, data TEXT", kPomo},
    {"studyClass", "id INTEGER PRIMARY KEY, name VARCHAR(50) NOT NULL, attr TEXT", {}},
    {"studyGroup", "id INTEGER PRIMARY KEY, classId INT, name VARCHAR(50), attr TEXT", kStudyGroup},
    {"studyItem",
     "id INTEGER PRIMARY KEY, groupId INT, type VARCHAR(50), part VARCHAR(50), data VARCHAR(200), attr TEXT",
     kStudyItem},
    {"wordDic", "id INTEGER PRIMARY KEY, word VARCHAR(50), tms LONG", kWordDic},
    {"dateDay", "id INTEGER PRIMARY KEY, day INT, data TEXT", kDateDay},
    {"conGroup", "id INTEGER PRIMARY KEY, name VARCHAR(50), attr TEXT", {}},
    {"conItem", "id INTEGER PRIMARY KEY, groupId INT, name VARCHAR(80), attr TEXT, content TEXT", {}},
    {"binData", "id INTEGER PRIMARY KEY, hash VARCHAR(80), type VARCHAR(30), size INT, refCnt INT", {}},
    {"binLink", "id INTEGER PRIMARY KEY, conId INT8, binId INT8, name TEXT", kBinLink},
    {"friend",
     "uid INTEGER PRIMARY KEY, name VARCHAR(80), userT VARCHAR(30), memo TEXT, email VARCHAR(80), mts INT",
     {}},
    {"chatRoom",
     "groupUid INTEGER PRIMARY KEY, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, friends "
     "TEXT, "
     "syncId INT, oldId INT, lastId INT, lastMsgId INT",
     {}},
    {"chat",
     "groupUid INTEGER PRIMARY KEY, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, friends "
     "TEXT, "
     "oldId INT, lastId INT, lastMsgTs INT, lastMsgId INT",
     {}},
    {"chatMsg",
     "rowid INTEGER PRIMARY KEY, groupUid INT, pid INT, id INT, cts INT, mts INT, msgT VARCHAR(30), "
     "owner VARCHAR(50), attr TEXT, data TEXT, extra TEXT",
     kChatMsg},
    {"knowItem",
     "rowid INTEGER PRIMARY KEY, groupUid INT, id INT, pid INT, uid VARCHAR(50), puid VARCHAR(50), cts INT, "
     "mts INT, owner VARCHAR(50), type VARCHAR(30), attr TEXT, content TEXT, extra TEXT",
     kKnowItem},
    {"timeLog",
     "rowid INTEGER PRIMARY KEY, groupUid INT, id INT, ownerUid INT, date INT, attr TEXT, data TEXT",
     kTimeLog},
    {"comCollect", "rowid INTEGER PRIMARY KEY, name VARCHAR(80), groupUid INT, id INT", kComCollect},
    {"comLink",
     "rowid INTEGER PRIMARY KEY, ownerGroupUid INT, ownerId INT, ownerDtype VARCHAR(30), targetGroupUid INT, "
     "targetId INT, targetDtype VARCHAR(30), lType VARCHAR(30), attr TEXT",
     kComLink},
    {"comOld",
     "rowid INTEGER PRIMARY KEY, groupUid INT, dataId INT, rev INT, date INT, sync INT, pid INT, data TEXT",
     kComOld},
    {"pendingTask",
     "rowid INTEGER PRIMARY KEY, type VARCHAR(30), extra TEXT, groupUid INT, targetId INT, precedeId INT",
     {}},
    {"workAlarm", "groupId VARCHAR(50), id INT, type VARCHAR(30), at VARCHAR(50), attr TEXT", kWorkAlarm},
};

// Dropped in this order; the last six are tables of earlier schemas.
constexpr const char *kDropOrder[] = {
    "chatRoom",   "chat",        "chatMsg",    "friend",     "config",      "lconfig",     "changeHistory",
    "comCollect", "comLink",     "comOld",     "knowItem",   "workAlarm",   "pomo",        "timeLog",
    "dateDay",    "pendingTask", "midHistory", "studyClass", "studyGroup",  "studyItem",   "wordDic",
    "conGroup",   "conItem",     "binData",    "binLink",    "syncHistory", "chatHistory", "sconfig",
    "chatMsg2",   "chatMsgTag",  "comTag"};

// Table, index and column texts come from the tables above, never from outside, so they may
// stand in the statement's text (SQLite cannot bind names).
void createTable(Txn txn, const DbTableDef &t) {
  txn.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), QLatin1String(t.columns)));
  for (const DbIndexDef &i : t.indexes)
    txn.execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(i.name),
                         QLatin1String(t.name), QLatin1String(i.columns)));
}

QString randomDevUuid() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString text;
  for (int i = 0; i < 50; ++i) text += QLatin1Char(kChars[QRandomGenerator::system()->bounded(62)]);
  return text;
}

}  // namespace

std::span<const DbTableDef> dbSchemaTables() {
  return kTables;
}

void dbSchemaCreate(Txn txn, bool isClear) {
  kLog.w(QStringLiteral("db_schema: dbCreate"));
  for (const DbTableDef &t : kTables) {
    if (QLatin1String(t.name) == QLatin1String("devConfig")) {
      if (isClear) continue;
      createTable(txn, t);
      txn.execute(QStringLiteral("INSERT INTO devConfig (name, val) VALUES (?, ?)"),
                  {QStringLiteral("devUuid"), randomDevUuid()});
      continue;
    }
    createTable(txn, t);
  }
}

void dbSchemaUpgrade(Txn txn, int oldVersion, int newVersion) {
  kLog.w(QStringLiteral("db_schema: dbUpgrade - %1 -> %2").arg(oldVersion).arg(newVersion));
  int reached = oldVersion;
  if (reached == 7) {
    txn.execute(QStringLiteral("CREATE TABLE chat (" VX_CHAT_V8_COLUMNS ")"));
    reached = 8;
  }
  if (reached == 8) {
    txn.execute(QStringLiteral("ALTER TABLE chat ADD COLUMN lastMsgTs INT"));
    reached = 9;
  }
  if (reached != newVersion) {
    dbSchemaDropAll(txn);
    dbSchemaCreate(txn, true);
  }
}

void dbSchemaDropAll(Txn txn) {
  for (const char *name : kDropOrder)
    txn.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
}
