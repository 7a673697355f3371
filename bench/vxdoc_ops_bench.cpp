// Edit record costs.
//   TypingRecords: 100,000 single-character typing records (one undo step each) applied with
//     their undo entries over 100 lines, then every step undone, next to the same appends and
//     removals on a bare QString per line (ratio = records / bare). undo_bytes_per_entry is
//     the heap the undo list holds per record once the typing is done.
//   RandomTyping/N: in the generated note of N lines (1,000, 10,000, 100,000), 10,000
//     one-character records each typed at a random document position found with lineByPos (as
//     a click would), one undo step each; then every step undone; then the typed records
//     replayed on a second copy of the note as a peer's. Per keystroke (finding the place,
//     applying, recording), per undo step and per replayed record, next to a bare QString
//     insert of one character at a random place of a line; then 2,000 line breaks (Enter) typed
//     at random places with doReplace, each followed by the position lookup of the caret after
//     it (the first lookup after a line insert, as the editor makes it), per line insert. Each
//     figure is the median of seven rounds, printed with the fastest and slowest round.
//     Aim: the 100,000-line figures within
//     1.5x of the 1,000-line ones, a keystroke under 5 us and a replayed record under 3 us at
//     10,000 lines, and a record within 20x of the bare insert. The larger notes print their
//     growth against the 1,000-line one.
//   LineSplit/N: in the generated note of N lines (10,000, 100,000), 2,000 line splits (Enter)
//     as the editor's split record at random places of lines that take text, one undo step
//     each; then every split undone; then the splits replayed on a second copy of the note as a
//     peer's. Per split, per undo step (a join) and per replayed split, medians of seven rounds.
//   FirstKeystroke/N/out: one keystroke at a random place of each of 1,000 lines not typed into
//     before, one undo step each, then every step undone, then the keystrokes replayed on a
//     second copy; with out=1 the lines are those stored out of normal form (markers the
//     model's own edits would reorder or drop), with out=0 lines in normal form. Medians of
//     seven rounds; the out=1 figures print their ratio to the out=0 ones.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "cobase/cl.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

using Clock = BenchClock;

constexpr int kLines = 100;
constexpr int kRecords = 100'000;

std::unique_ptr<VxeDoc> linesDoc(std::vector<qint64> &uids) {
  auto doc = std::make_unique<VxeDoc>();
  for (int i = 0; i < kLines; ++i) uids.push_back(doc->root()->lineAdd(true)->uid);
  return doc;
}

