// The local server's sync path against bare SQLite doing the same rows.
//   PushNoteChanges: 1,000 "actAd" of notes (about 1 KiB of content each) from one client through
//     the router (JSON in and out, session, group, gap check, counter, change row, item), and the
//     same 1,000 changes as bare SQLite transactions (insert the change row, upsert the item).
//     Reports both per-change times, pushes per second and ratio = server / bare (aim: at most 3).
//   PullChanges/N: pulling N changes in pages of 200 through "dataSync", and the same rows read
//     with one bare SELECT; per-row times and the ratio, for N = 1,000 and 10,000.
//   LoginToFirstSync: a user with 20 groups of 500 items: new session, cookie sign-in, the group,
//     room and friend lists, then every group pulled to its end.
//   CommandWithManyKeys/N: a "dataSync" carrying N keys more, through the router, signed in
//     (read whole) and without a session (refused from its head); the time per key should stay
//     flat as N grows, and the refusal far below it.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>

#include "bench/bench_util.h"
#include "vxserver/file_blob_store.h"
#include "vxserver/router.h"
#include "vxserver/sqlite_store.h"

namespace {

using namespace vxserver;

struct FixedClock : Clock {
  int64_t nowMs() override { return 1'800'000'000'000; }
};
struct NullBus : NoticeBus {
  void publish(const Notice &) override {}
  void sessionsChanged(int64_t) override {}
};

const std::string kContent = Json{{"root", {{"c", Json::array({std::string(1000, 'x')})}}}}.dump();

struct Core {
  QTemporaryDir dir;
  FixedClock clock;
  NullBus bus;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<FileBlobStore> blobs;
  std::unique_ptr<Router> router;
  std::string session, cookie;

  Core() {
    store = std::make_unique<SqliteStore>(dir.filePath("server.db").toStdString());
    blobs = std::make_unique<FileBlobStore>(dir.path().toStdString());
    Limits limits;
    limits.httpInitPerMinute = 1'000'000;
    router = std::make_unique<Router>(Services{
        *store, bus, *blobs, clock, {"http://127.0.0.1:1", "bench-key", PwHashCost::minimum(), limits}});
    router->seed();
    session = newSession();
    run({{"email", "bench@example.org"},
         {"authen", "password1"},
         {"phone", ""},
         {"name", ""},
         {"type", "reg"}});
    cookie = run({{"email", "bench@example.org"}, {"authen", "password1"}, {"type", "login"}})["cookie"];
  }
  Json run(Json cmd) {
    cmd["session"] = session;
    return Json::parse(router->handle(cmd.dump(), "127.0.0.1").body);
  }
  std::string newSession() {
    return Json::parse(router->handle(R"({"type":"httpInit","session":null})", "127.0.0.1").body)["session"];
  }
  std::string addText(int64_t last, int i, int64_t group = 0) const {
    return Json{
        {"lastSyncId", last}, {"d_groupUid", group},
        {"d_pid", 0},         {"d_uid", "u" + std::to_string(i)},
        {"d_puid", ""},       {"d_type", "ki"},
        {"d_cts", 1},         {"d_mts", 1},
        {"d_key", nullptr},   {"d_attr", Json{{"type", "kn"}, {"name", "n" + std::to_string(i)}}.dump()},
        {"d_data", kContent}, {"type", "actAd"},
        {"session", session}}
        .dump();
  }
  /// Pulls group `group` from sync id 0 to its end; the number of changes read. `serverNs`
  /// grows by the time spent in the router alone (not in reading the replies).
  size_t pullAll(int64_t group, double *serverNs = nullptr) {
    size_t rows = 0;
    int64_t from = 0;
    for (;;) {
      const std::string cmd = Json{
          {"groupUid", group},
          {"syncId", from},
          {"firstSyncId", 0},
          {"type", "dataSync"},
          {"session", session}}.dump();
      const auto start = BenchClock::now();
      const std::string body = router->handle(cmd, "127.0.0.1").body;
      if (serverNs) *serverNs += nsSince(start);
      const Json reply = Json::parse(body);
      for (const Json &it : reply["lstData"]) {
        if (it["h_syncId"] == 0) return rows;
        from = it["h_syncId"];
        ++rows;
      }
    }
  }
};

void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

// The bare form of the same rows: one table of changes, one of items.
struct Bare {
  sqlite3 *db = nullptr;
  sqlite3_stmt *change = nullptr, *item = nullptr;
  explicit Bare(const QString &path) {
    check(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE changes (sync_id INTEGER PRIMARY KEY, item_id INTEGER, attr TEXT, data TEXT);"
                 "CREATE TABLE items (item_id INTEGER PRIMARY KEY, attr TEXT, data TEXT, last_sync INTEGER)",
                 nullptr, nullptr, nullptr);
    check(sqlite3_prepare_v2(db, "INSERT INTO changes VALUES (?, ?, ?, ?)", -1, &change, nullptr), SQLITE_OK);
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO items VALUES (?, ?, ?, ?)", -1, &item, nullptr),
          SQLITE_OK);
  }
  ~Bare() {
    sqlite3_finalize(change);
    sqlite3_finalize(item);
    sqlite3_close(db);
  }
  void write(int64_t syncId, const std::string &attr) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (sqlite3_stmt *s : {change, item}) {
      sqlite3_bind_int64(s, 1, syncId);
      sqlite3_bind_int64(s, 2, syncId);
      sqlite3_bind_text(s, 3, attr.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 4, kContent.c_str(), -1, SQLITE_TRANSIENT);
      if (s == item) {
        sqlite3_bind_text(s, 2, attr.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, kContent.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 4, syncId);
      }
      check(sqlite3_step(s), SQLITE_DONE);
      sqlite3_reset(s);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  size_t readAll() {
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(
              db, "SELECT sync_id, item_id, attr, data FROM changes WHERE sync_id > ? ORDER BY sync_id", -1,
              &s, nullptr),
          SQLITE_OK);
    sqlite3_bind_int64(s, 1, 0);
    size_t rows = 0, bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string attr(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
      std::string data(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)));
      bytes += attr.size() + data.size() + size_t(sqlite3_column_int64(s, 0));
      ++rows;
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(bytes);
    return rows;
  }
};

