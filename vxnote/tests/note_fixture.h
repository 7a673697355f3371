#pragma once
// A note store over the real database in a data folder of its own, with a small stand-in for
// the synchroniser: groups by uid, the user, and a server that answers what a test queues.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <map>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "cobase/single.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "testing/test_log.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

/// The fixture over a stand-in synchroniser `Env` (FakeEnv or a class derived from it, for a
/// test that needs to act inside the store's steps).
template <class Env>
class NoteTestWith : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    oldCwd = QDir::currentPath();
    QDir().mkpath(tmp.filePath("cwd"));
    QDir::setCurrent(tmp.filePath("cwd"));
    qputenv("LOCALAPPDATA", tmp.filePath("local").toUtf8());
    Single::runType = RunType::unittest;
    CoClock::setManual(QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch());
    setting = std::make_unique<Setting>();
    runTask(setting->init());
    db = std::make_unique<Db>();
    runTask(db->initSqlite(setting->cfgInit().serverName, false));
    env.addGroup(0);
    note = std::make_unique<Note>(env);
    helper = std::make_unique<NoteHelper>();
  }
  void TearDown() override {
    helper.reset();
    note.reset();
    env.groups.clear();
    db.reset();
    setting.reset();
    CoClock::setReal();
    QDir::setCurrent(oldCwd);
    qunsetenv("LOCALAPPDATA");
  }

  template <class Fn>
  auto txn(Fn fn) {
    return runTask(db->trans([&](Txn t) { return fn(t); }));
  }
  NoteRoot &root(qint64 uid = 0) { return *env.root(uid); }
  void initBase(qint64 uid = 0) {
    txn([&](Txn t) { return root(uid).initBase(t); });
  }
  // A child of `parent`, stored.
  NoteItem::Ptr add(NoteItem *parent, const QString &name, bool isGroup = false,
                    std::optional<NoteClass> cls = NoteClass::n) {
    return txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      Json content = Json::object();
      NoteItem::Ptr item = co_await parent->noteAdd(t, NoteType::kn, cls, name, std::move(content), isGroup);
      co_await item->doAdd(t);
      co_return item;
    });
  }
  QStringList names(const NoteItem &parent) {
    QStringList out;
    if (!parent.children) return {"(not loaded)"};
    for (size_t i = 0; i < parent.children->size(); ++i) {
      NoteItem *c = parent.childAt(i);
      out << (c->isSeparator() ? QString(c->noteIsGroup() ? "|G" : "|N") : c->getName());
    }
    return out;
  }
  QStringList history() {
    QStringList out;
    for (const RecordHistory &r :
         txn([&](Txn t) -> QCoro::Task<QList<RecordHistory>> { co_return db->historyLoadAll(t); }))
      out << QStringLiteral("%1.%2 %3").arg(r.groupUid).arg(r.itemId).arg(r.act);
    return out;
  }
  qint64 rowCount(const QString &where = "1") {
    return *txn([&](Txn t) -> QCoro::Task<std::optional<qint64>> {
      co_return t.queryInt("SELECT count(*) FROM knowItem WHERE " + where);
    });
  }
  void advanceDays(int days) { CoClock::advance(qint64(days) * 24 * 3600 * 1000); }

  CaptureCl cl;
  QTemporaryDir tmp;
  QString oldCwd;
  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
  Env env;
  std::unique_ptr<Note> note;
  std::unique_ptr<NoteHelper> helper;
};

using NoteTest = NoteTestWith<FakeEnv>;
