// The note store as the kind "ki" of the group synchroniser, between two devices of one account
// through the local server: each device runs the real note store over a data folder of its own.
#include <gmock/gmock.h>

#include "vxnet/config.h"
#include "vxnet/tests/sync_fixture.h"
#include "vxnote/note.h"
#include "vxnote/note_net_env.h"
#include "vxnote/note_root.h"

namespace {

class NoteServerTest : public SyncTest {
 protected:
  void kindsMake() override {
    noteEnv = std::make_unique<NoteNetEnv>();
    store = std::make_unique<Note>(*noteEnv);
  }
  void kindsDrop() override {
    store.reset();
    noteEnv.reset();
  }

  template <class Fn>
  auto txn(Fn fn) {
    return runTask(db->trans([&](Txn t) { return fn(t); }));
  }
  NoteRoot &root() { return *noteEnv->root(0); }
  /// The personal group's packages, found among the pulled items or made here.
  void initBase() {
    txn([&](Txn t) { return root().initBase(t); });
    noteEnv->initialised = true;
  }
  static Json doc(const QString &title, const QString &text) {
    return Json{{"root", ComNoteItem::genRootWith2(title, text)}};
  }
  NoteItem::Ptr addNote(const QString &name, const QString &text) {
    const Json data = doc(name, text);
    return txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem *parent = root().note;
      NoteItem::Ptr item = co_await parent->noteAdd(t, NoteType::kn, NoteClass::n, name, data, false);
      co_await item->doAdd(t);
      co_return item;
    });
  }
  /// Name -> first content line of the notes in the note package, read from the database.
  std::map<QString, QString> packageNotes() {
    std::map<QString, QString> out;
    txn([&](Txn t) -> QCoro::Task<> {
      NoteItem *package = root().note;
      co_await package->childLoad(t);
      for (size_t i = 0; i < package->children->size(); ++i) {
        NoteItem *c = package->childAt(i);
        if (c->isSeparator()) continue;
        const QStringList lines = c->contentString(std::nullopt);
        out[c->getName()] = lines.size() > 1 ? lines[1] : QString();
      }
    });
    return out;
  }
  qint64 rowsOf(qint64 id) {
    return inTxn(
        [&](Txn t) { return *t.queryInt("SELECT count(*) FROM knowItem WHERE id = ?", std::nullopt, {id}); });
  }

  std::unique_ptr<NoteNetEnv> noteEnv;
  std::unique_ptr<Note> store;
};

TEST_F(NoteServerTest, ANoteItsEditAndItsDeletionTravelBetweenTwoDevices) {
  use("a");
  sync();
  initBase();
  const NoteItem::Ptr made = addNote("n1", "hello");
  EXPECT_LT(made->rec.id, 10000);
  sync();
  EXPECT_EQ(queued(), QStringList());
  const qint64 id = made->rec.id;
  EXPECT_GE(id, 10000);  // the server's id, everywhere
  EXPECT_EQ(root().registered(id), made.get());
  EXPECT_EQ(rowsOf(id), 1);
  const qint64 packageId = root().note->rec.id;
  EXPECT_GE(packageId, 10000);

  use("b");
  sync();
  initBase();
  // The packages came from the first device: nothing new to send, the same note package.
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(root().note->rec.id, packageId);
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1", "hello"}}));
  const Json edited = doc(QStringLiteral("n1 edited"), QStringLiteral("hello from b"));
  txn([&](Txn t) -> QCoro::Task<> {
    NoteItem::Ptr item = co_await store->load(t, 0, id);
    item->attrSetStr(FieldDefStr::name, QStringLiteral("n1 edited"));
    item->data = edited;
    co_await item->doUpdate(t);
  });
  sync();
  EXPECT_EQ(queued(), QStringList());

  use("a");
  sync();
  initBase();
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1 edited", "hello from b"}}));
  txn([&](Txn t) -> QCoro::Task<> {
    NoteItem::Ptr item = co_await store->load(t, 0, id);
    co_await item->doDelete(t);
  });
  EXPECT_EQ(queued(), QStringList{"ki dt"});
  sync();
  EXPECT_EQ(queued(), QStringList());

  use("b");
  sync();
  initBase();
  EXPECT_EQ(rowsOf(id), 0);
  EXPECT_EQ(root().registered(id), nullptr);
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>()));
}

TEST_F(NoteServerTest, ANoteSavedWhileItsUploadIsOnTheWireGoesUpAgain) {
  use("a");
  sync();
  initBase();
  const NoteItem::Ptr made = addNote("n1", "first");
  sync();
  const qint64 id = made->rec.id;
  auto save = [&](const QString &text) {
    txn([&](Txn t) -> QCoro::Task<> {
      made->data = doc(QStringLiteral("n1"), text);
      co_await made->doUpdate(t);
    });
  };
  save(QStringLiteral("second"));
  bool savedMeanwhile = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actMd" || savedMeanwhile) return;
    savedMeanwhile = true;
    save(QStringLiteral("third"));  // the editor saves while "second" travels
  };
  sync();
  EXPECT_TRUE(savedMeanwhile);
  EXPECT_EQ(queued(), QStringList());

  use("b");
  sync();
  initBase();
  EXPECT_EQ(rowsOf(id), 1);
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1", "third"}}));
}