constexpr int kPushes = 1000;

void PushNoteChanges(benchmark::State &state) {
  double serverSec = 0, bareSec = 0;
  for (auto _ : state) {
    Core core;
    Bare bare(core.dir.filePath("bare.db"));
    auto start = BenchClock::now();
    int64_t last = 0;
    for (int i = 0; i < kPushes; ++i) {
      const Json r = Json::parse(core.router->handle(core.addText(last, i), "127.0.0.1").body);
      if (!r.contains("syncId")) throw std::runtime_error("push failed: " + r.dump());
      last = r["syncId"];
    }
    const double s = nsSince(start) / 1e9;
    serverSec += s;
    start = BenchClock::now();
    for (int i = 0; i < kPushes; ++i)
      bare.write(i + 1, Json{{"type", "kn"}, {"name", "n" + std::to_string(i)}}.dump());
    bareSec += nsSince(start) / 1e9;
    state.SetIterationTime(s);
  }
  const double n = double(state.iterations()) * kPushes;
  state.counters["server_us_per_push"] = serverSec / n * 1e6;
  state.counters["bare_us_per_push"] = bareSec / n * 1e6;
  state.counters["pushes_per_sec"] = n / serverSec;
  state.counters["ratio"] = serverSec / bareSec;
}
BENCHMARK(PushNoteChanges)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void PullChanges(benchmark::State &state) {
  const int n = int(state.range(0));
  Core core;
  Bare bare(core.dir.filePath("bare.db"));
  const int64_t gid = *core.store->personalGroup(1000);
  core.store->transaction([&] {
    for (int i = 0; i < n; ++i) {
      ItemRow it{gid,      core.store->nextItemId(gid),
                 "ki",     "u" + std::to_string(i),
                 0,        "",
                 1,        Json{{"type", "kn"}, {"name", "n" + std::to_string(i)}}.dump(),
                 kContent, std::nullopt,
                 1000,     1,
                 1};
      writeChange(*core.store, gid, it, "ad");
    }
  });
  for (int i = 0; i < n; ++i)
    bare.write(i + 1, Json{{"type", "kn"}, {"name", "n" + std::to_string(i)}}.dump());
  double serverSec = 0, bareSec = 0;
  for (auto _ : state) {
    double ns = 0;
    if (core.pullAll(0, &ns) != size_t(n)) throw std::runtime_error("short pull");
    const double s = ns / 1e9;
    serverSec += s;
    const auto start = BenchClock::now();
    if (bare.readAll() != size_t(n)) throw std::runtime_error("short read");
    bareSec += nsSince(start) / 1e9;
    state.SetIterationTime(s);
  }
  const double rows = double(state.iterations()) * n;
  state.counters["server_us_per_row"] = serverSec / rows * 1e6;
  state.counters["bare_us_per_row"] = bareSec / rows * 1e6;
  state.counters["ratio"] = serverSec / bareSec;
}
BENCHMARK(PullChanges)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void LoginToFirstSync(benchmark::State &state) {
  Core core;
  const int64_t now = 1'800'000'000;
  std::vector<int64_t> gids{*core.store->personalGroup(1000)};
  core.store->transaction([&] {
    for (int g = 1; g < 20; ++g) {
      const int64_t gid =
          core.store->insertGroup({0, GroupKind::room, 1000, "room " + std::to_string(g), now, now});
      core.store->addMember(gid, 1000, "owner");
      gids.push_back(gid);
    }
    for (int64_t gid : gids)
      for (int i = 0; i < 500; ++i) {
        ItemRow it{gid,      core.store->nextItemId(gid),
                   "ki",     "u" + std::to_string(i),
                   0,        "",
                   1,        Json{{"type", "kn"}, {"name", "n" + std::to_string(i)}}.dump(),
                   kContent, std::nullopt,
                   1000,     1,
                   1};
        writeChange(*core.store, gid, it, "ad");
      }
  });
  size_t rows = 0;
  for (auto _ : state) {
    core.session = core.newSession();
    core.run({{"email", "bench@example.org"}, {"cookie", core.cookie}, {"type", "loginCookie"}});
    const Json groups = core.run({{"ts", 0}, {"type", "chatRoomReq"}})["d_lst"];
    core.run({{"ts", 0}, {"type", "chatListReq"}});
    core.run({{"mts", 0}, {"type", "friendReq"}});
    rows = core.pullAll(0);
    for (const Json &g : groups)
      if (g["ownerUid"] != 1) rows += core.pullAll(g["uid"]);
  }
  if (rows != 20 * 500) throw std::runtime_error("short first sync");
  state.counters["changes"] = double(rows);
}
BENCHMARK(LoginToFirstSync)->Iterations(3)->Unit(benchmark::kMillisecond);

