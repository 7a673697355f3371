#include <sqlite3.h>

#include <QRegularExpression>

#include "store_fixture.h"
#include "vxstore/db_schema.h"

namespace {

// The file format: every table with its declared column types, and its indexes
// ("!" marks a unique index, "-" a descending column).
struct ExpectedTable {
  const char *name;
  const char *columns;
  const char *indexes;
};
const ExpectedTable kExpected[] = {
    {"devConfig", "name VARCHAR(100) pk, val TEXT", ""},
    {"changeHistory",
     "rowid INTEGER pk, groupUid LONG, itemId LONG, uid VARCHAR(50), type VARCHAR(30), act VARCHAR(30)", ""},
    {"midHistory", "groupUid INT, mid INT", "!indexMidHistory(groupUid,mid)"},
    {"lconfig", "name VARCHAR(100) pk, val TEXT", ""},
    {"config", "id INTEGER pk, uid VARCHAR(50), name VARCHAR(80) notnull, val TEXT notnull",
     "!indexCfgName(name)"},
    {"pomo", "did INTEGER pk, date INT notnull, attr TEXT, data TEXT", "!indexPomo(date)"},
    {"studyClass", "id INTEGER pk, name VARCHAR(50) notnull, attr TEXT", ""},
    {"studyGroup", "id INTEGER pk, classId INT, name VARCHAR(50), attr TEXT", "!indexSgClass(classId,name)"},
    {"studyItem",
     "id INTEGER pk, groupId INT, type VARCHAR(50), part VARCHAR(50), data VARCHAR(200), attr TEXT",
     "indexSiWord(data)"},
    {"wordDic", "id INTEGER pk, word VARCHAR(50), tms LONG", "indexWdTms(tms) indexWdWord(word)"},
    {"dateDay", "id INTEGER pk, day INT, data TEXT", "indexDdDate(day)"},
    {"conGroup", "id INTEGER pk, name VARCHAR(50), attr TEXT", ""},
    {"conItem", "id INTEGER pk, groupId INT, name VARCHAR(80), attr TEXT, content TEXT", ""},
    {"binData", "id INTEGER pk, hash VARCHAR(80), type VARCHAR(30), size INT, refCnt INT", ""},
    {"binLink", "id INTEGER pk, conId INT8, binId INT8, name TEXT",
     "indexBinLinkBinUid(binId) indexBinLinkConUid(conId)"},
    {"friend", "uid INTEGER pk, name VARCHAR(80), userT VARCHAR(30), memo TEXT, email VARCHAR(80), mts INT",
     ""},
    {"chatRoom",
     "groupUid INTEGER pk, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, friends TEXT, syncId "
     "INT, "
     "oldId INT, lastId INT, lastMsgId INT",
     ""},
    {"chat",
     "groupUid INTEGER pk, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, friends TEXT, oldId "
     "INT, "
     "lastId INT, lastMsgTs INT, lastMsgId INT",
     ""},
    {"chatMsg",
     "rowid INTEGER pk, groupUid INT, pid INT, id INT, cts INT, mts INT, msgT VARCHAR(30), owner "
     "VARCHAR(50), attr TEXT, "
     "data TEXT, extra TEXT",
     "indexChatMsgMsgId(groupUid,id) indexChatMsgPid(groupUid,pid,-cts)"},
    {"knowItem",
     "rowid INTEGER pk, groupUid INT, id INT, pid INT, uid VARCHAR(50), puid VARCHAR(50), cts INT, mts INT, "
     "owner VARCHAR(50), type VARCHAR(30), attr TEXT, content TEXT, extra TEXT",
     "iKnowPuid(puid) iKnowUid(uid) indexKnowItemCts(groupUid,cts) indexKnowItemId(groupUid,id) "
     "indexKnowItemMts(groupUid,mts) indexKnowItemPid(groupUid,pid,cts)"},
    {"timeLog", "rowid INTEGER pk, groupUid INT, id INT, ownerUid INT, date INT, attr TEXT, data TEXT",
     "indexTimeId(groupUid,id) indexTimeOwnerDate(groupUid,ownerUid,date)"},
    {"comCollect", "rowid INTEGER pk, name VARCHAR(80), groupUid INT, id INT",
     "!indexComCollectName(name,groupUid,id)"},
    {"comLink",
     "rowid INTEGER pk, ownerGroupUid INT, ownerId INT, ownerDtype VARCHAR(30), targetGroupUid INT, targetId "
     "INT, "
     "targetDtype VARCHAR(30), lType VARCHAR(30), attr TEXT",
     "indexComLinkOwner(ownerGroupUid,ownerId,lType) "
     "indexComLinkTarget(targetGroupUid,targetId,ownerGroupUid)"},
    {"comOld", "rowid INTEGER pk, groupUid INT, dataId INT, rev INT, date INT, sync INT, pid INT, data TEXT",
     "indexComOld(groupUid,dataId,rev)"},
    {"pendingTask",
     "rowid INTEGER pk, type VARCHAR(30), extra TEXT, groupUid INT, targetId INT, precedeId INT", ""},
    {"workAlarm", "groupId VARCHAR(50), id INT, type VARCHAR(30), at VARCHAR(50), attr TEXT",
     "indexWorkAlarm(groupId,id)"},
};

QString columnsOf(Txn txn, const QString &table) {
  QStringList cols;
  for (const SqlRow &c :
       txn.query(QStringLiteral("SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?)"), {table})) {
    QString s = c["name"].toString() + " " + c["type"].toString();
    if (c["pk"].toInt()) s += " pk";
    if (c["notnull"].toInt()) s += " notnull";
    cols << s;
  }
  return cols.join(", ");
}

QString indexesOf(Txn txn, const QString &table) {
  QStringList out;
  for (const SqlRow &i :
       txn.query(QStringLiteral(
                     "SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c' ORDER BY name"),
                 {table})) {
    QStringList cols;
    for (const SqlRow &c : txn.query(
             QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
             {i["name"]}))
      cols << (c["desc"].toInt() ? "-" : "") + c["name"].toString();
    out << (i["unique"].toInt() ? "!" : "") + i["name"].toString() + "(" + cols.join(",") + ")";
  }
  return out.join(" ");
}

qint64 rows(Txn txn, const QString &table) {
  return *txn.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

class DbSchemaTest : public StoreTest {
 protected:
  // A file of an older version made through the C API, with a few rows.
  void makeOldFile(int version, bool withChat) {
    QDir().mkpath(data());
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile("prod.db").toUtf8().constData(), &raw), SQLITE_OK);
    QByteArray sql =
        "CREATE TABLE devConfig (name VARCHAR(100) PRIMARY KEY, val TEXT);"
        "INSERT INTO devConfig VALUES ('devUuid', 'old-uuid');"
        "CREATE TABLE knowItem (rowid INTEGER PRIMARY KEY, groupUid INT, id INT, pid INT, uid VARCHAR(50), "
        "puid VARCHAR(50), cts INT, mts INT, owner VARCHAR(50), type VARCHAR(30), attr TEXT, content TEXT, "
        "extra TEXT);"
        "INSERT INTO knowItem (groupUid, id, type) VALUES (0, 17, 'kn');"
        "CREATE TABLE lconfig (name VARCHAR(100) PRIMARY KEY, val TEXT);"
        "INSERT INTO lconfig VALUES ('edit.fontSize', '18');"
        "CREATE TABLE syncHistory (id INTEGER);";
    if (withChat)
      sql +=
          "CREATE TABLE chat (groupUid INTEGER PRIMARY KEY, cts INT, mts INT, rev INT, name VARCHAR(100), "
          "ownerUid INT, friends TEXT, oldId INT, lastId INT, lastMsgId INT);"
          "INSERT INTO chat (groupUid, name) VALUES (5, 'room');";
    sql += "PRAGMA user_version = " + QByteArray::number(version);
    ASSERT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
};

TEST_F(DbSchemaTest, ANewFileHasEveryTableIndexAndDeclaredTypeAndOneDevUuid) {
  start();
  inTxnVoid([&](Txn txn) {
    EXPECT_EQ(txn.db().userVersion(), 9);
    QStringList tables;
    for (const SqlRow &r : txn.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
      tables << r["name"].toString();
    QStringList expected;
    for (const ExpectedTable &t : kExpected) expected << t.name;
    EXPECT_EQ(tables, expected);
    for (const ExpectedTable &t : kExpected) {
      EXPECT_EQ(columnsOf(txn, t.name), QString(t.columns)) << t.name;
      EXPECT_EQ(indexesOf(txn, t.name), QString(t.indexes)) << t.name;
    }
    const QList<SqlRow> dev = txn.query("SELECT name, val FROM devConfig");
    ASSERT_EQ(dev.size(), 1);
    EXPECT_EQ(dev[0]["name"], "devUuid");
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{50}$").match(dev[0]["val"].toString()).hasMatch());
    EXPECT_EQ(rows(txn, "lconfig"), 0);
  });
}

TEST_F(DbSchemaTest, UpgradesFromSevenAndEightKeepTheirRows) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    QFile::remove(dataFile("prod.db"));
    makeOldFile(version, version == 8);
    start();
    inTxnVoid([&](Txn txn) {
      EXPECT_EQ(txn.db().userVersion(), 9);
      EXPECT_EQ(rows(txn, "knowItem"), 1);
      EXPECT_EQ(*txn.queryInt("SELECT id FROM knowItem"), 17);
      EXPECT_EQ(*txn.queryInt("SELECT CAST(val AS INTEGER) FROM lconfig WHERE name = 'edit.fontSize'"), 18);
      EXPECT_EQ(rows(txn, "chat"), version == 8 ? 1 : 0);
      // lastMsgTs is added last, after lastMsgId.
      EXPECT_EQ(
          columnsOf(txn, "chat"),
          "groupUid INTEGER pk, cts INT, mts INT, rev INT, name VARCHAR(100), ownerUid INT, friends TEXT, "
          "oldId INT, lastId INT, lastMsgId INT, lastMsgTs INT");
      txn.insert("INSERT INTO chat (groupUid, lastMsgTs) VALUES (9, 100)");
    });
    EXPECT_EQ(setting->fontSize, 14);  // nothing loads preferences here
  }
}

