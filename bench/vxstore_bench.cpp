// The local database's own operations against the same statements through the bare C API.
//   HistoryAddVsRaw: 10,000 historyAdd calls ("md" of new items: a count, then an insert), each
//     in its own transaction through Db::trans, and the same count and insert with statements
//     prepared once, each pair in its own BEGIN IMMEDIATE .. COMMIT.
//   LconfigUpdateVsRaw: 10,000 lconfigUpdateLong calls (an INSERT OR REPLACE), each in its own
//     transaction, against the same statement through the C API.
// The bare side runs on a copy of the new file, so both start from the same empty tables, and
// the sides take turns in chunks of 500 calls, so both meet the disk in the same state.
// Both report microseconds per transaction for each side and ratio = ours / raw; the aim is at
// most 1.5. first_1k_us and last_1k_us (raw_first_1k_us, raw_last_1k_us for the bare side) are the
// cost per transaction over the first and the last thousand calls, to show how it grows with the
// table (changeHistory has no index on its item columns, so its count scans the table). The run
// type is not prod, so no backup file is written (the raw side writes none).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QFile>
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
    // The bare side works on a copy of the new file, so both sides start from empty tables.
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    if (!QFile::copy(db.dbFilePath(), rawPath)) throw std::runtime_error("cannot copy the database");
    check(sqlite3_open(rawPath.toUtf8().constData(), &raw), SQLITE_OK);
  }
  ~Store() { sqlite3_close(raw); }
};

// Runs `body(i)` for i in [from, to), each in its own transaction through the C API; seconds.
double rawTransactions(sqlite3 *db, int from, int to, const std::function<void(int)> &body) {
  const auto start = BenchClock::now();
  for (int i = from; i < to; ++i) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    body(i);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  return nsSince(start) / 1e9;
}

// Runs `body(txn, i)` for i in [from, to), each in its own Db transaction; seconds.
double storeTransactions(Db &db, int from, int to, const std::function<void(Txn, int)> &body) {
  const auto start = BenchClock::now();
  for (int i = from; i < to; ++i) {
    auto done = db.trans([&](Txn txn) -> QCoro::Task<> {
      body(txn, i);
      co_return;
    });
    // Nothing else waits for the queue, so each transaction completes before trans returns.
    if (!done.isReady()) throw std::runtime_error("trans did not complete at once");
  }
  return nsSince(start) / 1e9;
}

// The two sides take turns in chunks of 500 calls, so a slow spell of the disk (the commits'
// sync dominates) falls on both alike. Reports per-transaction times, the ratio, and each side's
// cost over the first and the last thousand calls.
void compare(benchmark::State &state, const std::function<void(int)> &rawBody,
             const std::function<void(Txn, int)> &ourBody, Db &db, sqlite3 *raw) {
  constexpr int kChunk = 500;
  double ours = 0, bare = 0, firstK = 0, lastK = 0, rawFirstK = 0, rawLastK = 0;
  int base = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (int from = 0; from < kCalls; from += kChunk) {
      const double r = rawTransactions(raw, base + from, base + from + kChunk, rawBody);
      const double t = storeTransactions(db, base + from, base + from + kChunk, ourBody);
      bare += r;
      iteration += t;
      if (from < 1000) {
        firstK += t;
        rawFirstK += r;
      }
      if (from >= kCalls - 1000) {
        lastK += t;
        rawLastK += r;
      }
    }
    ours += iteration;
    base += kCalls;
    state.SetIterationTime(iteration);
  }
  const double n = double(state.iterations());
  state.counters["raw_us_per_txn"] = bare / (n * kCalls) * 1e6;
  state.counters["ours_us_per_txn"] = ours / (n * kCalls) * 1e6;
  state.counters["ratio"] = ours / bare;
  state.counters["first_1k_us"] = firstK / (n * 1000) * 1e6;
  state.counters["last_1k_us"] = lastK / (n * 1000) * 1e6;
  state.counters["raw_first_1k_us"] = rawFirstK / (n * 1000) * 1e6;
  state.counters["raw_last_1k_us"] = rawLastK / (n * 1000) * 1e6;
}

void HistoryAddVsRaw(benchmark::State &state) {
  Store s;
  sqlite3_stmt *count = nullptr, *insert = nullptr;
  check(sqlite3_prepare_v2(
            s.raw, "SELECT COUNT(*) FROM changeHistory WHERE groupUid = ? AND type = ? AND itemId = ?", -1,
            &count, nullptr),
        SQLITE_OK);
  check(sqlite3_prepare_v2(
            s.raw,
            "INSERT OR ROLLBACK INTO changeHistory (type, groupUid, itemId, uid, act) VALUES (?, ?, ?, ?, ?)",
            -1, &insert, nullptr),
        SQLITE_OK);
  HistoryGroup group{0, 0};
  compare(
      state,
      [&](int item) {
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
      },
      [&](Txn txn, int item) {
        s.db.historyAdd(txn, DataType::ki, group, item, QStringLiteral("uid"), HistoryAct::md);
      },
      s.db, s.raw);
  sqlite3_finalize(count);
  sqlite3_finalize(insert);
}
BENCHMARK(HistoryAddVsRaw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void LconfigUpdateVsRaw(benchmark::State &state) {
  Store s;
  sqlite3_stmt *write = nullptr;
  check(sqlite3_prepare_v2(s.raw, "INSERT OR REPLACE INTO lconfig (name, val) VALUES (?, ?)", -1, &write,
                           nullptr),
        SQLITE_OK);
  compare(
      state,
      [&](int i) {
        const QByteArray value = QByteArray::number(i);
        sqlite3_bind_text(write, 1, "syncId", -1, SQLITE_STATIC);
        sqlite3_bind_text(write, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(write), SQLITE_DONE);
        sqlite3_reset(write);
      },
      [&](Txn txn, int i) { s.db.lconfigUpdateLong(txn, LConfigItem::syncId, i); }, s.db, s.raw);
  sqlite3_finalize(write);
}
BENCHMARK(LconfigUpdateVsRaw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
