#include "vxnote/note_tree.h"
#include "note_fixture.h"
#include "vxnet/record_alarm.h"

namespace {

class NoteTreeTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
  }
  void move(NoteItem &item, NoteItem *to, int index) {
    txn([&](Txn t) { return item.changeParent(t, to, index); });
  }
};

// A parent whose rows are 10, 11 and 12 (12 optionally a folder) and whose stored order is the
// case's text.
TEST_F(NoteTreeTest, ChildOrderBothFormsDuplicatesAndMalformedElements) {
  struct Case {
    const char *name;
    const char *order;
    bool twelveIsGroup;
    QStringList expect;
  };
  const Case cases[] = {
      {"JSON form", R"([12,{"t":"sep","isGroup":false},10])", false, {"c12", "|N", "c10", "c11"}},
      {"comma form with G", "10,G,12,", true, {"|G", "c12", "c10", "c11"}},
      {"comma form with N", "11,N,", false, {"c11", "|N", "c10", "c12"}},
      {"an id twice", "11,11,10,", false, {"c11", "c10", "c12"}},
      {"unknown ids", "99,10,", false, {"c10", "c11", "c12"}},
      {"no order: groups first", "", true, {"c12", "c10", "c11"}},
      {"malformed JSON elements",
       R"([11,"x",{"t":"sep","isGroup":"yes"},{"u":1},{"t":"other"},1.5,10])",
       false,
       {"c11", "c10", "c12"}},
      {"malformed comma parts", "11,x,-3,1e2, 10,10,", false, {"c11", "c10", "c12"}},
      {"not JSON at all", "[11,", false, {"c10", "c11", "c12"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    txn([&](Txn t) -> QCoro::Task<> {
      t.execute("DELETE FROM knowItem WHERE pid = 500");
      for (int id : {10, 11, 12})
        t.execute(
            QStringLiteral(
                "INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) "
                "VALUES (0, ?, 500, 'u', 'p', 1, 1, 'kn', ?, '{}')"),
            {id, QString::fromStdString(
                     Json{{"name", "c" + std::to_string(id)}, {"grp", id == 12 && c.twelveIsGroup}}.dump())});
      co_return;
    });
    for (int id : {10, 11, 12}) root().idMap.erase(id);
    RecordNote r;
    r.id = 500;
    r.pid = 0;
    r.setType("kn");
    auto parent = std::make_shared<NoteItem>(r);
    parent->attrSetStr(FieldDefStr::childOrder, c.order);
    txn([&](Txn t) { return parent->childLoad(t); });
    EXPECT_EQ(names(*parent), c.expect);
    for (size_t i = 0; i < parent->children->size(); ++i) EXPECT_EQ(parent->childAt(i)->parent, parent.get());
  }
}

// Without a stored order a folder lists its notes as their rows were stored, whatever their
// creation times (the parent's index runs by them) and with another folder's rows between.
TEST_F(NoteTreeTest, ChildrenWithoutAnOrderComeInTheirRowsOrder) {
  txn([&](Txn t) -> QCoro::Task<> {
    const std::pair<int, int> rows[] = {{600, 30}, {601, 5}, {600, 10}, {601, 1}, {600, 20}};  // pid, cts
    int id = 20;
    for (const auto &[pid, cts] : rows) {
      t.execute(
          QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) "
                         "VALUES (0, ?, ?, 'u', 'p', ?, 1, 'kn', ?, '{}')"),
          {id, pid, cts, QString::fromStdString(Json{{"name", "c" + std::to_string(id)}}.dump())});
      ++id;
    }
    co_return;
  });
  RecordNote r;
  r.id = 600;
  r.pid = 0;
  r.setType("kn");
  auto parent = std::make_shared<NoteItem>(r);
  txn([&](Txn t) { return parent->childLoad(t); });
  EXPECT_EQ(names(*parent), QStringList({"c20", "c22", "c24"}));
}

TEST_F(NoteTreeTest, ChildOrderIsWrittenInTheFormItsChildrenNeed) {
  NoteItem::Ptr folder = add(root().note, "f", true);
  NoteItem::Ptr a = add(folder.get(), "a");
  NoteItem::Ptr b = add(folder.get(), "b");
  NoteItem::Ptr sep = txn([&](Txn t) { return folder->sepAdd(t, 1, true); });
  folder->childOrderSave();
  EXPECT_EQ(*folder->attrGetStr(FieldDefStr::childOrder),
            QStringLiteral(R"([%1,{"t":"sep","isGroup":true},%2])").arg(a->rec.id).arg(b->rec.id));
  folder->childRemove(sep.get());
  folder->childOrderSave();
  EXPECT_EQ(*folder->attrGetStr(FieldDefStr::childOrder),
            QStringLiteral("%1,%2,").arg(a->rec.id).arg(b->rec.id));
  folder->children->clear();
  folder->childOrderSave();
  EXPECT_FALSE(folder->attr.contains("childOrder"));
}

