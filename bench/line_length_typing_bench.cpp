// Typing, undo and redo as one line grows.
//   LineLengthTyping/L/styled: a note of one paragraph of L characters (100, 10,000 and
//     1,000,000), plain (one run) or styled (a bold word between two long plain runs). 200
//     keystrokes at a spread of places, each one character and its own undo step, as a user
//     types; then every step undone; then every step redone. Per keystroke, undo step and redo
//     step, and the heap the undo list holds per keystroke once the typing is done. Each time
//     is the median of five rounds, printed with the fastest and slowest round.
//     Aim: from 100 to 1,000,000 characters the cost grows at most 1.5x and the undo memory
//     not at all; the styled line within 1.5x of the plain one. What QString itself pays to
//     insert one character into a run that long (the move of the run's tail) is printed beside
//     it as the floor ("bare").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/records/char_op.h"

namespace {

constexpr int kKeys = 200;
constexpr int kRounds = 5;

// A root with one paragraph of `length` characters; styled, a bold word in its middle.
Json paragraph(int length, bool styled) {
  Json c = Json::array();
  if (styled) {
    int side = (length - 4) / 2;
    c.push_back(std::string(size_t(side), 'p'));
    c.push_back({{"ty", "fb"}, {"v", "b"}});
    c.push_back("bold");
    c.push_back({{"ty", "fb"}, {"v", ""}});
    c.push_back(std::string(size_t(length - 4 - side), 'q'));
  } else {
    c.push_back(std::string(size_t(length), 'p'));
  }
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", c}}}}};
}

// Places spread over the line as it grows, the same for every round and both kinds of line.
std::vector<int> places(int length) {
  std::mt19937 rng(5);
  std::vector<int> out;
  for (int i = 0; i < kKeys; ++i) out.push_back(std::uniform_int_distribution<int>(0, length + i)(rng));
  return out;
}

void typeAt(VxeDoc &doc, VxeLine *line, const std::vector<int> &at) {
  for (int pos : at) {
    const CharIds &ids = line->ids();
    qint64 cid = pos < int(ids.size()) ? ids[pos] : -1;
    CharOp op = CharOp::add(0, line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
    doc.charOpDo(OpFrom::local(), op, pos, doc.genUndoUid());
  }
}

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Figures {
  double key = 0, undo = 0, redo = 0, bare = 0;
};

Figures typingRound(const Json &note, const std::vector<int> &at, bool &ok) {
  Figures f;
  VxeDoc doc;
  doc.initRoot(note);
  VxeLine *line = doc.root()->first();
  const int length = line->length();
  auto start = BenchClock::now();
  typeAt(doc, line, at);
  f.key = nsSince(start) / kKeys;
  start = BenchClock::now();
  int steps = 0;
  while (doc.actUndoCont(0)) ++steps;
  f.undo = nsSince(start) / kKeys;
  start = BenchClock::now();
  while (doc.actRedoCont(0)) --steps;
  f.redo = nsSince(start) / kKeys;
  ok = ok && steps == 0 && line->length() == length + kKeys;

  QString bare = line->text();
  start = BenchClock::now();
  for (int pos : at) bare.insert(pos, QChar('a'));
  f.bare = nsSince(start) / kKeys;
  benchmark::DoNotOptimize(bare);
  return f;
}

// The heap the undo list of the typing holds, per keystroke.
double undoBytesPerKey(const Json &note, const std::vector<int> &at) {
  VxeDoc doc;
  doc.initRoot(note);
  typeAt(doc, doc.root()->first(), at);
  std::deque<UndoItem> list;
  list.swap(doc.undoList);
  malloc_trim(0);
  size_t withList = heapInUse();
  list.clear();
  list.shrink_to_fit();
  return double(withList - heapInUse()) / kKeys;
}

double medianOf(std::vector<Figures> &rounds, double Figures::*field, double *low, double *high) {
  std::vector<double> v;
  for (const Figures &r : rounds) v.push_back(r.*field);
  std::sort(v.begin(), v.end());
  *low = v.front(), *high = v.back();
  return v[v.size() / 2];
}

struct Result {
  Figures median;
  double bytes = 0;
};
std::map<std::pair<int, bool>, Result> results;  // (length, styled)

void LineLengthTyping(benchmark::State &state) {
  QuietCl cl;
  const int length = int(state.range(0));
  const bool styled = state.range(1) == 1;
  const Json note = paragraph(length, styled);
  const std::vector<int> at = places(length);
  std::vector<Figures> rounds;
  bool ok = true;
  double bytes = 0;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) rounds.push_back(typingRound(note, at, ok));
    bytes = undoBytesPerKey(note, at);
  }
  if (!ok) state.SkipWithError("undo and redo did not take every keystroke back and again");
  double low[4], high[4];
  Figures m{medianOf(rounds, &Figures::key, &low[0], &high[0]),
            medianOf(rounds, &Figures::undo, &low[1], &high[1]),
            medianOf(rounds, &Figures::redo, &low[2], &high[2]),
            medianOf(rounds, &Figures::bare, &low[3], &high[3])};
  results[{length, styled}] = {m, bytes};
  state.counters["chars"] = length;
  state.counters["keystroke_ns"] = m.key;
  state.counters["undo_ns"] = m.undo;
  state.counters["redo_ns"] = m.redo;
  state.counters["bare_ns"] = m.bare;
  state.counters["undo_B_per_key"] = bytes;
  state.SetLabel(styled ? "styled" : "plain");
  std::printf(
      "%9d chars %-6s median of %d (fastest-slowest): keystroke %.0f ns (%.0f-%.0f), undo %.0f ns "
      "(%.0f-%.0f), redo %.0f ns (%.0f-%.0f), bare insert %.0f ns; undo memory %.0f B per keystroke\n",
      length, styled ? "styled" : "plain", kRounds, m.key, low[0], high[0], m.undo, low[1], high[1], m.redo,
      low[2], high[2], m.bare, bytes);
  auto smallest = results.find({100, styled});
  if (length > 100 && smallest != results.end()) {
    const Result &s = smallest->second;
    state.counters["keystroke_growth"] = m.key / s.median.key;
    state.counters["undo_growth"] = m.undo / s.median.undo;
    state.counters["redo_growth"] = m.redo / s.median.redo;
    state.counters["memory_growth"] = bytes / s.bytes;
    std::printf(
        "%9d chars %-6s against 100: keystroke %.2fx, undo %.2fx, redo %.2fx, undo memory %.2fx "
        "(bare insert %.2fx)\n",
        length, styled ? "styled" : "plain", m.key / s.median.key, m.undo / s.median.undo,
        m.redo / s.median.redo, bytes / s.bytes, m.bare / s.median.bare);
  }
  auto plain = results.find({length, false});
  if (styled && plain != results.end()) {
    const Figures &p = plain->second.median;
    state.counters["styled_per_plain"] = m.key / p.key;
    std::printf("%9d chars styled against plain: keystroke %.2fx, undo %.2fx, redo %.2fx\n", length,
                m.key / p.key, m.undo / p.undo, m.redo / p.redo);
  }
}
BENCHMARK(LineLengthTyping)
    ->ArgsProduct({{100, 10'000, 1'000'000}, {0, 1}})
    ->ArgNames({"chars", "styled"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
