// Registering kinds of synchronised data, and the groups they are told about.
#include "test_notes.h"
#include "vxnet/data.h"
#include "vxstore/tests/store_fixture.h"

namespace {

class CountingKind : public SyncKind {
 public:
  explicit CountingKind(const DataType &type) : type_(type) {}
  DataType dataType() const override { return type_; }
  QString getTableName() const override { return QStringLiteral("knowItem"); }
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn, qint64, qint64) override {
    co_return std::shared_ptr<DataItem>();
  }
  QCoro::Task<> serverAdd(Txn, qint64, const ResSyncItem &) override { co_return; }
  QCoro::Task<> serverUpdate(Txn, DataItem &, const ResSyncItem &) override { co_return; }
  QCoro::Task<> serverDelete(Txn, qint64, qint64) override { co_return; }
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64, qint64, DataItem &) override {
    co_return std::nullopt;
  }
  QCoro::Task<ResActModify> actUpdate(qint64, qint64, DataItem &) override { co_return {}; }
  QCoro::Task<ResActDel> actDelete(qint64, qint64, qint64) override { co_return {}; }
  QCoro::Task<> newUid(Txn, qint64, DataItem &, const NewUidItem &) override { co_return; }
  QCoro::Task<> dbNewUid(Txn, qint64, qint64, const NewUidItem &) override { co_return; }
  QCoro::Task<> groupInit(Group &group) override {
    groupsSeen.push_back(group.uid());
    co_return;
  }
  std::vector<qint64> groupsSeen;

 private:
  DataType type_;
};

class DataKindsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
  }
  Data data;
};

TEST_F(DataKindsTest, OneKindPerCodeTheLaterReplacingTheEarlier) {
  CountingKind notes(DataType::ki), otherNotes(DataType::ki), config(DataType::cfg);
  data.kinds().reg(notes);
  data.kinds().reg(config);
  EXPECT_EQ(Data::getMng(DataType::ki), &notes);
  data.kinds().reg(otherNotes);
  EXPECT_EQ(Data::getMng(DataType::ki), &otherNotes);
  EXPECT_EQ(Data::getMng(DataType::cfg), &config);
  EXPECT_EQ(Data::getMng(DataType::cm), nullptr);
  EXPECT_EQ(Data::getMng(DataType::fromStr("zz")), nullptr);
  data.kinds().unreg(notes);  // no longer the registered one: nothing changes
  EXPECT_EQ(Data::getMng(DataType::ki), &otherNotes);
  data.kinds().unreg(otherNotes);
  EXPECT_EQ(Data::getMng(DataType::ki), nullptr);
}

TEST_F(DataKindsTest, GroupsStartFromTheStoredSyncIdsAndEveryKindBuildsItsPart) {
  inTxnVoid([&](Txn txn) {
    db->lconfigUpdateLong(txn, LConfigItem::syncId, 42);
    RecordGroup shared;
    shared.groupUid = 1234;
    shared.name = "team";
    shared.syncId = 7;
    groupAdd(txn, shared);
  });
  CountingKind notes(DataType::ki);
  data.kinds().reg(notes);
  runTask(data.groupsInit());
  runTask(data.groupsInit());  // once only
  EXPECT_EQ(notes.groupsSeen, (std::vector<qint64>{0, 1234}));
  const Group &personal = data.perGroup();
  EXPECT_EQ(personal.record.name, "personal");
  EXPECT_EQ(personal.record.rev, 1);
  EXPECT_EQ(personal.record.syncId, 42);
  EXPECT_TRUE(personal.needsSync);
  ASSERT_NE(data.groupGetSafe(1234), nullptr);
  EXPECT_EQ(data.groupGetSafe(1234)->record.syncId, 7);
  EXPECT_EQ(data.groupGetSafe(99), nullptr);
  EXPECT_EQ(data.allGroups().size(), 2u);
}

TEST_F(DataKindsTest, ALocalChangeMarksItsGroupAndCountsPerItem) {
  runTask(data.groupsInit());
  Group &personal = data.perGroup();
  personal.needsSync = false;
  data.localChanged(0, DataType::ki, 17);
  data.localChanged(0, DataType::ki, 17);
  data.localChanged(555, DataType::ki, 17);  // unknown group: ignored
  EXPECT_TRUE(personal.needsSync);
  EXPECT_EQ(personal.changeSerial(DataType::ki, 17), 2u);
  EXPECT_EQ(personal.changeSerial(DataType::cfg, 17), 0u);
}

TEST_F(DataKindsTest, PendingTasksRunParentsFirstKeepTheUnknownAndDropTheGone) {
  runTask(data.groupsInit());
  TestNotes notes;
  qint64 parent = 0, child = 0;
  inTxnVoid([&](Txn txn) {
    parent = notes.add(txn, 0, "parent", "");
    child = notes.add(txn, 0, "child", "");
  });
  TestNote::attachedFromServer.clear();
  data.pendingAdd(RecordPending(0, "ki", HistoryAct::ad, child, parent));  // waits for its parent
  data.pendingAdd(RecordPending(0, "ki", HistoryAct::ad, parent, 4242));
  data.pendingAdd(RecordPending(0, "ki", HistoryAct::ad, 9876, 4242));  // its item is gone
  data.pendingAdd(RecordPending(31337, "ki", HistoryAct::ad, 5, 6));    // a group not known
  data.pendingAdd(RecordPending(0, "ki", HistoryAct::ad, 77, 0));       // no parent named
  runTask(data.syncPending());
  EXPECT_EQ(TestNote::attachedFromServer, (QStringList{"parent", "child"}));
  std::vector<qint64> left;
  for (const RecordPending &p : data.pending()) left.push_back(p.targetId);
  EXPECT_EQ(left, (std::vector<qint64>{5, 77}));
  EXPECT_TRUE(cl.console.contains("pendingTask: missing data - 0.9876"));
}

}  // namespace