TEST_F(DbSchemaTest, AFileOlderThanSevenIsRebuiltEmptyKeepingDevConfig) {
  makeOldFile(6, false);
  start();
  inTxnVoid([&](Txn txn) {
    EXPECT_EQ(txn.db().userVersion(), 9);
    EXPECT_EQ(rows(txn, "knowItem"), 0);
    EXPECT_EQ(rows(txn, "lconfig"), 0);
    EXPECT_EQ(*txn.queryInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'syncHistory'"), 0);
    EXPECT_EQ(txn.query("SELECT val FROM devConfig").value(0)["val"], "old-uuid");
    EXPECT_EQ(columnsOf(txn, "chat"), QString(kExpected[17].columns));
  });
}

// A file a newer version wrote keeps what it holds, its own tables too, and reads as version 9.
TEST_F(DbSchemaTest, AFileNewerThanNineKeepsItsTablesAndRowsAndBecomesNine) {
  for (int version : {10, 42}) {
    SCOPED_TRACE(version);
    QFile::remove(dataFile("prod.db"));
    makeOldFile(version, true);
    start();
    inTxnVoid([&](Txn txn) {
      EXPECT_EQ(txn.db().userVersion(), 9);
      EXPECT_EQ(*txn.queryInt("SELECT id FROM knowItem"), 17);
      EXPECT_EQ(rows(txn, "chat"), 1);
      EXPECT_EQ(*txn.queryInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'syncHistory'"), 1);
      EXPECT_EQ(txn.query("SELECT val FROM devConfig").value(0)["val"], "old-uuid");
    });
    EXPECT_TRUE(
        cl.console.contains(QByteArray("schema ") + QByteArray::number(version) + " is newer than 9"));
  }
}

TEST_F(DbSchemaTest, ClearEmptiesEveryTableButKeepsTheOneDevUuid) {
  start();
  const QString uuid =
      inTxn([&](Txn txn) { return txn.query("SELECT val FROM devConfig")[0]["val"].toString(); });
  inTxnVoid([&](Txn txn) {
    txn.insert("INSERT INTO knowItem (groupUid, id) VALUES (0, 1)");
    txn.insert("INSERT INTO config (name, val) VALUES ('a', 'b')");
  });
  start(true, true);
  inTxnVoid([&](Txn txn) {
    EXPECT_EQ(rows(txn, "knowItem"), 0);
    EXPECT_EQ(rows(txn, "config"), 0);
    const QList<SqlRow> dev = txn.query("SELECT val FROM devConfig");
    ASSERT_EQ(dev.size(), 1);
    EXPECT_EQ(dev[0]["val"], uuid);
  });
}

}  // namespace
