#pragma once
// Devices of one account against the local server. Each device has a data folder of its own;
// `use` switches the process to a device, as a restart of the application would: settings,
// database, group data, connection, configuration and test notes made anew over its folder,
// the session opened, signed in with its stored cookie and the socket connected.
#include "cobase/clock.h"
#include "net_fixture.h"
#include "test_notes.h"
#include "vxnet/config.h"

/// A connection that can lose one request on the way to the server, or its reply on the way back.
class FlakyNet : public Net {
 public:
  struct Loss {
    QString type;               // the command whose post is lost
    int skip = 0;               // posts of that type that still go through first
    bool afterServer = false;   // the server handles it; only the reply is lost
    std::optional<Json> reply;  // instead of losing it, this reply comes back unsent
    int httpStatus = 0;         // instead of losing it, the server fails with this status
  };
  std::optional<Loss> loss;
  QStringList posted;                                   // the types of every post, in order
  std::function<void(const QString &type)> beforePost;  // runs before each post goes out
  std::optional<QString> hold;  // posts of this type wait before going out until it is cleared
  int held = 0;                 // posts waiting at the hold now

  QCoro::Task<Json> mapPost(QString address, Json map) override {
    const QString type = QString::fromStdString(map.value("type", std::string()));
    posted << type;
    if (hold == type) {
      ++held;
      while (hold == type) co_await CoTimer::delay(5);
      --held;
    }
    const bool lose = loss && loss->type == type && loss->skip-- == 0;
    const bool afterServer = lose && loss->afterServer;
    std::optional<Json> fake = lose ? loss->reply : std::nullopt;
    const int status = lose ? loss->httpStatus : 0;
    if (lose) loss.reset();
    if (status) throw HttpError(status, QStringLiteral("server error"));
    if (beforePost) beforePost(type);
    if (fake) co_return *fake;
    if (lose && !afterServer) throw std::runtime_error("test: the connection dropped");
    Json reply = co_await Net::mapPost(address, std::move(map));
    if (afterServer) throw std::runtime_error("test: the connection dropped before the reply");
    co_return reply;
  }
};

/// Another device of the account, speaking the protocol directly (the running device's
/// singletons stay untouched).
class Peer {
 public:
  Peer(QString base, const QString &email, const QString &pw) : base_(std::move(base)) {
    session_ = QString::fromStdString(post({{"type", "httpInit"},
                                            {"devType", "win"},
                                            {"appType", "P"},
                                            {"ver", 1},
                                            {"muid", "win"}})["session"]);
    post({{"type", "login"}, {"email", email.toStdString()}, {"authen", pw.toStdString()}});
  }
  Json post(Json map) {
    map["session"] = session_.isEmpty() ? Json(nullptr) : Json(session_.toStdString());
    const QString body = runTask(conn_.httpPost(QUrl(base_ + "/cmd"), QString::fromStdString(map.dump())));
    Json reply = Json::parse(body.toStdString());
    if (reply.contains("err")) throw std::runtime_error("peer: " + reply.dump());
    return reply;
  }
  qint64 lastSyncId() {
    Json r = post({{"type", "dataSync"}, {"groupUid", 0}, {"syncId", 0}, {"firstSyncId", 0}});
    qint64 last = 0;
    for (const Json &i : r["lstData"]) last = std::max(last, i["h_syncId"].get<qint64>());
    return last;
  }
  /// Name -> text of the notes the server holds, as a fresh pull sees them.
  std::map<QString, QString> notes() {
    std::map<qint64, std::pair<QString, QString>> live;
    Json r = post({{"type", "dataSync"}, {"groupUid", 0}, {"syncId", 0}, {"firstSyncId", 0}});
    for (const Json &i : r["lstData"]) {
      if (i["h_syncId"] == 0 || i.value("d_type", "") != "ki") continue;
      const qint64 id = i["h_dataId"];
      if (i["h_act"] == "dt") {
        live.erase(id);
        continue;
      }
      live[id] = {QString::fromStdString(Json::parse(i["d_attr"].get<std::string>())["name"]),
                  QString::fromStdString(Json::parse(i["d_data"].get<std::string>())["text"])};
    }
    std::map<QString, QString> out;
    for (const auto &[id, nt] : live) out[nt.first] = nt.second;
    return out;
  }
  qint64 addNote(const QString &name, const QString &text, qint64 pid = 0) {
    return post({{"type", "actAd"},
                 {"lastSyncId", lastSyncId()},
                 {"d_groupUid", 0},
                 {"d_pid", pid},
                 {"d_uid", ""},
                 {"d_puid", ""},
                 {"d_type", "ki"},
                 {"d_cts", 1},
                 {"d_mts", 1},
                 {"d_key", nullptr},
                 {"d_attr", TestNotes::attrText(name).toStdString()},
                 {"d_data", TestNotes::dataText(text).toStdString()}})["dataId"];
  }
  void modifyNote(qint64 id, const QString &name, const QString &text) {
    post({{"type", "actMd"},
          {"lastSyncId", lastSyncId()},
          {"d_groupUid", 0},
          {"d_type", "ki"},
          {"d_dataId", id},
          {"d_pid", 0},
          {"d_uid", ""},
          {"d_puid", ""},
          {"d_mts", 2},
          {"d_attr", TestNotes::attrText(name).toStdString()},
          {"d_data", TestNotes::dataText(text).toStdString()}});
  }
  void deleteNote(qint64 id) {
    post({{"type", "actDt"},
          {"lastSyncId", lastSyncId()},
          {"d_groupUid", 0},
          {"d_type", "ki"},
          {"d_dataId", id},
          {"d_uid", ""}});
  }

