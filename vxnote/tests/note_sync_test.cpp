// The note store's side of the group synchroniser: pulled changes, uploads and the id the
// server gives, against a server that answers what the test queues.
#include "note_fixture.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxnet/record_alarm.h"
#include "vxnote/note_tree.h"
#include "vxproto/wire.h"

namespace {

class NoteSyncTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
  }
  ResDataSyncItem pulled(qint64 id, qint64 pid, Json attr, Json data = Json::object(), qint64 rev = 1) {
    ResDataSyncItem r;
    r.h_syncId = 50;
    r.h_dataId = id;
    r.h_uid = "uid" + QString::number(id);
    r.h_act = "ad";
    r.d_type = DataType::ki;
    r.d_pid = pid;
    r.d_rev = rev;
    r.d_attr = QString::fromStdString(attr.dump());
    r.d_data = QString::fromStdString(data.dump());
    r.d_cts = r.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    return r;
  }
  void serverAdd(const ResDataSyncItem &r, qint64 group = 0) {
    txn([&](Txn t) { return note->serverAdd(t, group, r); });
  }
  // A note of a title line and two lines, which a three-way merge tells apart.
  static Json doc(const char *one, const char *two) {
    return Json{
        {"root",
         {{"u", 1},
          {"a", {{"p", 1}}},
          {"c", {"t"}},
          {"l",
           {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {one}}}, {{"u", 3}, {"a", {{"p", 1}}}, {"c", {two}}}}}}}};
  }
  Json replyAdd(qint64 id) {
    return Json{{"dataId", id}, {"syncId", 60}, {"rev", 1}, {"cts", 1'700'000'100}};
  }
};

TEST_F(NoteSyncTest, PulledAdditionJoinsItsLoadedParentAndKeepsLinksOutOfTheAttributes) {
  NoteItem *pkg = root().note;
  serverAdd(pulled(10500, pkg->rec.id,
                   Json{{"name", "pulled"},
                        {"type", "kn"},
                        {"links", {{{"type", "t"}, {"gid", 0}, {"did", 42}, {"dt", "ki"}}}}}));
  NoteItem *item = root().registered(10500);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->rec.ktype, NoteType::kn);
  EXPECT_FALSE(item->attr.contains("type"));
  EXPECT_FALSE(item->attr.contains("links"));
  EXPECT_NE(item->itemLink.getSafe(LinkType::t, 0, 42), nullptr);
  EXPECT_EQ(names(*pkg).last(), "pulled");
  EXPECT_EQ(rowCount("id = 10500"), 1);
  EXPECT_FALSE(history().join(";").contains("10500"));  // nothing to send back
  // Read again from its row, the item has its link (a tag link carries no attribute text).
  root().idMap.erase(10500);
  NoteItem::Ptr again = txn([&](Txn t) { return note->load(t, 0, 10500); });
  EXPECT_NE(again->itemLink.getSafe(LinkType::t, 0, 42), nullptr);
}

TEST_F(NoteSyncTest, AnOrphanWaitsForItsParent) {
  serverAdd(pulled(10600, 10599, Json{{"name", "child"}, {"type", "kn"}}));
  ASSERT_EQ(env.pending.size(), 1u);
  EXPECT_EQ(env.pending[0].targetId, 10600);
  EXPECT_EQ(env.pending[0].precedeId, 10599);
  EXPECT_EQ(env.pending[0].type, "ki");
  EXPECT_TRUE(cl.console.contains("serverAdd - ki[g:0 pid:10599 id:10600 name:child] is orphan"));
  serverAdd(pulled(10599, root().note->rec.id, Json{{"name", "parent"}, {"type", "kn"}, {"grp", true}}));
  NoteItem *child = root().registered(10600);
  txn([&](Txn t) { return child->onUpdate(t, true, HistoryAct::ad); });  // what the synchroniser runs
  EXPECT_EQ(child->parentItem()->getName(), "parent");
  txn([&](Txn t) { return child->parentItem()->childLoad(t); });
  EXPECT_EQ(names(*child->parentItem()), QStringList{"child"});
}