TEST_F(NoteServerTest, ANoteDeletedWhileItsModificationIsOnTheWireIsDeletedOnTheServer) {
  use("a");
  sync();
  initBase();
  const NoteItem::Ptr made = addNote("n1", "first");
  addNote("n2", "kept");
  sync();
  const qint64 id = made->rec.id;
  txn([&](Txn t) -> QCoro::Task<> {
    made->data = doc(QStringLiteral("n1"), QStringLiteral("second"));
    co_await made->doUpdate(t);
  });
  bool deletedMeanwhile = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actMd" || deletedMeanwhile) return;
    deletedMeanwhile = true;
    txn([&](Txn t) -> QCoro::Task<> {
      NoteItem::Ptr item = co_await store->load(t, 0, id);
      co_await item->doDelete(t);
    });
  };
  sync();
  EXPECT_TRUE(deletedMeanwhile);
  EXPECT_EQ(queued(), QStringList());

  use("b");
  sync();
  initBase();
  EXPECT_EQ(rowsOf(id), 0);
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n2", "kept"}}));
}

TEST_F(NoteServerTest, ALocalChangeMergedWithAPulledOneGoesUpToTheOtherDevice) {
  auto lines = [](const char *one, const char *two) {
    return Json{
        {"root",
         {{"u", 1},
          {"a", {{"p", 1}}},
          {"c", {"t"}},
          {"l",
           {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {one}}}, {{"u", 3}, {"a", {{"p", 1}}}, {"c", {two}}}}}}}};
  };
  auto edit = [&](qint64 id, const Json &data) {
    txn([&](Txn t) -> QCoro::Task<> {
      NoteItem::Ptr item = co_await store->load(t, 0, id);
      item->data = data;
      co_await item->doUpdate(t);
    });
  };
  auto texts = [&](qint64 id) {
    return txn([&](Txn t) -> QCoro::Task<QStringList> {
      NoteItem::Ptr item = co_await store->load(t, 0, id);
      co_return item->contentString(std::nullopt);
    });
  };
  use("a");
  {  // the developer configuration with debug, where a conflict is merged three ways
    QFile f(QDir(setting->appDataPath()).filePath("setting.yml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "mode:\n  dev: true\n  test: false\n  debug: true\n  devServer: false\n  ssl: true\n  checkSsl: "
        "false\n");
    f.close();
    runTask(setting->cfgDevLoad());
    ASSERT_TRUE(setting->isDevDebug());
  }
  sync();
  initBase();
  const NoteItem::Ptr made = addNote("n1", "x");
  sync();
  const qint64 serverId = made->rec.id;
  edit(serverId, lines("one", "two"));
  sync();

  use("b");
  sync();
  initBase();
  edit(serverId, lines("one", "two there"));
  sync();

  use("a");
  edit(serverId, lines("one here", "two"));
  sync();
  EXPECT_EQ(texts(serverId), (QStringList{"t", "one here", "two there"}));

  use("b");
  sync();
  EXPECT_EQ(texts(serverId), (QStringList{"t", "one here", "two there"}));
}

TEST_F(NoteServerTest, ANoteDeletedWhileItsAdditionIsOnTheWireIsDeletedOnTheServer) {
  use("a");
  sync();
  initBase();
  addNote("n2", "kept");
  sync();
  const NoteItem::Ptr made = addNote("n1", "first");
  bool deletedMeanwhile = false;
  flaky->beforePost = [&](const QString &type) {
    if (type != "actAd" || deletedMeanwhile) return;
    deletedMeanwhile = true;
    txn([&](Txn t) { return made->doDelete(t); });
  };
  sync();
  EXPECT_TRUE(deletedMeanwhile);
  EXPECT_EQ(queued(), QStringList());
  EXPECT_EQ(root().registered(made->rec.id), nullptr);

  use("b");
  sync();
  initBase();
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n2", "kept"}}));
}