void CommandWithManyKeys(benchmark::State &state) {
  const int n = int(state.range(0));
  Core core;
  std::string keys;
  for (int i = 0; i < n; ++i) keys += ",\"k" + std::to_string(i) + "\":0";
  const std::string head = R"({"type":"dataSync","groupUid":0,"syncId":0,"firstSyncId":0,"session":)";
  const std::string signedIn = head + "\"" + core.session + "\"" + keys + "}";
  const std::string anonymous = head + "null" + keys + "}";
  double signedSec = 0, anonymousSec = 0;
  for (auto _ : state) {
    auto start = BenchClock::now();
    benchmark::DoNotOptimize(core.router->handle(signedIn, "127.0.0.1"));
    const double s = nsSince(start) / 1e9;
    signedSec += s;
    start = BenchClock::now();
    benchmark::DoNotOptimize(core.router->handle(anonymous, "127.0.0.1"));
    anonymousSec += nsSince(start) / 1e9;
    state.SetIterationTime(s);
  }
  const double perKey = double(state.iterations()) * n;
  state.counters["signed_in_ns_per_key"] = signedSec / perKey * 1e9;
  state.counters["no_session_ns_per_key"] = anonymousSec / perKey * 1e9;
  state.counters["body_MB"] = double(signedIn.size()) / 1e6;
}
BENCHMARK(CommandWithManyKeys)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
