// Row commands of a version-2 table.
//   RowInsertDelete: a row inserted after a random row of a 50 x 20 table and deleted again
//     (two undo steps), in a note of 10 lines and in one of 10,000 lines with the table in the
//     middle, in one run; the cost per insert and delete pair in each and their ratio. Aim: the
//     ratio within 1.5x (a table edit costs the table, not the note).
//   RowInsertDeleteBySize: the same pair in tables of 50 x 20 and 200 x 20 cells whose table line
//     carries the attributes a styled table has, in a note of 10,000 lines; the cost per pair at
//     each size and how it grows. Aim: under 1 ms a pair at 50 x 20.
//   RowInsertReplay: rows inserted at random rows of a 50 x 20 table in a note of 10,000 lines,
//     then each undone and redone; and the same inserts replayed by another copy (the replay
//     twin applies the recorded records as a peer does). The cost of each against the insert
//     itself. Aim: within a few times the insert (a replayed row prepares its table once, not
//     once per record).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_util.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_edit.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

namespace {

constexpr int kRows = 50, kCols = 20, kPairs = 40;

// A table line as a styled table stores it: more attributes than a plain line holds inline.
Json styledTableAttr() {
  return Json{{"blk", "grid2"},         {"gridTy", "t"},        {"cellW", 1200},     {"gridHeader", true},
              {"gridEvenRow", true},    {"blockBdTy", "solid"}, {"blockBdWidth", 1}, {"blockFillTy", "none"},
              {"tblFixedHeader", true}, {"gridSepH", true}};
}

std::unique_ptr<VxeDoc> noteWithTable(int lines, int tableRows = kRows, bool styled = false) {
  qint64 uid = 1;
  auto text = [&](const std::string &t, Json a = Json::object()) {
    return Json{{"u", ++uid}, {"a", std::move(a)}, {"c", {t}}};
  };
  Json rows = Json::array();
  for (int r = 0; r < tableRows; ++r) {
    Json cells = Json::array();
    for (int c = 0; c < kCols; ++c) {
      Json cell = text("c", {{"gridTy", "c"}, {"doc", "num"}});
      if (r == 0) cell["a"]["cellW"] = 60;
      cell["l"] = Json::array({text("cell " + std::to_string(r) + "." + std::to_string(c))});
      cells.push_back(cell);
    }
    Json row = text("r", {{"gridTy", "r"}});
    row["l"] = cells;
    rows.push_back(row);
  }
  Json table =
      text("", styled ? styledTableAttr() : Json{{"blk", "grid2"}, {"gridTy", "t"}, {"cellW", 1200}});
  table["l"] = rows;
  Json l = Json::array();
  for (int i = 0; i < lines; ++i) {
    if (i == lines / 2) l.push_back(table);
    l.push_back(text("a line of the note with a few words " + std::to_string(i)));
  }
  auto doc = std::make_unique<VxeDoc>();
  doc->initRoot(Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", l}}, false);
  return doc;
}

// Nanoseconds per row inserted and deleted again at random places of the table.
double pairNs(int lines, int tableRows = kRows, bool styled = false) {
  auto doc = noteWithTable(lines, tableRows, styled);
  VxeLine *table = doc->root()->children()[lines / 2];
  std::mt19937 rng(11);
  auto start = BenchClock::now();
  for (int i = 0; i < kPairs; ++i) {
    int r = std::uniform_int_distribution<int>(0, tableRows - 1)(rng);
    int c = std::uniform_int_distribution<int>(0, kCols - 1)(rng);
    VxeLine *row = opGrid2RowAddNext(grid2TableCellAt(table, r, c)->first(), r);
    opGrid2RowDelete(row->first()->first(), r);
  }
  double ns = nsSince(start) / kPairs;
  if (table->childrenCount() != tableRows) return -1;
  return ns;
}

void RowInsertDelete(benchmark::State &state) {
  QuietCl cl;
  double small = 0, large = 0;
  for (auto _ : state) {
    small = pairNs(10);
    large = pairNs(10'000);
  }
  if (small < 0 || large < 0) state.SkipWithError("the table did not come back to its size");
  state.counters["us_per_pair_10_lines"] = small / 1000;
  state.counters["us_per_pair_10000_lines"] = large / 1000;
  state.counters["ratio"] = large / small;
}
BENCHMARK(RowInsertDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void RowInsertDeleteBySize(benchmark::State &state) {
  QuietCl cl;
  double small = 0, large = 0;
  for (auto _ : state) {
    small = pairNs(10'000, 50, true);
    large = pairNs(10'000, 200, true);
  }
  if (small < 0 || large < 0) state.SkipWithError("the table did not come back to its size");
  state.counters["us_per_pair_50x20"] = small / 1000;
  state.counters["us_per_pair_200x20"] = large / 1000;
  state.counters["growth_for_4x_rows"] = large / small;
}
BENCHMARK(RowInsertDeleteBySize)->Unit(benchmark::kMillisecond)->Iterations(1);

void RowInsertReplay(benchmark::State &state) {
  QuietCl cl;
  double insertNs = 0, undoNs = 0, redoNs = 0, replayNs = 0;
  // Random rows of the table in a 10,000-line note; nanoseconds per row.
  auto insertRows = [](VxeDoc &doc) {
    VxeLine *table = doc.root()->children()[10'000 / 2];
    std::mt19937 rng(5);
    auto start = BenchClock::now();
    for (int i = 0; i < kPairs; ++i) {
      int r = std::uniform_int_distribution<int>(0, kRows - 1)(rng);
      opGrid2RowAddNext(grid2TableCellAt(table, r, 0)->first(), r);
    }
    return nsSince(start) / kPairs;
  };
  for (auto _ : state) {
    auto doc = noteWithTable(10'000, kRows, true);
    insertNs = insertRows(*doc);
    auto start = BenchClock::now();
    for (int i = 0; i < kPairs; ++i) doc->actUndoCont(0);
    undoNs = nsSince(start) / kPairs;
    start = BenchClock::now();
    for (int i = 0; i < kPairs; ++i) doc->actRedoCont(0);
    redoNs = nsSince(start) / kPairs;
    if (doc->root()->children()[10'000 / 2]->childrenCount() != kRows + kPairs)
      state.SkipWithError("the redone rows are missing");

    auto twinned = noteWithTable(10'000, kRows, true);
    twinned->testInit();
    insertRows(*twinned);
    start = BenchClock::now();
    if (twinned->testCheck()) state.SkipWithError("the replayed copy differs");
    replayNs = nsSince(start) / kPairs;
  }
  state.counters["us_insert"] = insertNs / 1000;
  state.counters["undo_per_insert"] = undoNs / insertNs;
  state.counters["redo_per_insert"] = redoNs / insertNs;
  state.counters["replay_per_insert"] = replayNs / insertNs;
}
BENCHMARK(RowInsertReplay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