// An orphan pulled in a batch that rolls back, or under an item's savepoint that fails, leaves
// no task for the item the database never kept; pulled again, it waits once.
TEST_F(NoteSyncTest, AnOrphanOfAPullThatRollsBackLeavesNoTask) {
  const ResDataSyncItem child = pulled(10600, 10599, Json{{"name", "child"}, {"type", "kn"}});
  auto failAfterAdding = [&](Txn t) -> QCoro::Task<> {
    co_await note->serverAdd(t, 0, child);
    throw std::runtime_error("test: the batch failed");
  };
  struct Case {
    const char *name;
    std::function<void()> pull;
  };
  const Case cases[] = {
      {"the batch's transaction", [&] { EXPECT_THROW(txn(failAfterAdding), std::runtime_error); }},
      {"the item's savepoint",
       [&] {
         bool failed = false;
         txn([&](Txn t) -> QCoro::Task<> {
           try {
             co_await db->savepoint(t, failAfterAdding);
           } catch (const std::runtime_error &) {
             failed = true;
           }
         });
         EXPECT_TRUE(failed);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.pull();
    EXPECT_EQ(rowCount("id = 10600"), 0);
    EXPECT_TRUE(env.pending.empty());
  }
  serverAdd(child);
  ASSERT_EQ(env.pending.size(), 1u);
  EXPECT_EQ(env.pending[0].targetId, 10600);
}

TEST_F(NoteSyncTest, PulledModificationKeepsTheLocalExtraAndMovesOutOfTheOldParent) {
  NoteItem::Ptr a = add(root().note, "a", true);
  serverAdd(pulled(10700, a->rec.id, Json{{"name", "n"}, {"type", "kn"}}));
  NoteItem *n = root().registered(10700);
  txn([&](Txn t) { return a->childLoad(t); });
  EXPECT_EQ(names(*a), QStringList{"n"});
  n->extraSetInt(ExtraType::stPtX, 120);
  txn([&](Txn t) {
    return note->serverUpdate(
        t, *n, pulled(10700, root().note->rec.id, Json{{"name", "n2"}, {"type", "kn"}}, {}, 4));
  });
  EXPECT_EQ(n->getName(), "n2");
  EXPECT_EQ(n->extraGetIntSafe(ExtraType::stPtX, 0), 120);
  EXPECT_EQ(n->attrGetInt(FieldDefInt::srev), 4);
  EXPECT_EQ(n->parentItem(), root().note);
  EXPECT_TRUE(names(*a).isEmpty());
  const QList<RecordComOld> old =
      txn([&](Txn t) -> QCoro::Task<QList<RecordComOld>> { co_return db->oldQuery(t, 0, 10700); });
  // The version it arrived in and the one it was modified to: a later merge's bases.
  QList<qint64> revs;
  for (const RecordComOld &o : old) revs << o.rev;
  EXPECT_EQ(revs.size(), 2);
  EXPECT_TRUE(revs.contains(4));
}

// A loaded folder answers from an index whether it holds a pulled note: moves, renames,
// deletions and additions on either side keep each folder holding the note once or not at all.
TEST_F(NoteSyncTest, PulledChangesAroundMovesAndDeletionsLeaveEachFolderHoldingTheNoteOnce) {
  NoteItem::Ptr a = add(root().note, "a", true);
  NoteItem::Ptr b = add(root().note, "b", true);
  add(a.get(), "sibling");
  txn([&](Txn t) { return b->childLoad(t); });
  serverAdd(pulled(10800, a->rec.id, Json{{"name", "n"}, {"type", "kn"}}));
  NoteItem *n = root().registered(10800);
  ASSERT_NE(n, nullptr);
  auto pulledAgain = [&] { txn([&](Txn t) { return n->onUpdate(t, true, HistoryAct::md); }); };
  pulledAgain();
  EXPECT_EQ(names(*a), (QStringList{"sibling", "n"}));
  txn([&](Txn t) { return n->changeParent(t, b.get(), -1); });  // moved here
  pulledAgain();
  EXPECT_EQ(names(*a), QStringList{"sibling"});
  EXPECT_EQ(names(*b), QStringList{"n"});
  n->attrSetStr(FieldDefStr::name, QStringLiteral("renamed"));
  txn([&](Txn t) { return n->doUpdate(t); });
  pulledAgain();
  EXPECT_EQ(names(*b), QStringList{"renamed"});
  txn([&](Txn t) {  // moved back by the other device
    return note->serverUpdate(t, *n, pulled(10800, a->rec.id, Json{{"name", "back"}, {"type", "kn"}}, {}, 3));
  });
  pulledAgain();
  EXPECT_EQ(names(*a), (QStringList{"sibling", "back"}));
  EXPECT_TRUE(names(*b).isEmpty());
  txn([&](Txn t) { return note->serverDelete(t, 0, 10800); });
  EXPECT_EQ(names(*a), QStringList{"sibling"});
  serverAdd(pulled(10800, a->rec.id, Json{{"name", "again"}, {"type", "kn"}}));
  n = root().registered(10800);
  pulledAgain();
  EXPECT_EQ(names(*a), (QStringList{"sibling", "again"}));
}

// The version a pulled note is kept as, a later merge's base, is the map oldLeave writes: the
// note's attributes with its kind last, and its content as it came.
TEST_F(NoteSyncTest, APulledNoteIsKeptAsItsAttributesWithItsKindAndItsContent) {
  const struct {
    const char *what;
    Json attr;
  } cases[] = {
      {"a name and a kind", Json{{"name", "n"}, {"type", "kn"}}},
      {"many keys, one with a quote", Json{{"name", "say \"hi\""}, {"grp", true}, {"ver", 5}, {"chCnt", 3}}},
      {"no attributes at all", Json::object()},
  };
  qint64 id = 10900;
  for (const auto &c : cases) {
    const Json content = doc("one", "two");
    serverAdd(pulled(++id, root().note->rec.id, c.attr, content, 7));
    NoteItem *item = root().registered(id);
    ASSERT_NE(item, nullptr) << c.what;
    const QList<RecordComOld> old =
        txn([&](Txn t) -> QCoro::Task<QList<RecordComOld>> { co_return db->oldQuery(t, 0, id); });
    ASSERT_EQ(old.size(), 1) << c.what;
    EXPECT_EQ(old[0].rev, 7) << c.what;
    Json attr = item->attr;
    attr["type"] = item->rec.type.toStdString();
    const Json kept = Json::parse(old[0].data.toStdString());
    EXPECT_EQ(kept.dump(), (Json{{"attr", attr}, {"data", content}}).dump()) << c.what;
  }
}

TEST_F(NoteSyncTest, AConflictKeepsTheServerVersionAmongTheOldOnes) {
  ResDataSyncItem r =
      pulled(10800, root().note->rec.id, Json{{"name", "theirs"}}, Json{{"root", {{"u", 1}}}}, 9);
  r.d_type = DataType::ki;
  txn([&](Txn t) { return note->oldLeaveRes(t, 0, r); });
  const QList<RecordComOld> old =
      txn([&](Txn t) -> QCoro::Task<QList<RecordComOld>> { co_return db->oldQuery(t, 0, 10800); });
  ASSERT_EQ(old.size(), 1);
  const Json data = Json::parse(old[0].data.toStdString());
  EXPECT_EQ(data["attr"]["name"], "theirs");
  EXPECT_EQ(data["attr"]["type"], "ki");
  EXPECT_EQ(data["data"]["root"]["u"], 1);
}

TEST_F(NoteSyncTest, PulledDeletionLeavesTheTreeAndSharedNoticesWaitForTheFirstSync) {
  serverAdd(pulled(10900, root().note->rec.id, Json{{"name", "s"}, {"type", "kn"}, {"shareGsId", "u.8.1"}}));
  EXPECT_EQ(env.notices,
            (std::vector<QString>{"Shared note|A new note has been shared by another user.\n - s"}));
  env.groups[0].syncIdAtStart = 0;
  serverAdd(
      pulled(10901, root().note->rec.id, Json{{"name", "quiet"}, {"type", "kn"}, {"shareGsId", "u.8.1"}}));
  serverAdd(
      pulled(10902, root().note->rec.id, Json{{"name", "mine"}, {"type", "kn"}, {"shareGsId", "u.7.1"}}));
  EXPECT_EQ(env.notices.size(), 1u);
  txn([&](Txn t) { return note->serverDelete(t, 0, 10900); });
  EXPECT_EQ(root().registered(10900), nullptr);
  EXPECT_FALSE(names(*root().note).contains("s"));
  EXPECT_EQ(rowCount("id = 10900"), 0);
  EXPECT_FALSE(history().join(";").contains("10900"));
  txn([&](Txn t) { return note->serverDelete(t, 0, 12345); });  // unknown: ignored
}

TEST_F(NoteSyncTest, AnAdditionTakesTheServerIdEverywhere) {
  NoteItem::Ptr f = add(root().note, "f", true);
  NoteItem::Ptr loadedChild = add(f.get(), "c1");
  NoteItem::Ptr other = add(f.get(), "c2");
  root().idMap.erase(other->rec.id);  // a child that is not loaded
  const qint64 local = f->rec.id;
  const qint64 otherId = other->rec.id;
  env.configs["config.workList"] =
      Json{{"order", Json::array()}, {"lst", {{{"id", QStringLiteral("0.%1").arg(local).toStdString()}}}}};
  txn([&](Txn t) { return note->workLoad(t); });  // the entry names no job: it goes
  note->workList["lst"] = Json::array({{{"id", QStringLiteral("0.%1").arg(local).toStdString()}}});

  env.replies.push_back(replyAdd(20001));
  const std::optional<ResActAdd> reply = runTask(note->actAdd(55, 0, *f));
  ASSERT_TRUE(reply.has_value());
  const Json cmd = env.sent.back();
  EXPECT_EQ(cmd["type"], "actAd");
  EXPECT_EQ(cmd["lastSyncId"], 55);
  EXPECT_EQ(Json::parse(cmd["d_attr"].get<std::string>())["type"], "kn");
  EXPECT_EQ(f->extraGetIntSafe(ExtraType::up, 0), 0);
  txn([&](Txn t) { return note->newUid(t, 0, *f, *reply); });

  EXPECT_EQ(f->rec.id, 20001);
  EXPECT_EQ(root().registered(20001), f.get());
  EXPECT_EQ(root().registered(local), nullptr);
  EXPECT_EQ(loadedChild->rec.pid, 20001);
  EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND pid = 20001").arg(otherId)), 1);
  EXPECT_EQ(rowCount("id = 20001"), 1);
  EXPECT_EQ(note->workList["lst"][0]["id"], "0.20001");
  EXPECT_EQ(env.configs["config.workList"]["lst"][0]["id"], "0.20001");
}

TEST_F(NoteSyncTest, AnUploadedAttachmentMovesToItsServerName) {
  NoteItem::Ptr n = add(root().note, "n");
  const QString src = tmp.filePath("report.pdf");
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("pdf");
  f.close();
  NoteItem::Ptr file = runTask(n->doAttachAdd(src));
  EXPECT_EQ(file->getName(), "report.pdf");
  EXPECT_EQ(file->rec.ktype, NoteType::fl);
  const QString upload = *file->extraGetStrSafe(ExtraType::localPath);
  EXPECT_TRUE(upload.endsWith(".tmp"));
  EXPECT_TRUE(QFile::exists(src));

  env.replies.push_back(replyAdd(20100));
  ASSERT_TRUE(runTask(note->actAdd(1, 0, *file)).has_value());
  EXPECT_EQ(env.sent[0]["upload"], "report.pdf");
  EXPECT_EQ(env.sent[0]["w"], 0);
  EXPECT_TRUE(file->attrGetStr(FieldDefStr::fkey).has_value());
  EXPECT_FALSE(QFile::exists(upload));
  EXPECT_TRUE(QFile::exists(setting->attachPath("0.20100")));

  // A file gone before its upload: the item goes and nothing is sent.
  NoteItem::Ptr lost = runTask(n->doAttachAdd(src));
  QFile::remove(*lost->extraGetStrSafe(ExtraType::localPath));
  env.sent.clear();
  EXPECT_FALSE(runTask(note->actAdd(1, 0, *lost)).has_value());
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(root().registered(lost->rec.id), nullptr);
}

TEST_F(NoteSyncTest, UniqueSiblingsMergeAndTheKeptItemIsStillSent) {
  NoteItem *memo = root().memo;
  // Two local month folders of the same name (as two devices, or a pull, can leave them).
  NoteItem::Ptr mine = txn([&](Txn t) { return memo->memoMonthAdd(t, "2024.01", NoteClass::mg); });
  NoteItem::Ptr note1 = add(mine.get(), "inMine");
  serverAdd(
      pulled(30001, memo->rec.id, Json{{"name", "2024.01"}, {"type", "kn"}, {"unique", ""}, {"grp", true}}));
  // The pulled one (a server id) was kept, mine merged into it: its child moved.
  NoteItem *kept = root().registered(30001);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(root().registered(mine->rec.id), nullptr);
  EXPECT_EQ(note1->rec.pid, 30001);
  EXPECT_EQ(names(*kept), QStringList{"inMine"});

  // Two local siblings: the one being uploaded is kept, the other merges into it, and the
  // kept one still goes to the server.
  NoteItem::Ptr x = txn([&](Txn t) { return memo->memoMonthAdd(t, "2024.02", NoteClass::mg); });
  NoteItem::Ptr y = noteItemGen(0, memo->rec.id, memo->rec.uid, NoteType::kn, NoteClass::mg, "2024.02", true);
  y->parent = memo;
  y->attrSetStr(FieldDefStr::unique, "");
  txn([&](Txn t) -> QCoro::Task<> {
    y->rec.id = noteUidGen(t);
    root().dataMngPut(y->rec.id, y);
    co_await memo->childAdd(t, y, -1);
    co_await note->dbNoteAdd(t, *y, false);
  });
  NoteItem::Ptr inY = add(y.get(), "inY");
  env.replies.push_back(replyAdd(30002));
  const std::optional<ResActAdd> sent = runTask(note->actAdd(1, 0, *x));
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(env.sent.back()["type"], "actAd");
  EXPECT_EQ(root().registered(y->rec.id), nullptr);
  EXPECT_EQ(inY->rec.pid, x->rec.id);

  // The note package found twice: the smaller server id stays, awaited in the transaction.
  serverAdd(pulled(10500, 0, Json{{"name", "know"}, {"type", "kg"}, {"grp", true}}));
  serverAdd(pulled(10300, 0, Json{{"name", "note"}, {"type", "kg"}, {"grp", true}}));
  NoteItem *pkg = txn([&](Txn t) { return root().packageNote(t); });
  EXPECT_EQ(pkg, root().note);  // the local package stays over server ones
  EXPECT_EQ(root().registered(10500), nullptr);
  EXPECT_EQ(root().registered(10300), nullptr);
  EXPECT_TRUE(env.groups[0].needsSync);
}

// An edit made while an upload travels stays this device's own: the version kept for the
// revision the reply names is the one sent, so a later three-way merge with another device's
// change keeps the edit. The row holds the edited note. A new note's first upload keeps it
// under the server's id.
TEST_F(NoteSyncTest, AnEditMadeWhileAnUploadTravelsIsKeptByTheNextMerge) {
  struct Upload {
    const char *what;
    std::function<void(NoteItem &)> send;
  };
  const Upload uploads[] = {
      {"modification",
       [&](NoteItem &n) {
         env.replies.push_back(Json{{"syncId", 61}, {"rev", 8}});
         runTask(note->actUpdate(60, 0, n));
       }},
      {"addition",
       [&](NoteItem &n) {
         env.replies.push_back(Json{{"dataId", 20001}, {"syncId", 61}, {"rev", 8}});
         const std::optional<ResActAdd> reply = runTask(note->actAdd(60, 0, n));
         ASSERT_TRUE(reply.has_value());
         txn([&](Txn t) { return note->newUid(t, 0, n, *reply); });
         EXPECT_EQ(n.rec.id, 20001);
       }},
  };
  for (const Upload &upload : uploads) {
    SCOPED_TRACE(upload.what);
    NoteItem::Ptr n = add(root().note, upload.what);
    n->data = doc("one", "two");
    env.whileSent = [&](const Json &) { n->data = doc("one here", "two"); };
    upload.send(*n);
    env.whileSent = nullptr;
    EXPECT_EQ(Json::parse(env.sent.back()["d_data"].get<std::string>()), doc("one", "two"));
    EXPECT_EQ(n->attrGetInt(FieldDefInt::srev), 8);
    const QList<RecordComOld> old =
        txn([&](Txn t) -> QCoro::Task<QList<RecordComOld>> { co_return db->oldQuery(t, 0, n->rec.id); });
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].rev, 8);
    EXPECT_EQ(wireParse(old[0].data.toStdString()).value("data", Json::object()), doc("one", "two"));
    const QList<SqlRow> row = txn([&](Txn t) -> QCoro::Task<QList<SqlRow>> {
      co_return t.query("SELECT content FROM knowItem WHERE groupUid = 0 AND id = ?", {n->rec.id});
    });
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(Json::parse(row[0].value("content").toString().toStdString()), doc("one here", "two"));

    const SyncKind::Merge m = txn([&](Txn t) {
      return note->mergeModify(
          t, *n,
          pulled(n->rec.id, root().note->rec.id, Json{{"name", upload.what}, {"type", "kn"}},
                 doc("one", "two there"), 9));
    });
    ASSERT_TRUE(m.merged.has_value());
    const Json merged = Json::parse(m.merged->toStdString());
    EXPECT_EQ(merged["root"]["l"][0]["c"][0], "one here");
    EXPECT_EQ(merged["root"]["l"][1]["c"][0], "two there");
  }
}