TEST_F(NoteTreeTest, AddLeavesRowHistoryAndRegistration) {
  const QStringList before = history();
  NoteItem::Ptr n = add(root().note, "n");
  EXPECT_GE(n->rec.id, 1);
  EXPECT_LE(n->rec.id, 9999);
  EXPECT_EQ(root().registered(n->rec.id), n.get());
  EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND pid = %2").arg(n->rec.id).arg(root().note->rec.id)), 1);
  EXPECT_EQ(history().size(), before.size() + 1);
  EXPECT_EQ(history().last(), QStringLiteral("0.%1 ad").arg(n->rec.id));
  EXPECT_EQ(n->extraGetIntSafe(ExtraType::up, 0), 1);
  EXPECT_TRUE(env.groups[0].needsSync);
  EXPECT_EQ(names(*root().note).last(), "n");
  EXPECT_EQ(note->changedItems.items().back(), n);
}

// Each changed item is announced once, in the order of its first change since the last
// announcement; one taken out is not, until it changes again.
TEST_F(NoteTreeTest, ChangedItemsAreAnnouncedOnceEachInTheOrderTheyFirstChanged) {
  initBase();
  const NoteItem::Ptr a = add(root().note, "a"), b = add(root().note, "b"), c = add(root().note, "c");
  note->changeNoti();  // what the additions changed
  QStringList announced;
  note->onNoteChanged = [&](const NoteItem::List &items) {
    announced.clear();
    for (const NoteItem::Ptr &item : items) announced << item->getName();
  };
  for (const NoteItem::Ptr &item : {b, a, b, c, a}) note->changedItems.add(item);
  note->changedItems.remove(c.get());
  note->changeNoti();
  EXPECT_EQ(announced, (QStringList{"b", "a"}));
  for (const NoteItem::Ptr &item : {c, b}) note->changedItems.add(item);
  note->changedItems.remove(c.get());
  note->changedItems.add(c);
  note->changeNoti();
  EXPECT_EQ(announced, (QStringList{"b", "c"}));
  EXPECT_TRUE(note->changedItems.empty());
}

TEST_F(NoteTreeTest, ADuplicateUniqueNameIsRefusedAndTakesNoId) {
  const qint64 rows = rowCount();
  const QStringList hist = history();
  NoteItem *memo = root().memo;
  NoteItem::Ptr first = txn([&](Txn t) { return memo->memoMonthAdd(t, "2024.03", NoteClass::mg); });
  EXPECT_EQ(errorOf(db->trans([&](Txn t) { return memo->memoMonthAdd(t, "2024.03", NoteClass::mg); })),
            "Already unique item[2024.03] exists");
  EXPECT_EQ(rowCount(), rows + 1);
  EXPECT_EQ(history().size(), hist.size() + 1);
  EXPECT_EQ(std::count_if(root().idMap.begin(), root().idMap.end(),
                          [](const auto &e) { return e.second->getName() == "2024.03"; }),
            1);
}

