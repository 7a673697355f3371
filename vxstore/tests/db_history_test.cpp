#include "cobase/clock.h"
#include "store_fixture.h"

namespace {

class DbHistoryTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    CoClock::setManual(1'700'000'000'000);
    start();
  }
  void TearDown() override {
    CoClock::setReal();
    StoreTest::TearDown();
  }

  QStringList historyText() {
    QStringList out;
    for (const RecordHistory &r : inTxn([&](Txn txn) { return db->historyLoadAll(txn); }))
      out << QStringLiteral("%1.%2 %3 %4").arg(r.groupUid).arg(r.itemId).arg(r.type, r.act);
    return out;
  }
};

struct Step {
  const DataType *type;
  qint64 group;
  qint64 item;
  const HistoryAct *act;
};

TEST_F(DbHistoryTest, OneRowPerGroupDataTypeAndItem) {
  struct Case {
    const char *name;
    std::vector<Step> steps;
    QStringList rows;
  };
  const Case cases[] = {
      {"add then modify",
       {{&DataType::ki, 0, 5, &HistoryAct::ad}, {&DataType::ki, 0, 5, &HistoryAct::md}},
       {"0.5 ki ad"}},
      {"modify then delete",
       {{&DataType::ki, 0, 5, &HistoryAct::md}, {&DataType::ki, 0, 5, &HistoryAct::dt}},
       {"0.5 ki dt"}},
      {"add then delete",
       {{&DataType::ki, 0, 5, &HistoryAct::ad}, {&DataType::ki, 0, 5, &HistoryAct::dt}},
       {"0.5 ki dt"}},
      {"same id, two data types",
       {{&DataType::ki, 0, 5, &HistoryAct::ad}, {&DataType::cfg, 0, 5, &HistoryAct::md}},
       {"0.5 ki ad", "0.5 cfg md"}},
      {"a delete of one data type leaves the other",
       {{&DataType::ki, 0, 5, &HistoryAct::md}, {&DataType::cfg, 0, 5, &HistoryAct::dt}},
       {"0.5 ki md", "0.5 cfg dt"}},
      {"same id, two groups",
       {{&DataType::ki, 0, 5, &HistoryAct::md},
        {&DataType::ki, 3, 5, &HistoryAct::md},
        {&DataType::ki, 3, 5, &HistoryAct::dt}},
       {"0.5 ki md", "3.5 ki dt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    inTxnVoid([&](Txn txn) {
      txn.execute("DELETE FROM changeHistory");
      for (const Step &s : c.steps) {
        HistoryGroup group{s.group, 0};
        db->historyAdd(txn, *s.type, group, s.item, "uid", *s.act);
        EXPECT_EQ(group.lastUpdateMs, CoClock::nowMs());  // also when no row was added
      }
    });
    EXPECT_EQ(historyText(), c.rows);
  }
}

TEST_F(DbHistoryTest, DeleteLoadAndGroupsWithRows) {
  inTxnVoid([&](Txn txn) {
    HistoryGroup personal{0, 0}, shared{7, 0};
    db->historyAdd(txn, DataType::ki, personal, 1, "a", HistoryAct::ad);
    db->historyAdd(txn, DataType::cfg, personal, 1, "b", HistoryAct::md);
    db->historyAdd(txn, DataType::ki, shared, 1, "c", HistoryAct::md);
    EXPECT_EQ(db->historyDelete(txn, 0, DataType::ki, 1), 1);
    const QList<RecordHistory> rows = db->historyLoad(txn, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].dtype == DataType::cfg);
    EXPECT_TRUE(rows[0].hact == HistoryAct::md);
    EXPECT_EQ(rows[0].toJson().dump(), R"({"groupUid":0,"itemId":1,"type":"cfg","act":"md"})");
  });
  QList<qint64> gids = runTask(db->historyGidsTxn());
  std::sort(gids.begin(), gids.end());
  EXPECT_EQ(gids, (QList<qint64>{0, 7}));
}