// Two pulled edits of a note that has an unsent edit here, each merged three ways as the
// synchroniser does: the second merge's base is the server's version of the first, not this
// device's merge of it, so the edit stays. The merge is stored a second after the server's
// version, as in a sync that crosses a second. The whole text is checked: a merge neither adds
// nor drops a line (the note keeps one end line below it, as every loaded note does).
TEST_F(NoteSyncTest, AnUnsentEditMergedWithTwoPulledEditsIsKept) {
  NoteItem::Ptr n = add(root().note, "n");
  n->data = doc("one", "two");
  env.replies.push_back(Json{{"syncId", 61}, {"rev", 8}});
  runTask(note->actUpdate(60, 0, *n));
  n->data = doc("one here", "two");
  CoClock::setManual(1'700'000'000'000);
  auto pulledEdit = [&](const char *two, qint64 rev) {
    const ResDataSyncItem p =
        pulled(n->rec.id, root().note->rec.id, Json{{"name", "n"}, {"type", "kn"}}, doc("one", two), rev);
    txn([&](Txn t) -> QCoro::Task<> {
      co_await note->keepServerVersion(t, *n, p);
      const SyncKind::Merge m = co_await note->mergeModify(t, *n, p);
      if (!m.merged) throw std::runtime_error("not merged");
      CoClock::advance(1000);
      ResDataSyncItem merged = p;
      merged.d_data = *m.merged;
      merged.mergedHere = true;
      co_await note->serverUpdate(t, *n, merged);
    });
  };
  pulledEdit("two there", 9);
  pulledEdit("two there again", 10);
  CoClock::setReal();
  const Json lines = n->data.value_or(Json())["root"]["l"];
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["c"][0], "one here");
  EXPECT_EQ(lines[1]["c"][0], "two there again");
  EXPECT_EQ(json2doc(n->data.value_or(Json()))->toPlainText(), "one here\ntwo there again");
  EXPECT_EQ(lines.size(), 3u) << "the two lines and the end line";
}

