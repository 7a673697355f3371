// A new device's first synchronisation of 1,000 and 10,000 notes from the local server, beside
// bare SQLite writing the same rows. One device of the account makes the notes with the real
// note store and sends them up; for each run a second device over an empty data folder signs in
// and pulls them (`Group::syncAll`, the real note store as the kind "ki"). Then every row that
// device holds (the notes and the versions kept beside them) is written again through the C API
// into an empty file with the same tables and indexes, the same journal and the durability of
// the pull's commits, in one transaction with each statement prepared once.
// Counters: ours_ms, bare_ms, ratio = ours / bare (aim: at most 3), us_per_note for both sides;
// the complexity line shows how the pull grows with the number of notes.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>

#include "bench/bench_util.h"
#include "cobase/local_zone.h"
#include "testing/run_task.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxnet/tests/local_server.h"
#include "vxnote/note.h"
#include "vxnote/note_net_env.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr const char *kPw = "password-1";

// The zone is kept as the application's start keeps it, before any thread starts: without it
// every pulled note's two times looked at /etc/localtime again, a cost the product never has.
[[maybe_unused]] const bool kZoneKept = (localZoneKeep(), true);

// Local ids are few (the server's start at 10,000): the notes go up in batches, each
// synchronised before the next is made.
constexpr int kUploadBatch = 2'000;

/// One device of the account over the data folder `folder`, connected to the server at `base`.
struct Device {
  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
  std::unique_ptr<Config> config;
  NoteNetEnv env;
  std::unique_ptr<Note> store;

  Device(const QString &folder, const QString &base) {
    qputenv("LOCALAPPDATA", folder.toUtf8());
    Net::bases().autoTest = base;
    open();
    if (db->dbName() != "auto") {  // the database of the server the probe will choose
      setting->cfgInit().serverName = "auto";
      runTask(setting->cfgInitSave());
      open();
    }
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    config = std::make_unique<Config>();
    store = std::make_unique<Note>(env);
    runTask(net->init());
    runTask(data->groupsInit());
    data->notiInit(*net);
    runTask(net->initPost());
    runTask(net->doHttpInit());
  }
  ~Device() {
    if (data) waitFor([&] { return !data->syncing; });
    store.reset();
    config.reset();
    net.reset();
    data.reset();
  }
  void signIn(const QString &email, bool signUp) {
    if (signUp) runTask(net->sendCmdR(CmdReg{.email = email, .authen = kPw, .phone = "", .name = "nick"}));
    CfgServer &login = setting->cfgInit().curServer();
    login.loginEmail = email;
    login.loginCookie = runTask(net->sendCmdR(CmdLogin{.email = email, .authen = kPw})).cookie;
    runTask(setting->cfgInitSave());
    runTask(data->cookieLogin(*login.loginEmail, *login.loginCookie));
    runTask(net->wsInitMy());
  }
  void sync() { runTask(data->perGroup().syncAll()); }
  /// The packages found among the pulled items or made here, and sent up.
  void initBase() {
    runTask(db->trans([&](Txn t) { return env.root(0)->initBase(t); }));
    env.initialised = true;
    sync();
  }
  /// `count` notes of ten lines in the note package, each sent up with its batch.
  void addNotes(int count) {
    for (int made = 0; made < count; made += kUploadBatch) {
      const int batch = std::min(kUploadBatch, count - made);
      runTask(db->trans([&](Txn t) -> QCoro::Task<> {
        NoteItem *package = env.root(0)->note;
        for (int i = made; i < made + batch; ++i) {
          QString name = QStringLiteral("note %1").arg(i);
          Json data = {{"root", noteRoot(i)}};
          NoteItem::Ptr item = co_await package->noteAdd(t, NoteType::kn, NoteClass::n, name, data, false);
          co_await item->doAdd(t);
        }
      }));
      sync();
    }
  }
  static Json noteRoot(int n) {
    Json lines = Json::array();
    for (int l = 0; l < 10; ++l)
      lines.push_back({{"u", l + 2},
                       {"a", {{"p", 1}}},
                       {"c",
                        {"line " + std::to_string(l) + " of note " + std::to_string(n) +
                         " about the weather and the garden"}}});
    return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"note " + std::to_string(n)}}, {"l", lines}};
  }

 private:
  void open() {
    db.reset();
    setting.reset();
    setting = std::make_unique<Setting>();
    runTask(setting->init());
    db = std::make_unique<Db>();
    runTask(db->initSqlite(setting->cfgInit().serverName, false));
  }
};

