// The local database's own operations against the same statements through the bare C API.
//   HistoryAddVsRaw: 10,000 historyAdd calls ("md" of new items: a count, then an insert), each
//     in its own transaction through Db::trans, and the same count and insert with statements
//     prepared once, each pair in its own BEGIN IMMEDIATE .. COMMIT.
//   LconfigUpdateVsRaw: 10,000 lconfigUpdateLong calls (an INSERT OR REPLACE), each in its own
//     transaction, against the same statement through the C API.
// Both report microseconds per transaction for each side and ratio = ours / raw; the aim is at
// most 1.5. The run type is not prod, so no backup file is written (the raw side writes none).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <functional>

#include "bench/bench_util.h"
#include "testing/run_task.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kCalls = 10'000;

void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

// A data folder of its own with the settings and the database of the server "bench".
struct Store {
  QuietCl cl;
  QTemporaryDir dir;
  Setting setting;
  Db db;
  sqlite3 *raw = nullptr;

  Store() {
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    runTask(setting.init());
    runTask(db.initSqlite(QStringLiteral("bench"), false));
    check(sqlite3_open(db.dbFilePath().toUtf8().constData(), &raw), SQLITE_OK);
  }
  ~Store() { sqlite3_close(raw); }
};

// Runs `body(i)` in its own transaction through the C API, `kCalls` times; seconds taken.
double rawTransactions(sqlite3 *db, const std::function<void(int)> &body) {
  const auto start = BenchClock::now();
  for (int i = 0; i < kCalls; ++i) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    body(i);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  return nsSince(start) / 1e9;
}

// Runs `body(txn, i)` in its own Db transaction, `kCalls` times; seconds taken.
double storeTransactions(Db &db, const std::function<void(Txn, int)> &body) {
  const auto start = BenchClock::now();
  for (int i = 0; i < kCalls; ++i) {
    auto done = db.trans([&](Txn txn) -> QCoro::Task<> {
      body(txn, i);
      co_return;
    });
    // Nothing else waits for the queue, so each transaction completes before trans returns.
    if (!done.isReady()) throw std::runtime_error("trans did not complete at once");
  }
  return nsSince(start) / 1e9;
}

void report(benchmark::State &state, double ours, double raw) {
  const double n = double(state.iterations()) * kCalls;
  state.counters["raw_us_per_txn"] = raw / n * 1e6;
  state.counters["ours_us_per_txn"] = ours / n * 1e6;
  state.counters["ratio"] = ours / raw;
}

void HistoryAddVsRaw(benchmark::State &state) {
  Store s;
  sqlite3_stmt *count = nullptr, *insert = nullptr;
  check(sqlite3_prepare_v2(s.raw, "SELECT COUNT(*) FROM changeHistory WHERE groupUid = ? AND type = ? AND itemId = ?",
                           -1, &count, nullptr),
        SQLITE_OK);
  check(sqlite3_prepare_v2(s.raw,
                           "INSERT OR ROLLBACK INTO changeHistory (type, groupUid, itemId, uid, act) VALUES (?, ?, ?, ?, ?)",
                           -1, &insert, nullptr),
        SQLITE_OK);
  HistoryGroup group{0, 0};
  qint64 next = 0;
  double ours = 0, raw = 0;
  for (auto _ : state) {
    const qint64 base = next;
    next += 2 * kCalls;
    raw += rawTransactions(s.raw, [&](int i) {
      const qint64 item = base + kCalls + i;
      sqlite3_bind_int64(count, 1, 0);
      sqlite3_bind_text(count, 2, "ki", -1, SQLITE_STATIC);
      sqlite3_bind_int64(count, 3, item);
      check(sqlite3_step(count), SQLITE_ROW);
      if (sqlite3_column_int64(count, 0) != 0) throw std::runtime_error("unexpected row");
      sqlite3_reset(count);
      sqlite3_bind_text(insert, 1, "ki", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, 0);
      sqlite3_bind_int64(insert, 3, item);
      sqlite3_bind_text(insert, 4, "uid", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, "md", -1, SQLITE_STATIC);
      check(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
    });
    const double t = storeTransactions(s.db, [&](Txn txn, int i) {
      s.db.historyAdd(txn, DataType::ki, group, base + i, QStringLiteral("uid"), HistoryAct::md);
    });
    ours += t;
    state.SetIterationTime(t);
  }
  sqlite3_finalize(count);
  sqlite3_finalize(insert);
  report(state, ours, raw);
}
BENCHMARK(HistoryAddVsRaw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void LconfigUpdateVsRaw(benchmark::State &state) {
  Store s;
  sqlite3_stmt *write = nullptr;
  check(sqlite3_prepare_v2(s.raw, "INSERT OR REPLACE INTO lconfig (name, val) VALUES (?, ?)", -1, &write, nullptr),
        SQLITE_OK);
  double ours = 0, raw = 0;
  for (auto _ : state) {
    raw += rawTransactions(s.raw, [&](int i) {
      const QByteArray value = QByteArray::number(i);
      sqlite3_bind_text(write, 1, "syncId", -1, SQLITE_STATIC);
      sqlite3_bind_text(write, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
      check(sqlite3_step(write), SQLITE_DONE);
      sqlite3_reset(write);
    });
    const double t =
        storeTransactions(s.db, [&](Txn txn, int i) { s.db.lconfigUpdateLong(txn, LConfigItem::syncId, i); });
    ours += t;
    state.SetIterationTime(t);
  }
  sqlite3_finalize(write);
  report(state, ours, raw);
}
BENCHMARK(LconfigUpdateVsRaw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