TEST_F(NoteSyncTest, AModificationStoresItsNewRevisionInTheRow) {
  NoteItem::Ptr n = add(root().note, "n");
  n->data = doc("it's", "edited");
  env.replies.push_back(Json{{"syncId", 61}, {"rev", 8}});
  runTask(note->actUpdate(60, 0, *n));
  EXPECT_EQ(env.sent.back()["type"], "actMd");
  // The row holds the very text that went up.
  const QString sentText = QString::fromStdString(env.sent.back()["d_data"].get<std::string>());
  EXPECT_EQ(rowCount(QStringLiteral("id = %1 AND content = '%2'")
                         .arg(n->rec.id)
                         .arg(QString(sentText).replace("'", "''"))),
            1);
  EXPECT_EQ(Json::parse(sentText.toStdString()), doc("it's", "edited"));
  EXPECT_EQ(n->attrGetInt(FieldDefInt::srev), 8);
  root().idMap.erase(n->rec.id);
  NoteItem::Ptr reread = txn([&](Txn t) { return note->load(t, 0, n->rec.id); });
  EXPECT_EQ(reread->attrGetInt(FieldDefInt::srev), 8);
  const QList<RecordComOld> old =
      txn([&](Txn t) -> QCoro::Task<QList<RecordComOld>> { co_return db->oldQuery(t, 0, n->rec.id); });
  EXPECT_EQ(old.size(), 1);

  env.replies.push_back(Json{{"syncId", 62}, {"rev", 9}});
  runTask(note->actDelete(61, 0, 12345));
  EXPECT_EQ(env.sent.back()["type"], "actDt");
  EXPECT_EQ(env.sent.back()["d_dataId"], 12345);
}

}  // namespace