TEST_F(NoteTreeTest, ReorderAndMoveKeepListsAndRowsInStep) {
  NoteItem *pkg = root().note;
  NoteItem::Ptr a = add(pkg, "a"), b = add(pkg, "b"), c = add(pkg, "c");
  move(*c, pkg, 0);
  EXPECT_EQ(names(*pkg), (QStringList{"c", "a", "b"}));
  move(*c, pkg, 2);
  EXPECT_EQ(names(*pkg), (QStringList{"a", "c", "b"}));
  move(*a, pkg, -1);
  EXPECT_EQ(names(*pkg), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(*pkg->attrGetStr(FieldDefStr::childOrder),
            QStringLiteral("%1,%2,%3,").arg(c->rec.id).arg(b->rec.id).arg(a->rec.id));

  NoteItem::Ptr f = add(pkg, "f", true);
  NoteItem::Ptr sub = add(f.get(), "sub", true);
  move(*b, f.get(), -1);
  EXPECT_EQ(b->rec.pid, f->rec.id);
  EXPECT_EQ(b->parent, f.get());
  EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND pid = %2").arg(b->rec.id).arg(f->rec.id)), 1);
  EXPECT_EQ(b->notePath(), "f/b");

  const QStringList namesBefore = names(*pkg);
  EXPECT_EQ(errorOf(db->trans([&](Txn t) { return f->changeParent(t, sub.get(), -1); })), "Invalid parent");
  EXPECT_EQ(names(*pkg), namesBefore);
  EXPECT_FALSE(sub->children && !sub->children->empty());
}

TEST_F(NoteTreeTest, BaseItemsPerKindOfGroup) {
  NoteRoot &r = root();
  ASSERT_TRUE(r.data);
  EXPECT_EQ(*r.data, Json::object());
  EXPECT_EQ(r.attr, Json::object());
  for (NoteItem *i : {r.note, r.memo, r.dayData, r.noteSp, r.memoBin, r.memoTag, r.memoLineTag, r.noteBin}) {
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(i->noteIsGroup()) << i->getName().toStdString();
  }
  const qint64 rows = rowCount();
  initBase();  // a second run finds everything
  EXPECT_EQ(rowCount(), rows);

  env.addGroup(12);
  initBase(12);
  EXPECT_NE(root(12).note, nullptr);
  EXPECT_EQ(root(12).memoBin, nullptr);
  EXPECT_EQ(root(12).noteBin, nullptr);
  EXPECT_EQ(rowCount("groupUid = 12"), 4);

  env.addGroup(1, 1);
  initBase(1);
  EXPECT_EQ(rowCount("groupUid = 1"), 0);

  // A bin made by another device under another id is found by its kind and name.
  env.addGroup(20);
  txn([&](Txn t) -> QCoro::Task<> {
    t.execute(
        "INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) VALUES "
        "(20, 10001, 0, 'a', '#0', 1, 1, 'ks', '{\"name\":\"noteSp\",\"unique\":\"\",\"grp\":true}', '{}'),"
        "(20, 10002, 10001, 'b', 'a', 1, 1, 'kn', '{\"name\":\"bin\",\"mcls\":\"nb\",\"unique\":\"\"}', "
        "'{}')");
    co_return;
  });
  env.groups.erase(20);
  env.addGroup(20);
  txn([&](Txn t) -> QCoro::Task<> { co_await root(20).childLoad(t); });
  EXPECT_EQ(root(20).packageNoteSp()->rec.id, 10001);
}

TEST_F(NoteTreeTest, TrashPurgesEntriesOlderThanThirtyDays) {
  NoteItem *pkg = root().note;
  std::vector<NoteItem::Ptr> old;
  for (int days : {40, 31, 29, 1}) {
    NoteItem::Ptr n = add(pkg, QString::number(days));
    txn([&](Txn t) { return n->moveToBin(t, true); });
    old.push_back(n);
    (void)days;
  }
  // Back-date the entries to the days they were trashed.
  const qint64 now = CoClock::nowSec();
  const int ages[] = {40, 31, 29, 1};
  for (size_t i = 0; i < old.size(); ++i)
    old[i]->rec.mts = QDateTime::fromSecsSinceEpoch(now - ages[i] * 86400);
  NoteItem::Ptr latest = add(pkg, "latest");
  txn([&](Txn t) { return latest->moveToBin(t, true); });
  EXPECT_EQ(names(*root().noteBin), (QStringList{"29", "1", "latest"}));
  EXPECT_EQ(root().registered(old[0]->rec.id), nullptr);
  EXPECT_EQ(root().registered(old[1]->rec.id), nullptr);
  EXPECT_EQ(latest->attrGetInt(FieldDefInt::bp), pkg->rec.id);
  EXPECT_TRUE(latest->attrGetBool(FieldDefBool::binItem));

  txn([&](Txn t) { return latest->moveToBin(t, false); });
  EXPECT_EQ(latest->parent, pkg);
  EXPECT_EQ(names(*pkg).last(), "latest");
  EXPECT_FALSE(latest->attrGetBool(FieldDefBool::binItem));
  EXPECT_EQ(latest->attrGetInt(FieldDefInt::bp), 0);
}

TEST_F(NoteTreeTest, TrashingAFolderMarksItsSubtreeAndASharedNoteStopsIt) {
  NoteItem::Ptr f = add(root().note, "f", true);
  NoteItem::Ptr a = add(f.get(), "a");
  NoteItem::Ptr shared = add(a.get(), "s");
  shared->attrSetStr(FieldDefStr::shareGsId, "u.7.3");
  EXPECT_EQ(errorOf(db->trans([&](Txn t) { return f->moveToBin(t, true); })),
            "The note contains shared notes as a subgroup.");
  EXPECT_EQ(f->parent, root().note);
  shared->attrSetStr(FieldDefStr::shareGsId, "u.8.3");  // shared with me by another user
  const QDateTime aMts = a->rec.mts;
  advanceDays(1);
  txn([&](Txn t) { return f->moveToBin(t, true); });
  EXPECT_EQ(f->parent, root().noteBin);
  for (NoteItem *i : {f.get(), a.get(), shared.get()}) EXPECT_TRUE(i->attrGetBool(FieldDefBool::binItem));
  EXPECT_EQ(a->rec.mts, aMts);
}

TEST_F(NoteTreeTest, DeletionGoesDeepestFirstAndQueuesServerIdsOnly) {
  NoteItem::Ptr f = add(root().note, "f", true);
  NoteItem::Ptr a = add(f.get(), "a", true);
  NoteItem::Ptr leaf = add(a.get(), "leaf");
  // Pretend the folder and the leaf have been uploaded.
  txn([&](Txn t) -> QCoro::Task<> {
    for (NoteItem *i : {f.get(), leaf.get()}) {
      const qint64 server = 10000 + i->rec.id;
      const NewUidItem assigned{std::nullopt, server};
      co_await note->newUid(t, 0, *i, assigned);
      db->historyDelete(t, 0, DataType::ki, i->rec.id);
    }
    t.execute("DELETE FROM changeHistory");
  });
  std::vector<qint64> order;
  env.changed.clear();
  txn([&](Txn t) { return f->doDelete(t); });
  for (NoteItem *i : env.changed) order.push_back(i->rec.id);
  ASSERT_GE(order.size(), 3u);
  const std::vector<qint64> deletions(order.end() - 3, order.end());
  EXPECT_EQ(deletions, (std::vector<qint64>{leaf->rec.id, a->rec.id, f->rec.id}));
  // The local-only folder between them leaves nothing to send.
  EXPECT_EQ(history(), (QStringList{QStringLiteral("0.%1 dt").arg(leaf->rec.id),
                                    QStringLiteral("0.%1 dt").arg(f->rec.id)}));
  EXPECT_EQ(rowCount(QStringLiteral("id IN (%1, %2, %3)").arg(f->rec.id).arg(a->rec.id).arg(leaf->rec.id)),
            0);
  EXPECT_EQ(root().registered(f->rec.id), nullptr);
  // Log lines write their booleans as words.
  for (const char *line : {"name:f grp:true", "name:leaf grp:false", "leaveHis:true, isDelParent:false"})
    EXPECT_TRUE(cl.console.contains(line)) << line;
}

// A row of an alarm the note does not hold (plain code: brace lists stay out of coroutines).
void addAlarm3(Txn t, const QString &gsId) {
  LineItemAlarm stray;
  stray.id = 3;
  stray.name = "C";
  stray.at = QDateTime(QDate(2024, 3, 8), QTime(9, 0));
  alarmAdd(t, gsId, stray);
}

TEST_F(NoteTreeTest, AlarmRowsFollowTheAlarmItemsOfTheNote) {
  NoteItem::Ptr n = add(root().note, "n");
  auto alarm = [](int id, const char *name, const char *at, const char *mode = "onetime") {
    return Json{{"ty", "im"}, {"itype", "alarm"}, {"id", id}, {"name", name},
                {"at", at},   {"mode", mode},     {"week", 0}};
  };
  auto save = [&](Json c1, Json c2) {
    n->data = Json{
        {"root",
         {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"t"}}, {"l", {{{"u", 2}, {"c", c1}}, {{"u", 3}, {"c", c2}}}}}}};
    txn([&](Txn t) { return n->doUpdate(t); });
  };
  auto rows = [&] {
    QStringList out;
    for (const RecordAlarm &a :
         txn([&](Txn t) -> QCoro::Task<QList<RecordAlarm>> { co_return alarmGet(t, n->gsId()); }))
      out << QStringLiteral("%1 %2 %3")
                 .arg(a.id)
                 .arg(QString::fromStdString(a.attr["name"].get<std::string>()), a.type);
    out.sort();
    return out;
  };
  save(Json::array({alarm(1, "A", "2024-03-06T09:00:00.000")}),
       Json::array({alarm(2, "B", "2024-03-07T09:00:00.000")}));
  txn([&](Txn t) -> QCoro::Task<> {
    addAlarm3(t, n->gsId());
    co_return;
  });
  save(Json::array({alarm(1, "A", "2024-03-06T09:00:00.000", "week")}),
       Json::array({alarm(2, "B2", "2024-03-07T09:00:00.000")}));
  EXPECT_EQ(rows(), (QStringList{"1 A onetime", "2 B2 onetime"}));  // a mode change alone rewrites nothing
  save(Json::array({"plain"}), Json::array({"text"}));
  EXPECT_EQ(rows(), QStringList{});
  save(Json::array({alarm(1, "A", "2024-03-06T09:00:00.000")}), Json::array());
  txn([&](Txn t) { return n->doDelete(t); });
  EXPECT_EQ(rows(), QStringList{});
}

}  // namespace
