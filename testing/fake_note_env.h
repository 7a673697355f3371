#pragma once
// A stand-in for the synchroniser under the note model, for its tests and benchmarks: groups by
// uid with their roots, the user, and a server that answers what the caller queues.
#include <QFile>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "vxnet/res_error.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"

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
  std::vector<Json> sent;                          // commands, in order
  std::deque<Json> replies;                        // answers to them, in order
  std::function<void(const Json &cmd)> whileSent;  // runs while a command is on its way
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
  void localChanged(qint64, qint64) override {}
  void groupItemChanged(NoteItem &item) override { changed.push_back(&item); }
  void pendingAdd(const RecordPending &task) override { pending.push_back(task); }
  bool firstSync() const override { return isFirstSync; }
  bool rootsInitialised() const override { return isInitialised; }
  QCoro::Task<> syncGroup(qint64) override {
    ++syncs;
    co_return;
  }
  qint64 meUid() const override { return 7; }
  QString meEmail() const override { return "me@example.com"; }
  bool connected() const override { return online; }
  QCoro::Task<Json> sendCmd(Json cmd) override {
    sent.push_back(cmd);
    if (whileSent) whileSent(cmd);
    if (replies.empty()) throw std::runtime_error("no reply queued for " + cmd.dump());
    Json r = replies.front();
    replies.pop_front();
    // As the server connection does: an error reply is the server's refusal.
    if (r.contains("err")) throw ResError::fromReply(r);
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