void check(int rc, sqlite3 *db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

/// Every row of the database file `from` (the notes and their kept versions, the sync id...)
/// written into a new file `to` with the same tables and indexes, in the journal mode of `from`
/// and with the durability the pull's commits have there (a write-ahead log not synced at each
/// commit; a rollback journal synced): one transaction, one prepared insert per table.
/// Nanoseconds of the writing alone; `rows` gets the number of rows.
double bareWrite(const QString &from, const QString &to, int &rows) {
  sqlite3 *src = nullptr, *dst = nullptr;
  check(sqlite3_open(from.toUtf8().constData(), &src), src);
  check(sqlite3_open(to.toUtf8().constData(), &dst), dst);
  auto texts = [&](const char *sql) {
    std::vector<std::string> out;
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(src, sql, -1, &stmt, nullptr), src);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
  };
  const bool wal = texts("PRAGMA journal_mode") == std::vector<std::string>{"wal"};
  check(sqlite3_exec(
            dst, wal ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL",
            nullptr, nullptr, nullptr),
        dst);
  for (const std::string &sql : texts("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE "
                                      "'sqlite_%' ORDER BY type = 'index'"))
    check(sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr), dst);
  // The rows read first, kept as SQLite values, so only the writing is timed.
  struct Table {
    std::string insert;
    int columns = 0;
    std::vector<std::vector<sqlite3_value *>> values;
  };
  std::vector<Table> tables;
  for (const std::string &name :
       texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
             "'sqlite_%'")) {
    Table &t = tables.emplace_back();
    sqlite3_stmt *read = nullptr;
    check(sqlite3_prepare_v2(src, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &read, nullptr), src);
    t.columns = sqlite3_column_count(read);
    while (sqlite3_step(read) == SQLITE_ROW) {
      auto &row = t.values.emplace_back();
      for (int c = 0; c < t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(read, c)));
    }
    sqlite3_finalize(read);
    t.insert = "INSERT INTO \"" + name + "\" VALUES (?";
    for (int c = 1; c < t.columns; ++c) t.insert += ",?";
    t.insert += ")";
  }
  const auto start = BenchClock::now();
  check(sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), dst);
  for (const Table &t : tables) {
    sqlite3_stmt *write = nullptr;
    check(sqlite3_prepare_v2(dst, t.insert.c_str(), -1, &write, nullptr), dst);
    for (const auto &row : t.values) {
      for (int c = 0; c < t.columns; ++c) sqlite3_bind_value(write, c + 1, row[c]);
      check(sqlite3_step(write), dst);
      sqlite3_reset(write);
    }
    sqlite3_finalize(write);
  }
  check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst);
  const double ns = nsSince(start);
  rows = 0;
  for (Table &t : tables) {
    rows += int(t.values.size());
    for (auto &row : t.values)
      for (sqlite3_value *v : row) sqlite3_value_free(v);
  }
  sqlite3_close(src);
  sqlite3_close(dst);
  return ns;
}

QString freshEmail() {
  static int n = 0;
  return QStringLiteral("first-sync%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n);
}

void FirstSync(benchmark::State &state) {
  QuietCl quiet;
  LocalServer server;
  const int notes = int(state.range(0));
  const QString email = freshEmail();
  {
    QTemporaryDir folder;
    Device maker(folder.path(), server.base);
    maker.signIn(email, true);
    maker.sync();
    maker.initBase();
    maker.addNotes(notes);
  }
  double oursNs = 0, bareNs = 0;
  int rows = 0;
  for (auto _ : state) {
    QTemporaryDir folder;
    double ns = 0;
    QString file;
    {
      Device fresh(folder.path(), server.base);
      fresh.signIn(email, false);
      const auto start = BenchClock::now();
      fresh.sync();
      ns = nsSince(start);
      file = fresh.db->dbFilePath();
    }
    oursNs += ns;
    bareNs += bareWrite(file, folder.filePath("bare.db"), rows);
    state.SetIterationTime(ns / 1e9);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursNs / n / 1e6;
  state.counters["bare_ms"] = bareNs / n / 1e6;
  state.counters["ratio"] = oursNs / bareNs;
  state.counters["ours_us_per_note"] = oursNs / n / 1e3 / notes;
  state.counters["bare_us_per_note"] = bareNs / n / 1e3 / notes;
  state.counters["rows"] = rows;
  state.SetComplexityN(notes);
}

}  // namespace

BENCHMARK(FirstSync)
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
