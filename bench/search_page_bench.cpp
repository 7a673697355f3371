// The search page over 1,000 and 10,000 stored notes of twenty lines, one in a hundred holding
// the searched word: the search run as the page runs it (`TotalSearch::runSearch`: the note
// search, the found notes grouped with their lines, the list built) and the page painted, beside
// a bare SQL scan of the same rows (the same LIKE over the same table through the C API, every
// column of the found rows read).
// Counters: ours_ms, search_ms (the note search alone, `NoteHelper::doSearch`), bare_ms,
// ratio = ours / bare, and growth, bare_growth and size_growth from 1,000 notes (aim: ours grows
// at most as the number of notes does).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>

#include "app/note/note_host.h"
#include "app/search/total_search.h"
#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "bench/growth.h"
#include "bench/note_row_copies.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxnote/note_helper.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kLines = 20;
constexpr int kMatchEvery = 100;
constexpr qint64 kCopyIds = 20'000;

Json noteRoot(int n) {
  Json lines = Json::array();
  for (int l = 0; l < kLines; ++l) {
    std::string text = "line " + std::to_string(l) + " of note " + std::to_string(n) +
                       " with ordinary words about the weather and the garden";
    if (l == kLines / 2) text += " and a needle";
    lines.push_back({{"u", l + 2}, {"a", {{"p", 1}}}, {"c", {text}}});
  }
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"note " + std::to_string(n)}}, {"l", lines}};
}

struct Store : BenchNoteStore {
  sqlite3 *raw = nullptr;

  explicit Store(int notes) {
    NoteHost::install(nullptr);
    // One note made by the store, the others copies of its row.
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      co_await env.root(0)->initBase(t);
      NoteItem *package = co_await env.root(0)->packageNote(t);
      QString name = QStringLiteral("note 0");
      Json data = {{"root", noteRoot(0)}};
      NoteItem::Ptr item = co_await package->noteAdd(t, NoteType::kn, NoteClass::n, name, data);
      item->attrSetInt(FieldDefInt::ver, 5);
      co_await item->doAdd(t);
      noteRowCopies(t, item->rec.id, notes - 1, kCopyIds, [](int n, QString &text) {
        if (n % kMatchEvery) text.remove(QStringLiteral(" and a needle"));
      });
    }));
    // The notes were made here: a user's search meets them stored, not loaded.
    std::erase_if(env.root(0)->idMap, [](const auto &e) { return e.second->getName().startsWith("note "); });
    if (sqlite3_open(db.dbFilePath().toUtf8().constData(), &raw) != SQLITE_OK)
      throw std::runtime_error("sqlite open failed");
  }
  ~Store() { sqlite3_close(raw); }

  /// The page's own search query over the same rows, every column of the found rows read.
  int bareScan() const {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT * FROM knowItem WHERE groupUid = 0 AND type IN ('kn','memoSub','noteSub') AND "
                       "(attr LIKE ?1 ESCAPE '\\' OR content LIKE ?1 ESCAPE '\\') ORDER BY rowid",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "%needle%", -1, SQLITE_STATIC);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += size_t(sqlite3_column_bytes(st, c));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
  }
};

Store &store(int notes) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto &s = stores[notes];
  if (!s) s = std::make_unique<Store>(notes);
  return *s;
}

void SearchPage(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  double oursNs = 0, searchNs = 0, bareNs = 0;
  int found = 0, bareRows = 0;
  for (auto _ : state) {
    {
      TotalSearch page;
      page.resize(900, 700);
      page.show();
      page.setSearchText(QStringLiteral("needle"));
      const auto start = BenchClock::now();
      runTask(page.runSearch());
      benchmark::DoNotOptimize(page.grab());
      oursNs += nsSince(start);
      found = int(page.resultGroups().size());
    }
    std::vector<SearchItem> results;
    auto start = BenchClock::now();
    runTask(s.helper.doSearch(results, QStringLiteral("needle")));
    searchNs += nsSince(start);
    start = BenchClock::now();
    bareRows = s.bareScan();
    bareNs += nsSince(start);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursNs / n / 1e6;
  state.counters["search_ms"] = searchNs / n / 1e6;
  state.counters["bare_ms"] = bareNs / n / 1e6;
  state.counters["ratio"] = oursNs / bareNs;
  state.counters["found"] = found;
  state.counters["bare_rows"] = bareRows;
  growthCounters(state, "SearchPage", oursNs / n, bareNs / n);
}

}  // namespace

BENCHMARK(SearchPage)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(5);
