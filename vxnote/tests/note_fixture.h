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
#include "testing/run_task.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

// Keeps what the logger prints, so the tests stay quiet.
class QuietCl : public Cl {
 public:
  QByteArray console;

 protected:
  void writeConsole(const QByteArray &bytes) override { console += bytes; }
};

class FakeEnv : public NoteEnv {
 public:
  struct Group {
    std::shared_ptr<NoteRoot> root;
    qint64 ownerUid = 7;
    qint64 syncIdAtStart = 5;
    bool needsSync = false;
    HistoryGroup history;
  };
  std::map<qint64, Group> groups;
  std::vector<RecordPending> pending;
  std::vector<QString> notices;
  std::vector<Json> sent;    // commands, in order
  std::deque<Json> replies;  // answers to them, in order
  std::map<QString, Json> configs;
  std::vector<std::pair<QString, QString>> downloads;
  std::shared_ptr<NoteItem> star;
  bool isFirstSync = true;
  bool isInitialised = true;
  bool online = true;
  int syncs = 0;
  std::vector<NoteItem *> changed;

  void addGroup(qint64 uid, qint64 owner = 7) {
    Group g;
    g.root = std::make_shared<NoteRoot>(uid);
    g.ownerUid = owner;
    g.history.groupUid = uid;
    groups[uid] = std::move(g);
  }

  NoteRoot *root(qint64 uid) override {
    auto it = groups.find(uid);
    return it == groups.end() ? nullptr : it->second.root.get();
  }
  NoteRoot &rootAdd(qint64 uid) override {
    if (!groups.count(uid)) addGroup(uid);
    return *groups[uid].root;
  }
  void rootDrop(qint64 uid) override { groups.erase(uid); }
  qint64 ownerUid(qint64 uid) override { return groups.at(uid).ownerUid; }
  qint64 syncIdAtStart(qint64 uid) override { return groups.at(uid).syncIdAtStart; }
  void markNeedsSync(qint64 uid) override { groups.at(uid).needsSync = true; }
  HistoryGroup &historyGroup(qint64 uid) override { return groups.at(uid).history; }
  void groupItemChanged(NoteItem &item) override { changed.push_back(&item); }
  void pendingAdd(const RecordPending &task) override { pending.push_back(task); }
  bool firstSync() const override { return isFirstSync; }
  bool rootsInitialised() const override { return isInitialised; }
  QCoro::Task<> syncGroup(Txn, qint64) override {
    ++syncs;
    co_return;
  }
  qint64 meUid() const override { return 7; }
  QString meEmail() const override { return "me@example.com"; }
  bool connected() const override { return online; }
  QCoro::Task<Json> sendCmd(Json cmd) override {
    sent.push_back(cmd);
    if (replies.empty()) throw std::runtime_error("no reply queued for " + cmd.dump());
    Json r = replies.front();
    replies.pop_front();
    co_return r;
  }
  QCoro::Task<ResFileUpload> fileUpload(FileGroupType, qint64, qint64, QString, QString name, int w,
                                        int h) override {
    Json upload = Json::object();
    upload["upload"] = name.toStdString();
    upload["w"] = w;
    upload["h"] = h;
    sent.push_back(upload);
    ResFileUpload r;
    r.method = "https";
    r.key = R"({"grpT":"u","groupUid":0,"dataId":77,"size":3})";
    co_return r;
  }
  QCoro::Task<> download(QString url, QString path) override {
    downloads.emplace_back(url, path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("abc");
    co_return;
  }
  QCoro::Task<Json> sconfigLoad(Txn, QString name, Json fallback) override {
    auto it = configs.find(name);
    co_return it == configs.end() ? fallback : it->second;
  }
  QCoro::Task<> sconfigSave(Txn, QString name, Json map) override {
    configs[name] = map;
    co_return;
  }
  QCoro::Task<std::shared_ptr<NoteItem>> tagGetSystem(Txn, bool safe) override {
    if (!star && !safe) throw std::runtime_error("No global tag group");
    std::shared_ptr<NoteItem> copy = star;  // co_return of a member would move it out
    co_return copy;
  }
  void information(const QString &title, const QString &text) override {
    notices.push_back(title + "|" + text);
  }
};

class NoteTest : public ::testing::Test {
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
      NoteItem::Ptr item = co_await parent->noteAdd(t, NoteType::kn, cls, name, Json::object(), isGroup);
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

  QuietCl cl;
  QTemporaryDir tmp;
  QString oldCwd;
  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
  FakeEnv env;
  std::unique_ptr<Note> note;
  std::unique_ptr<NoteHelper> helper;
};