namespace {

class NoteDownloadTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
  }
};

TEST_F(NoteDownloadTest, LocalCopiesServerFilesAndHostileKeys) {
  NoteItem::Ptr n = add(root().note, "n");
  NoteItem::Ptr file = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    QString name = QStringLiteral("a.bin");
    Json content = Json::object();
    NoteItem::Ptr f = co_await n->noteAdd(t, NoteType::fl, std::nullopt, std::move(name), std::move(content));
    f->extraSetStr(ExtraType::localPath, "/somewhere/a.bin");
    co_await f->doAdd(t);
    co_return f;
  });
  // Never uploaded: its own file, without the network.
  env.online = false;
  EXPECT_EQ(runTask(note->ensureDownloadFile(file->strId())).path, "/somewhere/a.bin");

  file->attrSetStr(FieldDefStr::fkey, R"({"grpT":"u","groupUid":0,"dataId":9,"size":3})");
  EXPECT_EQ(errorOf(note->ensureDownloadFile(file->strId())), "No network");
  EXPECT_TRUE(cl.console.contains(", exists:false, length:0")) << cl.console.toStdString();
  env.online = true;
  env.replies.push_back(Json{{"method", "https"}, {"url", "https://files.example/9"}});
  const QString path = runTask(note->ensureDownloadFile(file->strId())).path;
  EXPECT_EQ(path, setting->attachPath(file->strId()));
  EXPECT_EQ(env.sent.back()["type"], "fileDownload");
  const size_t sent = env.sent.size();
  runTask(note->ensureDownloadFile(file->strId()));  // a copy of the key's size: no request
  EXPECT_EQ(env.sent.size(), sent);

  env.replies.push_back(Json{{"method", "direct"}, {"url", "x"}});
  EXPECT_EQ(
      errorOf(ensureDownloadFileKey(env, Json::parse(R"({"grpT":"g","groupUid":4,"dataId":5,"size":3})"))),
      "invalid file download method [direct]");
  EXPECT_EQ(errorOf(note->ensureDownloadFile("0.424242")), "Deleted file");

  // Keys from another device never name a file outside the work folder.
  for (const char *key :
       {R"({"grpT":"../x","groupUid":0,"dataId":1})", R"({"grpT":"u","groupUid":"../0","dataId":1})",
        R"({"grpT":"u","groupUid":0,"dataId":1.5})", R"([1])"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(errorOf(ensureDownloadFileKey(env, Json::parse(key))).find("invalid file key"),
              std::string::npos);
  }
  env.replies.push_back(Json{{"method", "https"}, {"url", "https://files.example/5"}});
  const QString keyPath =
      runTask(ensureDownloadFileKey(env, Json::parse(R"({"grpT":"g","groupUid":4,"dataId":5,"size":3})")));
  EXPECT_TRUE(keyPath.endsWith("g.4.5.ddt.ddt"));
  EXPECT_TRUE(keyPath.startsWith(setting->workPath()));
}