// A batch of pulled notes whose commit fails (another program keeps the file locked) leaves the
// tree and the id map as the database is: the next pull brings each note in once.
TEST_F(NoteServerTest, APulledBatchWhoseCommitFailsLeavesTheTreeAsTheDatabaseIs) {
  auto packageNames = [&] {
    QStringList out;
    for (size_t i = 0; i < root().note->children->size(); ++i)
      if (!root().note->childAt(i)->isSeparator()) out << root().note->childAt(i)->getName();
    return out;
  };
  use("a");
  sync();
  initBase();
  addNote("n1", "one");
  sync();
  use("b");
  sync();
  initBase();
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1", "one"}}));  // the package's list loaded
  use("a");
  sync();
  initBase();
  const NoteItem::Ptr added = addNote("n2", "two");
  addNote("n3", "three");
  sync();
  const qint64 n2 = added->rec.id;

  use("b");
  initBase();
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1", "one"}}));
  const size_t registered = root().idMap.size();
  // The commit fails only once it has waited out the busy timeout, the same whether that is
  // five seconds or a fifth of one; the lock is held until the pull has failed either way.
  inTxn([&](Txn t) { return *t.queryInt("PRAGMA busy_timeout = 200"); });
  SqlDb reader;
  reader.open(db->dbFilePath());
  flaky->beforePost = [&](const QString &type) {
    // Once the pull has begun: the other program's read lock lets no commit finish.
    if (type == "dataSync" && !reader.inTransaction()) {
      reader.execute("BEGIN");
      reader.queryInt("SELECT COUNT(*) FROM knowItem");
    }
  };
  EXPECT_THAT(errorOf(personal().syncAll()), testing::HasSubstr("database is locked [COMMIT]"));
  flaky->beforePost = nullptr;
  reader.execute("ROLLBACK");
  EXPECT_EQ(packageNames(), QStringList{"n1"});
  EXPECT_EQ(root().idMap.size(), registered);
  EXPECT_EQ(root().registered(n2), nullptr);
  EXPECT_EQ(rowsOf(n2), 0);

  sync();
  EXPECT_EQ(packageNames(), (QStringList{"n1", "n2", "n3"}));
  EXPECT_EQ(root().idMap.size(), registered + 2);
  EXPECT_EQ(packageNotes(), (std::map<QString, QString>{{"n1", "one"}, {"n2", "two"}, {"n3", "three"}}));
}

TEST_F(NoteServerTest, ANoteAddedOnTheOtherDeviceArrivesThroughTheNotice) {
  use("a");
  sync();
  initBase();
  sync();
  use("b");
  sync();
  initBase();
  auto other = peer();
  const qint64 packageId = root().note->rec.id;
  // The other device speaks the protocol directly: a note in the shared note package.
  other->post({{"type", "actAd"},
               {"lastSyncId", other->lastSyncId()},
               {"d_groupUid", 0},
               {"d_pid", packageId},
               {"d_uid", "uid-far"},
               {"d_puid", root().note->rec.uid.toStdString()},
               {"d_type", "ki"},
               {"d_cts", 1'700'000'000},
               {"d_mts", 1'700'000'000},
               {"d_key", nullptr},
               {"d_attr", Json{{"name", "far"}, {"type", "kn"}, {"mcls", "n"}, {"ver", 5}}.dump()},
               {"d_data", doc("far", "from far away").dump()}});
  settle(*other);
  EXPECT_EQ(packageNotes()["far"], "from far away");
  EXPECT_EQ(queued(), QStringList());
}

TEST_F(NoteServerTest, APulledChangeOfThePinListReloadsThePins) {
  use("a");
  sync();
  initBase();
  QStringList gsIds;
  for (const QString name : {"first", "second"})
    txn([&](Txn t) -> QCoro::Task<> {
      const QDate day(2024, 3, 5);
      NoteItem *month = co_await root().memoMonthForce(t, day);
      Json content = Json::object();
      NoteItem::Ptr memo = co_await month->noteAdd(t, NoteType::kn, NoteClass::m, name, std::move(content));
      memo->attrSetBool(FieldDefBool::pin, true);
      co_await memo->doAdd(t);
      store->pinAdd(*memo);
      co_await store->pinSave(t);
    });
  sync();
  // The list named the memos by their local ids; their server ids rewrote it during the push,
  // and the next run sends that.
  EXPECT_EQ(queued(), QStringList{"cfg md"});
  sync();
  EXPECT_EQ(queued(), QStringList());
  for (const NoteItem::Ptr &p : store->pinItems) {
    EXPECT_GE(p->rec.id, 10000);
    gsIds << p->gsId();
  }

  use("b");
  sync();
  initBase();
  txn([&](Txn t) { return store->pinLoad(t); });
  ASSERT_EQ(store->pinItems.size(), 2u);

  // Another device unpins the second memo: this device's pins follow the pulled list at once.
  auto other = peer();
  qint64 listId = 0;
  const Json pulled = other->post({{"type", "dataSync"}, {"groupUid", 0}, {"syncId", 0}, {"firstSyncId", 0}});
  for (const Json &i : pulled["lstData"])
    if (i.value("d_type", "") == "cfg" &&
        Json::parse(i["d_attr"].get<std::string>())["name"] == Config::kMemoPinList)
      listId = i["h_dataId"];
  ASSERT_GE(listId, 10000);
  const Json value = {{"lst", {gsIds[0].toStdString()}}};
  other->post({{"type", "actMd"},
               {"lastSyncId", other->lastSyncId()},
               {"d_groupUid", 0},
               {"d_type", "cfg"},
               {"d_dataId", listId},
               {"d_pid", 0},
               {"d_uid", ""},
               {"d_puid", ""},
               {"d_mts", 2},
               {"d_attr", Json{{"name", Config::kMemoPinList}, {"value", value.dump()}}.dump()},
               {"d_data", "{}"}});
  settle(*other);
  ASSERT_EQ(store->pinItems.size(), 1u);
  EXPECT_EQ(store->pinItems[0]->gsId(), gsIds[0]);
}

}  // namespace
