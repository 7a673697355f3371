// The stored alarms of note lines.
#include "vxnet/record_alarm.h"
#include "vxstore/tests/store_fixture.h"

namespace {

class AlarmRecordTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
  }
  static LineItemAlarm alarm(qint64 id, const char *mode, const QDateTime &at) {
    LineItemAlarm a;
    a.id = id;
    a.name = QStringLiteral("alarm %1").arg(id);
    a.at = at;
    a.mode = mode;
    a.week.week = 5;
    return a;
  }
  const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
};

TEST_F(AlarmRecordTest, AnUpdateChangesOnlyTheAlarmOfItsOwnNote) {
  inTxnVoid([&](Txn txn) {
    alarmAdd(txn, "u.0.10001", alarm(1, "onetime", t0), 77);
    alarmAdd(txn, "u.0.10002", alarm(1, "onetime", t0));
    RecordAlarm moved = alarmGet(txn, "u.0.10001").first();
    moved.at = t0.addDays(1);
    alarmUpdate(txn, moved);
  });
  const QList<RecordAlarm> first = inTxn([&](Txn txn) { return alarmGet(txn, "u.0.10001"); });
  const QList<RecordAlarm> second = inTxn([&](Txn txn) { return alarmGet(txn, "u.0.10002"); });
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(first[0].at, t0.addDays(1));
  EXPECT_EQ(second[0].at, t0);
  EXPECT_EQ(first[0].attr, (Json{{"name", "alarm 1"}, {"week", 5}, {"lineUid", 77}}));
  EXPECT_EQ(second[0].attr, (Json{{"name", "alarm 1"}, {"week", 5}}));
}

TEST_F(AlarmRecordTest, DueAlarmsAreLaterOneTimeOnesAndEveryWeeklyOne) {
  inTxnVoid([&](Txn txn) {
    alarmAdd(txn, "u.0.1", alarm(1, "onetime", t0));
    alarmAdd(txn, "u.0.1", alarm(2, "onetime", t0.addSecs(60)));
    alarmAdd(txn, "u.0.1", alarm(3, "week", t0.addDays(-30)));
    alarmAdd(txn, "u.0.1", alarm(4, "month", t0.addDays(3)));
    txn.execute("INSERT INTO workAlarm (groupId, id, type, at, attr) VALUES ('u.0.2', 5, 'line', ?, '{}')",
                {t0.addSecs(120).toString(Qt::ISODateWithMs)});
  });
  std::vector<qint64> due;
  for (const RecordAlarm &a : inTxn([&](Txn txn) { return alarmGetAll(txn, t0); })) due.push_back(a.id);
  EXPECT_EQ(due, (std::vector<qint64>{2, 5, 3}));
  EXPECT_EQ(inTxn([&](Txn txn) { return alarmGetAll(txn); }).size(), 5);
  EXPECT_EQ(inTxn([&](Txn txn) { return alarmGet(txn, "u.0.2"); })[0].type, "onetime");
  inTxnVoid([&](Txn txn) { alarmDel(txn, "u.0.1", 2); });
  EXPECT_EQ(inTxn([&](Txn txn) { return alarmGet(txn, "u.0.1"); }).size(), 3);
}

}  // namespace