TEST_F(NoteSyncTest, AConflictIsMergedThreeWaysAndTheLocalVersionKeptWhenItCannotBe) {
  NoteItem::Ptr n = add(root().note, "n");
  n->attrSetInt(FieldDefInt::srev, 4);
  n->data = doc("one", "two");
  txn([&](Txn t) -> QCoro::Task<> {
    note->oldLeaveItem(t, *n, 4);  // the base: the version of revision 4
    co_return;
  });
  n->data = doc("one here", "two");
  auto pulledWith = [&](const Json &data) {
    return pulled(n->rec.id, root().note->rec.id, Json{{"name", "n"}, {"type", "kn"}}, data, 5);
  };
  auto merge = [&](const ResDataSyncItem &p) {
    return txn([&](Txn t) { return note->mergeModify(t, *n, p); });
  };
  SyncKind::Merge m = merge(pulledWith(doc("one", "two there")));
  ASSERT_TRUE(m.merged.has_value());
  const Json merged = Json::parse(m.merged->toStdString());
  EXPECT_EQ(merged["root"]["l"][0]["c"][0], "one here");
  EXPECT_EQ(merged["root"]["l"][1]["c"][0], "two there");
  EXPECT_TRUE(env.notices.empty());

  // The line changed here is gone from the pulled version: nothing merged, the failure shown.
  Json without = doc("one", "two");
  without["root"]["l"].erase(0);
  m = merge(pulledWith(without));
  EXPECT_TRUE(m.tried);
  EXPECT_FALSE(m.merged.has_value());
  EXPECT_EQ(env.notices,
            (std::vector<QString>{"Merge|3 ways merge is failed. remote document is saved on history"}));
  // A note without a base revision is not merged, and the user is told so too.
  env.notices.clear();
  n->attrSetInt(FieldDefInt::srev, 0);
  m = merge(pulledWith(doc("one", "two there")));
  EXPECT_FALSE(m.merged.has_value());
  EXPECT_EQ(env.notices,
            (std::vector<QString>{"Merge|3 ways merge is failed. remote document is saved on history"}));
}

