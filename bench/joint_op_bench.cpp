// A joint edit's records as one line grows: what applying another participant's keystroke costs
// the open note (and the server's copy of the edit, which applies it the same way).
//   JointOp/L: a note of one paragraph of L characters (100, 10,000 and 1,000,000); 200 records
//     of one character each, at a spread of places, as a peer's typing arrives (with the peer's
//     own character ids, applied as peer records, no undo entry), beside the same keystrokes
//     typed here ("local"). Per record, the median of five rounds, and its growth from 100.
//     Aim: from 100 to 1,000,000 characters a peer's record grows at most 1.5x, as a keystroke
//     of one's own does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
constexpr qint64 kPeerIds = qint64(1) << 24;  // the range a peer's ids come from

Json paragraph(int length) {
  return {{"u", 1},
          {"a", {{"p", 1}}},
          {"c", {""}},
          {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {std::string(size_t(length), 'p')}}}}}};
}

std::vector<int> places(int length) {
  std::mt19937 rng(5);
  std::vector<int> out;
  for (int i = 0; i < kKeys; ++i) out.push_back(std::uniform_int_distribution<int>(0, length + i)(rng));
  return out;
}

// One keystroke at `pos`, addressed as its sender addresses it: by the id of the character
// after it (-1 at the end).
CharOp keystroke(VxeLine *line, int pos) {
  const CharIds &ids = line->ids();
  const qint64 cid = pos < int(ids.size()) ? ids[pos] : -1;
  return CharOp::add(0, line->uid, cid, Content{CNode(QStringLiteral("a"))}, std::nullopt, true);
}

// Nanoseconds per record of one round.
double round(const Json &note, const std::vector<int> &at, bool peer, bool &ok) {
  VxeDoc doc;
  doc.initRoot(note);
  VxeLine *line = doc.root()->first();
  const int length = line->length();
  std::vector<CharOp> ops;
  double ns = 0;
  qint64 nextId = kPeerIds;
  for (int pos : at) {
    CharOp op = keystroke(line, pos);
    const auto start = BenchClock::now();
    if (peer) {
      CharIds ids;
      ids.push_back(nextId++);
      op.charIds = ids;
      doc.charOpDo(OpFrom::peer(7), op, 1, {});
    } else {
      doc.charOpDo(OpFrom::local(), op, pos, doc.genUndoUid());
    }
    ns += nsSince(start);
  }
  ok = ok && line->length() == length + kKeys;
  return ns / kKeys;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::map<int, std::pair<double, double>> results;  // length: (peer, local)

void JointOp(benchmark::State &state) {
  QuietCl cl;
  const int length = int(state.range(0));
  const Json note = paragraph(length);
  const std::vector<int> at = places(length);
  std::vector<double> peer, local;
  bool ok = true;
  for (auto _ : state)
    for (int r = 0; r < kRounds; ++r) {
      peer.push_back(round(note, at, true, ok));
      local.push_back(round(note, at, false, ok));
    }
  if (!ok) state.SkipWithError("a record was not applied");
  const double p = median(peer), l = median(local);
  results[length] = {p, l};
  state.counters["chars"] = length;
  state.counters["peer_ns"] = p;
  state.counters["local_ns"] = l;
  std::printf("%9d chars median of %d: peer record %.0f ns, own keystroke %.0f ns\n", length, kRounds, p, l);
  if (auto smallest = results.find(100); length > 100 && smallest != results.end()) {
    state.counters["peer_growth"] = p / smallest->second.first;
    state.counters["local_growth"] = l / smallest->second.second;
    std::printf("%9d chars against 100: peer record %.2fx, own keystroke %.2fx\n", length,
                p / smallest->second.first, l / smallest->second.second);
  }
}
BENCHMARK(JointOp)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