TEST_F(DbHistoryTest, SyncFlagLifeCycle) {
  writeFile(db->syncFlagPath(), "stale");
  HistoryGroup group{0, 0};
  inTxnVoid([&](Txn txn) { db->historyAdd(txn, DataType::ki, group, 1, "u", HistoryAct::ad); });
  EXPECT_EQ(readFile(db->syncFlagPath()), "");  // written again by the first row of the run
  EXPECT_TRUE(db->historyMarked());

  QFile::remove(db->syncFlagPath());
  inTxnVoid([&](Txn txn) { db->historyAdd(txn, DataType::ki, group, 2, "u", HistoryAct::ad); });
  EXPECT_FALSE(QFile::exists(db->syncFlagPath()));  // later rows of the run leave it alone

  writeFile(db->syncFlagPath(), "");
  inTxnVoid([&](Txn txn) {
    db->historyDelete(txn, 0, DataType::ki, 1);
    db->historyDone(txn);  // one row left: the file stays and the rows are logged
  });
  EXPECT_TRUE(QFile::exists(db->syncFlagPath()));
  EXPECT_TRUE(cl.console.contains("history remain list[cnt:1]..."));
  EXPECT_TRUE(cl.console.contains(R"({"rowid":2,"groupUid":0,"itemId":2,"uid":"u","type":"ki","act":"ad"})"));

  inTxnVoid([&](Txn txn) {
    db->historyDelete(txn, 0, DataType::ki, 2);
    db->historyDone(txn);
  });
  EXPECT_FALSE(QFile::exists(db->syncFlagPath()));
  EXPECT_FALSE(db->historyMarked());
  inTxnVoid([&](Txn txn) { db->historyAdd(txn, DataType::ki, group, 3, "u", HistoryAct::md); });
  EXPECT_TRUE(QFile::exists(db->syncFlagPath()));
}

TEST_F(DbHistoryTest, LinksFromDbStr) {
  const QString F = kLinkFieldSep, R = kLinkRecordSep;
  EXPECT_FALSE(linksFromDbStr(std::nullopt));
  EXPECT_FALSE(linksFromDbStr(QString()));
  struct Case {
    QString text;
    QStringList links;  // gid.did dt type attr
  };
  const Case cases[] = {
      {"0" + F + "12" + F + "ki" + F + "t" + F, {"0.12 ki t -"}},
      {"0" + F + "12" + F + "ki" + F + "t" + F + "a" + F + "b" + F + "c",
       {"0.12 ki t a" + F + "b" + F + "c"}},
      {"3" + F + "4" + F + "cm" + F + "o" + F + "x" + R + "5" + F + "6" + F + "ki" + F + "i" + F,
       {"3.4 cm o x", "5.6 ki i -"}},
  };
  for (const Case &c : cases) {
    QStringList got;
    const QList<RecordLink> links = linksFromDbStr(c.text).value();
    for (const RecordLink &l : links)
      got << QStringLiteral("%1.%2 %3 %4 %5")
                 .arg(l.groupUid)
                 .arg(l.dataId)
                 .arg(l.dataTypeStr, l.typeCode, l.attr.value_or("-"));
    EXPECT_EQ(got, c.links) << c.text.toStdString();
  }
  EXPECT_TRUE((*linksFromDbStr("0" + F + "1" + F + "ki" + F + "t" + F))[0].ltype == LinkType::t);
  EXPECT_THROW(linksFromDbStr("x" + F + "1" + F + "ki" + F + "t" + F), std::runtime_error);
}

TEST_F(DbHistoryTest, LinkSyncUpdateAddsAndRemovesByTypeGroupAndId) {
  const RecordLink tag("t", 0, 50, "ki", std::nullopt), other("o", 2, 60, "ki", QString("note")),
      third("i", 0, 70, "cm", std::nullopt);
  auto stored = [&](Txn txn) {
    QStringList out;
    for (const RecordLink &l : db->linkQueryDown(txn, 0, 9).value_or(QList<RecordLink>()))
      out << QStringLiteral("%1 %2.%3 %4")
                 .arg(l.typeCode)
                 .arg(l.groupUid)
                 .arg(l.dataId)
                 .arg(l.attr.value_or("-"));
    out.sort();
    return out;
  };
  inTxnVoid([&](Txn txn) {
    db->linkSyncUpdate(txn, 0, 9, DataType::ki, QList<RecordLink>{});  // nothing wanted, nothing stored
    EXPECT_FALSE(db->linkQueryDown(txn, 0, 9));
    db->linkSyncUpdate(txn, 0, 9, DataType::ki, QList<RecordLink>{tag, other});
    EXPECT_EQ(stored(txn), (QStringList{"o 2.60 note", "t 0.50 -"}));
    RecordLink changedAttr = other;
    changedAttr.attr = "changed";
    db->linkSyncUpdate(txn, 0, 9, DataType::ki, QList<RecordLink>{changedAttr, third});
    EXPECT_EQ(stored(txn), (QStringList{"i 0.70 -", "o 2.60 note"}));  // the stored attr stays
    db->linkUpdateId(txn, 0, 9, 10009);
    EXPECT_FALSE(db->linkQueryDown(txn, 0, 9));
    EXPECT_EQ(db->linkQueryDown(txn, 0, 10009)->size(), 2);
    db->linkSyncUpdate(txn, 0, 10009, DataType::ki, std::nullopt);
    EXPECT_FALSE(db->linkQueryDown(txn, 0, 10009));
  });
}

