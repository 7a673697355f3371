// The transaction queue's cost over the raw C API.
//   TransVsRaw: per iteration, 1,000 transactions of one small insert each through
//     CoSqlite::trans, and the same 1,000 through the C API on a second connection to the same
//     file (BEGIN IMMEDIATE, prepare, bind, step, finalize, COMMIT). Reports both per-transaction
//     times and ratio = trans / raw; the aim is at most 1.3.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <chrono>

#include "testing/folder_db.h"

namespace {

const char *const kSchema = "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)";

using Clock = std::chrono::steady_clock;
constexpr int kTransactions = 1000;
const char *const kInsert = "INSERT INTO item (name) VALUES (?)";

void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

double rawInserts(sqlite3 *db) {
  const auto start = Clock::now();
  for (int i = 0; i < kTransactions; ++i) {
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr), SQLITE_OK);
    check(sqlite3_bind_text(stmt, 1, "raw row", -1, SQLITE_TRANSIENT), SQLITE_OK);
    check(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double transInserts(FolderDb &db) {
  const auto start = Clock::now();
  for (int i = 0; i < kTransactions; ++i) {
    auto done = db.trans([&](Txn txn) -> QCoro::Task<> {
      txn.insert(kInsert, {QStringLiteral("trans row")});
      co_return;
    });
    // Nothing else waits for the queue, so each transaction completes before trans returns.
    if (!done.isReady()) throw std::runtime_error("trans did not complete at once");
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void TransVsRaw(benchmark::State &state) {
  QTemporaryDir dir;
  FolderDb db(dir.path(), kSchema);
  auto opened = db.initSqlite(QStringLiteral("bench"), false);
  sqlite3 *raw = nullptr;
  check(sqlite3_open(dir.filePath("bench.db").toUtf8().constData(), &raw), SQLITE_OK);
  double rawSec = 0, transSec = 0;
  for (auto _ : state) {
    rawSec += rawInserts(raw);
    const double t = transInserts(db);
    transSec += t;
    state.SetIterationTime(t);
  }
  sqlite3_close(raw);
  const double n = double(state.iterations()) * kTransactions;
  state.counters["raw_us_per_txn"] = rawSec / n * 1e6;
  state.counters["trans_us_per_txn"] = transSec / n * 1e6;
  state.counters["ratio"] = transSec / rawSec;
}
BENCHMARK(TransVsRaw)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