// The base of a merge is the note's own group's copy, in a shared group as in the personal one:
// the merge needs no one to ask. The personal group holds a note of the same id and revision
// with other text, which must not be taken for the base.
TEST_F(NoteSyncTest, ANoteEditedOnBothSidesMergesFromTheBaseOfItsOwnGroup) {
  for (const qint64 group : {qint64(0), qint64(12)}) {
    SCOPED_TRACE(group);
    if (group != 0) {
      env.addGroup(group);
      initBase(group);
    }
    NoteItem::Ptr n = add(root(group).note, "n");
    n->attrSetInt(FieldDefInt::srev, 4);
    n->data = doc("one", "two");
    txn([&](Txn t) -> QCoro::Task<> {
      note->oldLeaveItem(t, *n, 4);
      if (group != 0) db->oldAdd(t, 0, n->rec.id, 0, 4, Json{{"data", doc("other", "note")}});
      co_return;
    });
    n->data = doc("one here", "two");
    env.notices.clear();
    const SyncKind::Merge m = txn([&](Txn t) {
      return note->mergeModify(t, *n,
                               pulled(n->rec.id, root(group).note->rec.id,
                                      Json{{"name", "n"}, {"type", "kn"}}, doc("one", "two there"), 5));
    });
    EXPECT_TRUE(env.notices.empty());
    ASSERT_TRUE(m.merged.has_value());
    const Json merged = Json::parse(m.merged->toStdString());
    EXPECT_EQ(merged["root"]["l"][0]["c"][0], "one here");
    EXPECT_EQ(merged["root"]["l"][1]["c"][0], "two there");
  }
}