// Rows written by older versions or by a pull can hold no attribute at all; a NULL in the
// concatenation would make the whole link vanish from the owner's list.
TEST_F(DbHistoryTest, LinkWithNullAttrIsListed) {
  inTxnVoid([&](Txn txn) {
    txn.execute(
        QStringLiteral("INSERT INTO comLink (ownerGroupUid, ownerId, ownerDtype, targetGroupUid, "
                       "targetId, targetDtype, lType, attr) VALUES (0, 9, 'ki', 0, 50, 'ki', 't', NULL)"),
        {});
    const QList<RecordLink> links = db->linkQueryDown(txn, 0, 9).value_or(QList<RecordLink>());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].dataId, 50);
    EXPECT_FALSE(links[0].attr);
  });
}

TEST_F(DbHistoryTest, OldRevisions) {
  inTxnVoid([&](Txn txn) {
    db->oldAdd(txn, 0, 8, 1, 3, Json{{"attr", {{"type", "kn"}}}});
    CoClock::advance(2'000);
    db->oldAdd(txn, 0, 8, 1, 3, Json{{"data", 2}});
    db->oldAdd(txn, 4, 8, 1, 3, Json{{"data", 3}});
    const std::optional<RecordComOld> newest = db->old1(txn, 0, 8, 3);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->data, R"({"data":2})");
    EXPECT_EQ(newest->date, 1'700'000'002);
    EXPECT_EQ(newest->groupUid, 0);  // only copies of the group asked for
    const std::optional<RecordComOld> shared = db->old1(txn, 4, 8, 3);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->data, R"({"data":3})");
    EXPECT_FALSE(db->old1(txn, 5, 8, 3));
    EXPECT_EQ(db->oldQuery(txn, 0, 8).size(), 2);
    EXPECT_EQ(db->oldQuery(txn, 0, 8)[0].date, 1'700'000'002);
    EXPECT_TRUE(db->oldQuery(txn, 0, 99).isEmpty());
    // Two copies within one second: the later one first.
    db->oldAdd(txn, 0, 8, 1, 4, Json{{"data", 4}});
    EXPECT_EQ(db->oldQuery(txn, 0, 8)[0].rev, 4);
    EXPECT_EQ(db->oldQuery(txn, 0, 8)[1].data, R"({"data":2})");
    EXPECT_FALSE(db->old1(txn, 0, 8, 5));
    const RecordComOld back = RecordComOld::fromJson(newest->toJson());
    EXPECT_EQ(back.toJson(), newest->toJson());
  });
}

TEST_F(DbHistoryTest, RecordMapForms) {
  const RecordPending pending(3, "ki", HistoryAct::md, 12, 11);
  EXPECT_TRUE(pending.dtype == DataType::ki);
  EXPECT_EQ(
      pending.toJson().dump(),
      R"({"rowid":-1,"groupUid":3,"type":"ki","extra":"{\"subType\":\"orphan\",\"hact\":\"md\"}","targetId":12,"precedeId":11})");
  const RecordLink old = RecordLink::fromJson(Json::parse(
      R"({"type":"t","gid":1,"did":2,"dt":"ki","groupUid":5,"dataId":6,"dType":"cm","attr":null})"));
  EXPECT_EQ(old.toJson().dump(), R"({"type":"t","gid":5,"did":6,"dt":"cm","attr":null})");
  EXPECT_TRUE(old.dtype == DataType::cm);
  EXPECT_TRUE(old.isSame(RecordLink("t", 5, 6, "ki", QString("other attr"))));
  EXPECT_FALSE(old.isSame(RecordLink("o", 5, 6, "cm", std::nullopt)));
  const RecordHistory h =
      RecordHistory::fromJson(Json::parse(R"({"groupUid":1,"itemId":2,"uid":"u","type":"zz","act":"dt"})"));
  EXPECT_FALSE(h.dtype.known());
  EXPECT_TRUE(h.hact == HistoryAct::dt);
}

}  // namespace