// Types record after record at the end of each line in turn, a line at a time.
void type(VxeDoc &doc, const std::vector<qint64> &uids) {
  for (int i = 0; i < kRecords; ++i) {
    qint64 uid = uids[i / (kRecords / kLines)];
    CharOp op = CharOp::add(0, uid, -1, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
    doc.charOpDo(OpFrom::local(), op, i, doc.genUndoUid());
  }
}

size_t heapInUse() {
  return mallinfo2().uordblks;
}

void TypingRecords(benchmark::State &state) {
  QuietCl cl;
  double recordsNs = 0, bareNs = 0, bytesPerEntry = 0;
  for (auto _ : state) {
    std::vector<qint64> uids;
    auto doc = linesDoc(uids);
    auto start = Clock::now();
    type(*doc, uids);
    while (doc->actUndoCont(0)) {
    }
    recordsNs = nsSince(start);
    if (doc->root()->first()->length() != 0) state.SkipWithError("undo left text behind");

    std::vector<QString> bare(kLines);
    start = Clock::now();
    for (int i = 0; i < kRecords; ++i)
      bare[i / (kRecords / kLines)].insert(bare[i / (kRecords / kLines)].size(), 'a');
    for (int i = kRecords - 1; i >= 0; --i) bare[i / (kRecords / kLines)].chop(1);
    bareNs = nsSince(start);
    benchmark::DoNotOptimize(bare);

    std::vector<qint64> uids2;
    auto held = linesDoc(uids2);
    type(*held, uids2);
    std::deque<UndoItem> list;
    list.swap(held->undoList);
    size_t withList = heapInUse();
    list.clear();
    list.shrink_to_fit();
    bytesPerEntry = double(withList - heapInUse()) / kRecords;
  }
  state.counters["records_ns_per_record"] = recordsNs / kRecords;
  state.counters["bare_ns_per_record"] = bareNs / kRecords;
  state.counters["ratio"] = recordsNs / bareNs;
  state.counters["undo_bytes_per_entry"] = bytesPerEntry;
  state.counters["sizeof_UndoItem"] = double(sizeof(UndoItem));
}
BENCHMARK(TypingRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kRandomRecords = 10'000;

// Costs per keystroke, undo step, replayed record and bare QString insert, in ns.
struct Figures {
  double keystroke = 0, undo = 0, replay = 0, bare = 0, enter = 0;
};

constexpr int kEnters = 2'000;

// The phases are functions of their own, so that a profile of the benchmark names each.
[[gnu::noinline]] int undoAll(VxeDoc &doc) {
  int steps = 0;
  while (doc.actUndoCont(0)) ++steps;
  return steps;
}

[[gnu::noinline]] void replayAll(VxeDoc &peer, std::vector<CharOp> &records) {
  for (CharOp &op : records) peer.charOpDo(OpFrom::peer(1), op, 0, {});
}

// Keystrokes at random document positions found with lineByPos, as a click finds them.
[[gnu::noinline]] void randomKeystrokes(VxeDoc &doc, std::mt19937 &rng, std::vector<CharOp> &typed) {
  for (int i = 0; i < kRandomRecords; ++i) {
    int pos = std::uniform_int_distribution<int>(0, doc.totalLength())(rng);
    std::optional<LinePos> at = doc.lineByPos(pos);
    const CharIds &ids = at->line->ids();
    qint64 cid = at->offset < qint64(ids.size()) ? ids[at->offset] : -1;
    CharOp op = CharOp::add(0, at->line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
    doc.charOpDo(OpFrom::local(), op, pos, doc.genUndoUid());
    typed[size_t(i)] = std::move(op);
  }
}

// Line breaks typed at random places with doReplace, each with the caret's lookup after it.
[[gnu::noinline]] void randomEnters(VxeDoc &doc, std::mt19937 &rng) {
  const QString enter = QStringLiteral("\n");
  for (int i = 0; i < kEnters; ++i) {
    int pos = std::uniform_int_distribution<int>(0, doc.totalLength() - 1)(rng);
    doc.doReplace(pos, 0, enter, pos, doc.genUndoUid());
    benchmark::DoNotOptimize(doc.lineByPos(pos + 1));
  }
}

// One round on a fresh copy of the note.
Figures typingRound(const Json &note) {
  VxeDoc doc, peer;
  doc.initRoot(note);
  peer.initRoot(note);
  std::mt19937 rng(11);
  // The records kept for the peer go into slots made before the clock starts, so the keystroke
  // does not pay the first touch of the list's pages.
  std::vector<CharOp> typed(kRandomRecords);
  Figures f;

  auto start = Clock::now();
  randomKeystrokes(doc, rng, typed);
  f.keystroke = nsSince(start) / kRandomRecords;

  start = Clock::now();
  int steps = undoAll(doc);
  f.undo = nsSince(start) / std::max(steps, 1);
  if (steps != kRandomRecords) f.undo = -1;

  start = Clock::now();
  replayAll(peer, typed);
  f.replay = nsSince(start) / kRandomRecords;

  std::vector<QString> bare;
  for (VxeLine *l = doc.root()->first(); l; l = l->lineNext()) bare.push_back(l->text());
  start = Clock::now();
  for (int i = 0; i < kRandomRecords; ++i) {
    QString &line = bare[std::uniform_int_distribution<size_t>(0, bare.size() - 1)(rng)];
    line.insert(std::uniform_int_distribution<qsizetype>(0, line.size())(rng), QChar('a'));
  }
  f.bare = nsSince(start) / kRandomRecords;
  benchmark::DoNotOptimize(bare);

  start = Clock::now();
  randomEnters(doc, rng);
  f.enter = nsSince(start) / kEnters;
  return f;
}

// The machine runs other work too: each figure is the median of several rounds on fresh copies
// (the same places each round), printed with the spread of the rounds so that the noise shows.
// VX_BENCH_ROUNDS sets another count: one round is enough for an instruction count under a
// profiler, whose runs are deterministic.
const int kTypingRounds =
    qEnvironmentVariableIsSet("VX_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("VX_BENCH_ROUNDS") : 7;

// The median and the range of one figure over the rounds.
struct Spread {
  double median = 0, low = 0, high = 0;
};

Spread spreadOf(const std::vector<Figures> &rounds, double Figures::*field) {
  std::vector<double> v;
  for (const Figures &r : rounds) v.push_back(r.*field);
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

void RandomTyping(benchmark::State &state) {
  QuietCl cl;
  int lines = int(state.range(0));
  Json note = NoteGen{.target = lines}.root();
  std::vector<Figures> rounds;
  for (auto _ : state) {
    for (int round = 0; round < kTypingRounds; ++round) {
      rounds.push_back(typingRound(note));
      if (rounds.back().undo < 0) state.SkipWithError("not every keystroke was one undo step");
    }
  }
  Spread key = spreadOf(rounds, &Figures::keystroke), undo = spreadOf(rounds, &Figures::undo),
         replay = spreadOf(rounds, &Figures::replay), bare = spreadOf(rounds, &Figures::bare),
         enter = spreadOf(rounds, &Figures::enter);
  Figures f{key.median, undo.median, replay.median, bare.median, enter.median};
  state.counters["lines"] = lines;
  state.counters["keystroke_ns"] = f.keystroke;
  state.counters["undo_step_ns"] = f.undo;
  state.counters["replay_ns"] = f.replay;
  state.counters["bare_ns"] = f.bare;
  state.counters["replay_per_bare"] = f.replay / f.bare;
  state.counters["enter_ns"] = f.enter;
  auto show = [](const char *name, const Spread &s) {
    std::printf(" %s %.0f ns (%.0f-%.0f),", name, s.median, s.low, s.high);
  };
  std::printf("%d lines, median of %d rounds (fastest-slowest):", lines, kTypingRounds);
  show("keystroke", key);
  show("undo step", undo);
  show("replayed record", replay);
  show("bare insert", bare);
  show("line insert", enter);
  std::printf(" replayed record / bare insert %.1fx\n", f.replay / f.bare);
  // The smallest note runs first; the larger ones print how each cost grew against it.
  static Figures smallest;
  if (lines == 1'000) smallest = f;
  if (lines > 1'000 && smallest.keystroke > 0) {
    state.counters["keystroke_growth"] = f.keystroke / smallest.keystroke;
    state.counters["undo_growth"] = f.undo / smallest.undo;
    state.counters["replay_growth"] = f.replay / smallest.replay;
    state.counters["enter_growth"] = f.enter / smallest.enter;
    std::printf(
        "%d lines against 1,000 (medians): keystroke %.2fx, undo step %.2fx, replayed record %.2fx, "
        "line insert %.2fx (bare insert %.2fx)\n",
        lines, f.keystroke / smallest.keystroke, f.undo / smallest.undo, f.replay / smallest.replay,
        f.enter / smallest.enter, f.bare / smallest.bare);
  }
}
BENCHMARK(RandomTyping)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A place in a line that takes text, found as a click finds it.
struct Place {
  qint64 uid = 0;
  int offset = 0;
};

bool takesText(const VxeLine *line) {
  return !line->attrGetBlock() && !line->isEndLine();
}

[[gnu::noinline]] void splitAll(VxeDoc &doc, const std::vector<Place> &at, std::vector<CharOp> &records) {
  for (size_t i = 0; i < at.size(); ++i) {
    VxeLine *line = doc.lineByUid(at[i].uid);
    records[i] = CharOp::sepLine(0, OptInt(), line->charIdAt(at[i].offset), line->uid);
    doc.charOpDo(OpFrom::local(), records[i], 0, doc.genUndoUid());
  }
}

[[gnu::noinline]] void typeAll(VxeDoc &doc, const std::vector<Place> &at, std::vector<CharOp> &records) {
  for (size_t i = 0; i < at.size(); ++i) {
    VxeLine *line = doc.lineByUid(at[i].uid);
    const CharIds &ids = line->ids();
    qint64 cid = at[i].offset < qint64(ids.size()) ? ids[at[i].offset] : -1;
    records[i] = CharOp::add(0, line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
    doc.charOpDo(OpFrom::local(), records[i], 0, doc.genUndoUid());
  }
}

// Per record of one phase, per undo step, per replayed record, in ns.
struct RecordFigures {
  double apply = 0, undo = 0, replay = 0;
};

using ApplyAll = void (*)(VxeDoc &, const std::vector<Place> &, std::vector<CharOp> &);

// One round on fresh copies of the note; undo < 0 when not every record was one undo step.
RecordFigures recordRound(const Json &note, const std::vector<Place> &at, ApplyAll apply) {
  VxeDoc doc, peer;
  doc.initRoot(note);
  peer.initRoot(note);
  std::vector<CharOp> records(at.size());
  RecordFigures f;
  auto start = Clock::now();
  apply(doc, at, records);
  f.apply = nsSince(start) / double(at.size());
  start = Clock::now();
  int steps = undoAll(doc);
  f.undo = steps == int(at.size()) ? nsSince(start) / steps : -1;
  start = Clock::now();
  replayAll(peer, records);
  f.replay = nsSince(start) / double(at.size());
  return f;
}

RecordFigures medianRounds(benchmark::State &state, const Json &note, const std::vector<Place> &at,
                           ApplyAll apply) {
  std::vector<double> apply_, undo, replay;
  for (int round = 0; round < kTypingRounds; ++round) {
    RecordFigures f = recordRound(note, at, apply);
    if (f.undo < 0) state.SkipWithError("not every record was one undo step");
    apply_.push_back(f.apply);
    undo.push_back(f.undo);
    replay.push_back(f.replay);
  }
  auto median = [](std::vector<double> &v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(apply_), median(undo), median(replay)};
}

constexpr int kSplits = 2'000;

void LineSplit(benchmark::State &state) {
  QuietCl cl;
  int lines = int(state.range(0));
  Json note = NoteGen{.target = lines}.root();
  // Places drawn on the note as the splits change it, so that every split lands in a line
  // that takes text; the rounds repeat the same splits.
  std::vector<Place> at;
  {
    VxeDoc doc;
    doc.initRoot(note);
    std::mt19937 rng(29);
    std::vector<CharOp> one(1);
    while (int(at.size()) < kSplits) {
      std::optional<LinePos> p =
          doc.lineByPos(std::uniform_int_distribution<int>(0, doc.totalLength() - 1)(rng));
      if (!p || !takesText(p->line)) continue;
      at.push_back({p->line->uid, int(p->offset)});
      splitAll(doc, {at.back()}, one);
    }
  }
  RecordFigures f;
  for (auto _ : state) f = medianRounds(state, note, at, splitAll);
  state.counters["lines"] = lines;
  state.counters["split_ns"] = f.apply;
  state.counters["undo_ns"] = f.undo;
  state.counters["replay_ns"] = f.replay;
  std::printf("%d lines, line split (medians of %d rounds): split %.0f ns, undo %.0f ns, replayed %.0f ns\n",
              lines, kTypingRounds, f.apply, f.undo, f.replay);
}
BENCHMARK(LineSplit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kFirstKeystrokes = 1'000;

void FirstKeystroke(benchmark::State &state) {
  QuietCl cl;
  int lines = int(state.range(0));
  bool out = state.range(1) != 0;
  Json note = NoteGen{.target = lines}.root();
  std::vector<Place> at;
  {
    VxeDoc doc;
    doc.initRoot(note);
    std::mt19937 rng(31);
    for (VxeLine *l = doc.root()->first(); l && int(at.size()) < kFirstKeystrokes; l = l->lineNext()) {
      if (!takesText(l) || l->length() == 0) continue;
      Content normal = l->content();
      cnodeArrange(normal);
      if ((normal != l->content()) != out) continue;
      at.push_back({l->uid, std::uniform_int_distribution<int>(0, l->length())(rng)});
    }
  }
  if (int(at.size()) < kFirstKeystrokes) state.SkipWithError("too few such lines in the note");
  RecordFigures f;
  for (auto _ : state) f = medianRounds(state, note, at, typeAll);
  static std::map<int, RecordFigures> normal;
  if (!out) normal[lines] = f;
  state.counters["lines"] = lines;
  state.counters["keystroke_ns"] = f.apply;
  state.counters["undo_ns"] = f.undo;
  state.counters["replay_ns"] = f.replay;
  std::printf(
      "%d lines, first keystroke on a line %s (medians of %d rounds): keystroke %.0f ns, undo %.0f ns, "
      "replayed %.0f ns\n",
      lines, out ? "out of normal form" : "in normal form", kTypingRounds, f.apply, f.undo, f.replay);
  if (out && normal.count(lines))
    std::printf("  against lines in normal form: keystroke %.2fx, undo %.2fx, replayed %.2fx\n",
                f.apply / normal[lines].apply, f.undo / normal[lines].undo, f.replay / normal[lines].replay);
}
BENCHMARK(FirstKeystroke)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