TEST_F(NoteSyncTest, AnAnnouncementRefreshesTheTableOfContentsOutsideUnitTests) {
  note->changeNoti();  // what the start announced
  int refreshed = 0;
  NoteItem::List announced;
  note->onTocRefresh = [&] { ++refreshed; };
  note->onNoteChanged = [&](const NoteItem::List &items) { announced = items; };
  NoteItem::Ptr pkg = root().note->self();
  note->changedItems.add(pkg);
  note->changeNoti();  // the unittest run mode: listeners only
  EXPECT_EQ(announced, NoteItem::List{pkg});
  EXPECT_EQ(refreshed, 0);
  Single::runType = RunType::autotest;
  note->changeNoti();  // nothing changed: nothing at all
  EXPECT_EQ(refreshed, 0);
  note->changedItems.add(pkg);
  note->changeNoti();
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(note->changedItems.empty());
  Single::runType = RunType::unittest;
}

// A pulled note's alarms become rows however its text spells them; a note without one is not
// parsed to find none.
TEST_F(NoteSyncTest, APulledNoteGetsTheRowsOfItsAlarmsAndOneWithoutStaysUnparsed) {
  const Json alarm = {
      {"ty", "im"},        {"itype", "alarm"}, {"id", 1}, {"name", "A"}, {"at", "2024-03-06T09:00:00.000"},
      {"mode", "onetime"}, {"week", 0}};
  auto doc = [](const Json &items) {
    return Json{{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"t"}}, {"l", {{{"u", 2}, {"c", items}}}}}}};
  };
  const QString plain = QString::fromStdString(doc(Json::array({alarm})).dump());
  QString escaped = plain;
  escaped.replace(QStringLiteral("\"alarm\""), QStringLiteral("\"\\u0061larm\""));
  ASSERT_NE(escaped, plain);
  struct Case {
    qint64 id;
    QString text;
    int alarmRows;
  };
  const std::vector<Case> cases = {{10700, plain, 1},
                                   {10701, escaped, 1},
                                   {10702, QString::fromStdString(doc(Json::array({"x"})).dump()), 0}};
  for (const Case &c : cases) {
    ResDataSyncItem r =
        pulled(c.id, root().note->rec.id, Json{{"name", "a"}, {"type", "kn"}, {"mcls", "n"}, {"ver", 5}});
    r.d_data = c.text;
    serverAdd(r);
    NoteItem *item = root().registered(c.id);
    ASSERT_NE(item, nullptr);
    const QString gsId = item->gsId();
    EXPECT_EQ(txn([&](Txn t) -> QCoro::Task<qsizetype> { co_return alarmGet(t, gsId).size(); }), c.alarmRows)
        << c.id;
    if (c.alarmRows == 0) {
      EXPECT_NE(item->data.storedText(), nullptr) << "parsed only to find no alarm";
    }
  }
}

}  // namespace

#include "vxnet/data.h"
#include "vxnote/note_net_env.h"

namespace {

TEST(NoteNetEnv, TheStoreRegistersAsTheNoteKindAndKeepsOneRootPerGroup) {
  Data data;
  NoteNetEnv env;
  {
    Note store(env);
    EXPECT_EQ(Data::getMng(DataType::ki), &store);
    NoteRoot &root = env.rootAdd(12);
    EXPECT_EQ(&env.rootAdd(12), &root);
    EXPECT_EQ(env.root(12)->groupUid(), 12);
    store.groupDropped(12);
    EXPECT_EQ(env.root(12), nullptr);
  }
  EXPECT_EQ(Data::getMng(DataType::ki), nullptr);
}

}  // namespace