 private:
  HttpConn conn_;
  QString base_;
  QString session_;
};

class SyncTest : public NetTest {
 protected:
  void TearDown() override {
    drop();
    NetTest::TearDown();
  }

  /// Makes `device` the running one; its first use signs the account in on it.
  void use(const QString &device) {
    drop();
    qputenv("LOCALAPPDATA", tmp.filePath(device).toUtf8());
    start();
    if (db->dbName() != "auto") {  // the database of the server the probe will choose
      setting->cfgInit().serverName = "auto";
      runTask(setting->cfgInitSave());
      start();
    }
    data = std::make_unique<Data>();
    flaky = new FlakyNet();
    net.reset(flaky);
    config = std::make_unique<Config>();
    kindsMake();
    runTask(net->init());
    runTask(data->groupsInit());
    data->notiInit(*net);
    runTask(net->initPost());
    runTask(net->doHttpInit());
    CfgServer &login = setting->cfgInit().curServer();
    if (!login.loginCookie) {
      if (email.isEmpty()) {
        email = freshEmail();
        runTask(net->sendCmdR(CmdReg{.email = email, .authen = kPw, .phone = "", .name = "nick"}));
      }
      login.loginEmail = email;
      login.loginCookie = runTask(net->sendCmdR(CmdLogin{.email = email, .authen = kPw})).cookie;
      runTask(setting->cfgInitSave());
    }
    runTask(data->cookieLogin(*login.loginEmail, *login.loginCookie));
    runTask(net->wsInitMy());
    ASSERT_TRUE(net->connected());
  }
  void drop() {
    // Let a running synchronisation end first, and the notices waiting for it (they look every
    // Data::kSyncWaitMs) find it ended, so no task is left suspended at the end of the test.
    if (data) {
      waitFor([&] { return !data->syncing; });
      QElapsedTimer quiet;
      quiet.start();
      waitFor([&] { return quiet.elapsed() > 2 * Data::kSyncWaitMs && !data->syncing; });
    }
    kindsDrop();
    config.reset();
    net.reset();
    flaky = nullptr;
    data.reset();
  }

  /// The data kinds of a device, made after its group data and configuration, dropped before
  /// them. These tests use the small note kind; a real note store replaces it.
  virtual void kindsMake() { notes = std::make_unique<TestNotes>(); }
  virtual void kindsDrop() { notes.reset(); }

  Group &personal() { return data->perGroup(); }
  void sync() { runTask(personal().syncAll()); }
  /// Lets the notices of the other device's changes run their synchronisation to the end.
  void settle(Peer &other) {
    const qint64 last = other.lastSyncId();
    ASSERT_TRUE(waitFor([&] { return !data->syncing && personal().record.syncId >= last; }));
  }
  std::map<QString, QString> noteTexts() {
    return inTxn([&](Txn txn) { return notes->all(txn, 0); });
  }
  QStringList queued() {
    QStringList out;
    for (const RecordHistory &r : inTxn([&](Txn txn) { return db->historyLoadAll(txn); }))
      out << QStringLiteral("%1 %2").arg(r.type, r.act);
    return out;
  }
  qint64 storedSyncId() {
    return inTxn([&](Txn txn) { return db->lconfigGetLong(txn, LConfigItem::syncId, 0); });
  }
  qint64 addNote(const QString &name, const QString &text) {
    return inTxn([&](Txn txn) { return notes->add(txn, 0, name, text); });
  }
  qint64 idOf(const QString &name) {
    return inTxn([&](Txn txn) {
      for (const SqlRow &r : txn.query("SELECT id, attr FROM knowItem WHERE groupUid = 0"))
        if (r.value("attr").toString().contains("\"" + name + "\"")) return r.value("id").toLongLong();
      return qint64(-1);
    });
  }

  std::unique_ptr<Peer> peer() { return std::make_unique<Peer>(server().base, email, kPw); }

  static constexpr const char *kPw = "password-1";
  QString email;
  FlakyNet *flaky = nullptr;
  std::unique_ptr<Config> config;
  std::unique_ptr<TestNotes> notes;
};
