// The pull applied by batches of a transaction each, the next page fetched meanwhile: an item
// that fails, a device that stops midway, and what runs between two batches. A suite of its own: its devices'
// sessions would pass the server's per-minute allowance of the synchroniser's suite.
#include "sync_fixture.h"

#include <QDirIterator>

namespace {

class SyncBatchTest : public SyncTest {};

/// The sync id at which the server listed the addition of the note `name`.
qint64 addedAt(Peer &other, const QString &name) {
  const Json r = other.post({{"type", "dataSync"}, {"groupUid", 0}, {"syncId", 0}, {"firstSyncId", 0}});
  for (const Json &i : r["lstData"])
    if (i["h_syncId"] != 0 && i["h_act"] == "ad" &&
        Json::parse(i["d_attr"].get<std::string>()).value("name", "") == name.toStdString())
      return i["h_syncId"];
  return -1;
}

/// A copy of every file under `from` in `to`, as a power cut would leave them.
void copyFolder(const QString &from, const QString &to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + file.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
  }
}

// The pulled items go in by batches of a transaction each; one that fails is undone alone: the
// items before it in its batch stay, with the sync id after them, and the run reports it.
TEST_F(SyncBatchTest, AFailingItemInABatchLeavesTheOthersAppliedAndTheSyncIdBeforeIt) {
  use("a");
  for (int i = 0; i < 5; ++i) addNote(QStringLiteral("n%1").arg(i), "text");
  sync();
  use("b");
  ASSERT_GE(personal().applyBatchRows, 6u);  // one batch holds them all
  notes->afterServerAdd = [&](Txn txn, const QString &name) {
    if (name != "n2") return;
    txn.afterCommit([] { ADD_FAILURE() << "a step of the failed item ran"; });
    throw std::runtime_error("test: n2 refused");
  };
  EXPECT_EQ(errorOf(personal().syncAll()), "test: n2 refused");
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{{"n0", "text"}, {"n1", "text"}}));
  auto other = peer();
  EXPECT_EQ(storedSyncId(), addedAt(*other, "n1"));
  EXPECT_EQ(personal().record.syncId, storedSyncId());
  EXPECT_FALSE(data->syncing);

  notes->afterServerAdd = nullptr;
  sync();
  EXPECT_EQ(noteTexts().size(), 5u);
  EXPECT_EQ(inTxn([](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM knowItem"); }), 5);
  EXPECT_EQ(storedSyncId(), other->lastSyncId());
}

// A batch whose item fails is undone whole and the items before that one go in again: what they
// asked to follow their commit runs once and an orphan among them is pending once; an item that
// fails only when it is applied again stops the run there instead.
TEST_F(SyncBatchTest, TheItemsBeforeAFailedOneAreKeptOnceThoughAppliedAgain) {
  use("a");
  auto other = peer();
  other->addNote("n0", "text");
  other->addNote("orphan", "text", 98'765);  // its parent is on no device
  for (const char *name : {"n1", "n2", "n3"}) other->addNote(name, "text");
  use("b");
  ASSERT_GE(personal().applyBatchRows, 6u);  // one batch holds them all
  std::map<QString, int> applied, kept;
  std::function<void(const QString &)> refuse;
  notes->afterServerAdd = [&](Txn txn, const QString &name) {
    txn.afterCommit([&kept, name] { ++kept[name]; });
    ++applied[name];
    refuse(name);
  };
  refuse = [&](const QString &name) {
    if (name == "n2") throw std::runtime_error("test: n2 refused");
  };
  EXPECT_EQ(errorOf(personal().syncAll()), "test: n2 refused");
  EXPECT_EQ(noteTexts(), (std::map<QString, QString>{{"n0", "text"}, {"orphan", "text"}, {"n1", "text"}}));
  EXPECT_EQ(kept, (std::map<QString, int>{{"n0", 1}, {"orphan", 1}, {"n1", 1}}));
  EXPECT_EQ(data->pending().size(), 1u);
  EXPECT_EQ(storedSyncId(), addedAt(*other, "n1"));
  EXPECT_EQ(personal().record.syncId, storedSyncId());

  // n3 fails; n2 goes in the first time and fails when it is made again.
  kept.clear();
  applied.clear();
  refuse = [&](const QString &name) {
    if (name == "n3") throw std::runtime_error("test: n3 refused");
    if (name == "n2" && applied[name] == 2) throw std::runtime_error("test: n2 refused again");
  };
  EXPECT_EQ(errorOf(personal().syncAll()), "test: n2 refused again");
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(noteTexts().size(), 3u);
  EXPECT_EQ(data->pending().size(), 1u);
  EXPECT_EQ(storedSyncId(), addedAt(*other, "n1"));
  EXPECT_FALSE(data->syncing);

  refuse = [](const QString &) {};
  sync();
  EXPECT_EQ(kept, (std::map<QString, int>{{"n2", 1}, {"n3", 1}}));
  EXPECT_EQ(noteTexts().size(), 5u);
  EXPECT_EQ(storedSyncId(), other->lastSyncId());
}

// A pulled batch, which the next pull brings again with its sync id, commits without waiting
// for the disk; the user's own writes after it wait again (SQLite's FULL is 2, NORMAL 1).
TEST_F(SyncBatchTest, OnlyPulledBatchesCommitWithoutWaitingForTheDisk) {
  use("a");
  for (int i = 0; i < 3; ++i) addNote(QStringLiteral("n%1").arg(i), "text");
  sync();
  use("b");
  std::vector<qint64> levels;
  notes->afterServerAdd = [&](Txn txn, const QString &) {
    levels.push_back(*txn.queryInt("PRAGMA synchronous"));
  };
  sync();
  notes->afterServerAdd = nullptr;
  EXPECT_EQ(levels, (std::vector<qint64>{1, 1, 1}));
  EXPECT_EQ(inTxn([](Txn txn) { return *txn.queryInt("PRAGMA synchronous"); }), 2);
}

// The next page is on its way while a page is applied; when an item of that page fails, the
// pull stops there and nothing of the next page goes in.
TEST_F(SyncBatchTest, AFailingItemStopsThePullBeforeThePageAlreadyFetched) {
  use("a");
  for (int i = 0; i < 4; ++i) addNote(QStringLiteral("n%1").arg(i), "text");
  sync();
  auto other = peer();
  Json all = other->post({{"type", "dataSync"}, {"groupUid", 0}, {"syncId", 0}, {"firstSyncId", 0}});
  Json firstTwo = Json::array();
  for (const Json &i : all["lstData"])
    if (firstTwo.size() < 2 && i["h_syncId"] != 0) firstTwo.push_back(i);
  const qint64 secondAt = firstTwo[1]["h_syncId"];
  use("b");
  // A first page of two items without the end mark: the rest is asked for after the second.
  flaky->loss = FlakyNet::Loss{"dataSync", 0, false, Json{{"lstData", firstTwo}}};
  const QString failing =
      QString::fromStdString(Json::parse(firstTwo[1]["d_attr"].get<std::string>())["name"]);
  notes->afterServerAdd = [&](Txn, const QString &name) {
    if (name == failing) throw std::runtime_error("test: refused");
  };
  flaky->posted.clear();
  EXPECT_EQ(errorOf(personal().syncAll()), "test: refused");
  EXPECT_EQ(flaky->posted, (QStringList{"dataSync", "dataSync"}));
  EXPECT_EQ(noteTexts().size(), 1u);
  EXPECT_EQ(storedSyncId(), qint64(firstTwo[0]["h_syncId"]));
  EXPECT_LT(storedSyncId(), secondAt);

  notes->afterServerAdd = nullptr;
  sync();
  EXPECT_EQ(noteTexts().size(), 4u);
  EXPECT_EQ(inTxn([](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM knowItem"); }), 4);
  EXPECT_EQ(storedSyncId(), other->lastSyncId());
}

// A device that stops in the middle of a first sync (the files as a power cut leaves them) keeps
// the batches that committed with their sync id; started again, it pulls the rest: nothing
// lost, nothing twice.
TEST_F(SyncBatchTest, AFirstSyncStoppedMidwayGoesOnFromTheLastBatchKept) {
  use("a");
  for (int i = 0; i < 7; ++i) addNote(QStringLiteral("n%1").arg(i), QStringLiteral("text %1").arg(i));
  sync();
  use("b");
  const QString imageFile = db->dbFilePath();
  personal().applyBatchRows = 3;
  notes->afterServerAdd = [&](Txn, const QString &name) {
    if (name == "n4") copyFolder(tmp.filePath("b"), tmp.filePath("c"));  // n3 and n4 uncommitted
  };
  sync();
  auto other = peer();
  {
    SqlDb image;
    image.open(tmp.filePath("c") + imageFile.mid(tmp.filePath("b").size()));
    EXPECT_EQ(image.queryInt("SELECT COUNT(*) FROM knowItem"), 3);
    EXPECT_EQ(image.queryInt("SELECT CAST(val AS INTEGER) FROM lconfig WHERE name = 'syncId'"),
              addedAt(*other, "n2"));
  }
  use("c");
  sync();
  std::map<QString, QString> all;
  for (int i = 0; i < 7; ++i) all[QStringLiteral("n%1").arg(i)] = QStringLiteral("text %1").arg(i);
  EXPECT_EQ(noteTexts(), all);
  EXPECT_EQ(inTxn([](Txn txn) { return *txn.queryInt("SELECT COUNT(*) FROM knowItem"); }), 7);
  EXPECT_EQ(storedSyncId(), other->lastSyncId());
}

// Between two batches the events that came meanwhile run (input, paint), and a save asked for
// during a batch takes its turn before the next one.
TEST_F(SyncBatchTest, BetweenBatchesTheEventLoopAndAWaitingSaveRun) {
  use("a");
  for (int i = 0; i < 4; ++i) addNote(QStringLiteral("n%1").arg(i), "text");
  sync();
  for (const bool saving : {false, true}) {
    use(saving ? "c" : "b");
    personal().applyBatchRows = 3;
    bool ran = false;
    std::optional<QCoro::Task<>> save;
    std::optional<bool> ranBeforeSecondBatch;
    notes->afterServerAdd = [&](Txn, const QString &name) {
      if (name == "n0" && saving)
        save.emplace(db->trans([&](Txn) -> QCoro::Task<> {
          ran = true;
          co_return;
        }));
      else if (name == "n0")
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
      if (name == "n3") ranBeforeSecondBatch = ran;
    };
    sync();
    EXPECT_EQ(ranBeforeSecondBatch, true) << "saving " << saving;
    if (save) runTask(std::move(*save));
    EXPECT_EQ(noteTexts().size(), 4u);
  }
}

}  // namespace
