#include "vxproto/data_mng.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "testing/folder_db.h"
#include "testing/run_task.h"

namespace {

const char *const kSchema = "CREATE TABLE knowItem (groupUid INTEGER, id INTEGER, cts INTEGER)";

// Only the table name and the id replacement matter here.
class NoteMng : public DataMng {
 public:
  QString table = "knowItem";
  DataType dataType() const override { return DataType::ki; }
  QString getTableName() const override { return table; }
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn, qint64, qint64) override {
    co_return std::shared_ptr<DataItem>();
  }
  QCoro::Task<> serverAdd(Txn, qint64, const ResSyncItem &) override { co_return; }
  QCoro::Task<> serverUpdate(Txn, DataItem &, const ResSyncItem &) override { co_return; }
  QCoro::Task<> serverDelete(Txn, qint64, qint64) override { co_return; }
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64, qint64, DataItem &) override {
    co_return std::nullopt;
  }
  QCoro::Task<ResActModify> actUpdate(qint64, qint64, DataItem &) override { co_return ResActModify{}; }
  QCoro::Task<ResActDel> actDelete(qint64, qint64, qint64) override { co_return ResActDel{}; }
  QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &, const NewUidItem &reply) override {
    co_await helpNewUid(txn, groupUid, 0, reply);
  }
  QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) override {
    co_await helpDbNewUid(txn, groupUid, localId, reply);
  }
};

class DataMngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<FolderDb>(dir.path(), kSchema);
    runTask(db->initSqlite("srv", false));
    runTask(db->trans([](Txn txn) -> QCoro::Task<> {
      txn.execute("INSERT INTO knowItem VALUES (0, 12, 100), (3, 12, 100)");
      co_return;
    }));
  }
  QList<SqlRow> rows() {
    return runTask(db->trans([](Txn txn) -> QCoro::Task<QList<SqlRow>> {
      co_return txn.query("SELECT groupUid, id, cts FROM knowItem ORDER BY groupUid");
    }));
  }
  void newUid(qint64 groupUid, qint64 localId, NewUidItem reply) {
    runTask(
        db->trans([&](Txn txn) -> QCoro::Task<> { co_await mng.helpNewUid(txn, groupUid, localId, reply); }));
  }

  QTemporaryDir dir;
  std::unique_ptr<FolderDb> db;
  NoteMng mng;
};

TEST_F(DataMngTest, ReplacesTheLocalIdOfOneGroupsRow) {
  newUid(0, 12, NewUidItem{timeFromEpochSec(500), 10007});
  const auto r = rows();
  EXPECT_EQ(r[0]["id"].toLongLong(), 10007);
  EXPECT_EQ(r[0]["cts"].toLongLong(), 500);
  EXPECT_EQ(r[1]["id"].toLongLong(), 12);  // the same local id in another group stays
}

TEST_F(DataMngTest, WithoutCreationTimeOnlyTheIdChanges) {
  newUid(3, 12, NewUidItem{std::nullopt, 10008});
  EXPECT_EQ(rows()[1]["id"].toLongLong(), 10008);
  EXPECT_EQ(rows()[1]["cts"].toLongLong(), 100);
}

TEST_F(DataMngTest, AnUnknownLocalIdChangesNothing) {
  const auto before = rows();
  newUid(0, 99, NewUidItem{timeFromEpochSec(500), 10009});
  EXPECT_EQ(rows(), before);
}

TEST_F(DataMngTest, ATableNameThatIsNotAPlainNameIsRefused) {
  mng.table = "knowItem; DROP TABLE knowItem";
  EXPECT_THROW(newUid(0, 12, NewUidItem{std::nullopt, 10007}), std::logic_error);
  EXPECT_EQ(rows().size(), 2);
}

}  // namespace
