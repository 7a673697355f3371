// Group operations in a long note against a short one.
//   GroupOps: in a note of 200 and of 10,000 lines holding 100-line groups (a paragraph line
//     with 100 plain children) among single lines, a group picked at random is indented under
//     the line before it and outdented back; then a plain line in the middle of a random group
//     makes the lines after it its group and clears it again. Time per operation for each size
//     (the fastest of several rounds) and the ratio 10,000 / 200. Aim: within 1.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

constexpr int kGroupSize = 100;
constexpr int kReps = 400;

struct Note {
  std::unique_ptr<VxeDoc> doc;
  std::vector<VxeLine *> heads;
};

// One group every 1,000 lines (at least one), the rest single paragraph lines.
Note note(int lines) {
  Json root = Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})");
  Json l = Json::array();
  qint64 uid = 2;
  int groups = std::max(1, lines / 1000);
  int singles = lines - groups * (kGroupSize + 1);
  int every = singles / groups;
  std::vector<qint64> headUids;
  for (int g = 0; g < groups; ++g) {
    for (int i = 0; i < every; ++i) l.push_back({{"u", uid++}, {"a", {{"p", 1}}}, {"c", {"line text"}}});
    Json kids = Json::array();
    headUids.push_back(uid);
    Json head = {{"u", uid++}, {"a", {{"p", 1}}}, {"c", {"group"}}};
    for (int k = 0; k < kGroupSize; ++k) kids.push_back({{"u", uid++}, {"c", {"item"}}});
    head["l"] = kids;
    l.push_back(head);
  }
  root["l"] = l;
  Note n{std::make_unique<VxeDoc>(), {}};
  n.doc->initRoot(root, false);
  for (qint64 u : headUids) n.heads.push_back(n.doc->lineByUid(u));
  return n;
}

struct Costs {
  double levelNs = 0;
  double groupNs = 0;
};

Costs measure(int lines) {
  Note n = note(lines);
  std::mt19937 rng(7);
  double level = 0, group = 0;
  for (int r = 0; r < kReps; ++r) {
    VxeLine *head = n.heads[rng() % n.heads.size()];
    auto t = BenchClock::now();
    head->opGroupLevelDown();
    head->opGroupLevelUpBottom();
    level += nsSince(t);
    VxeLine *item = head->children()[kGroupSize / 2 + rng() % 10];
    t = BenchClock::now();
    item->opGroupMake();
    item->opGroupClear();
    group += nsSince(t);
    n.doc->undoList.clear();
  }
  return {level / (2.0 * kReps), group / (2.0 * kReps)};
}

// The machine runs other work too: the sizes take turns over several rounds, and each keeps
// its fastest round, so a burst of load on one round does not pass for growth.
constexpr int kRounds = 7;

void GroupOps(benchmark::State &state) {
  QuietCl cl;
  Costs small{1e18, 1e18}, large{1e18, 1e18};
  auto keepFastest = [](Costs &best, const Costs &c) {
    best.levelNs = std::min(best.levelNs, c.levelNs);
    best.groupNs = std::min(best.groupNs, c.groupNs);
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      keepFastest(small, measure(200));
      keepFastest(large, measure(10'000));
    }
  }
  state.counters["indent_200_ns"] = small.levelNs;
  state.counters["indent_10k_ns"] = large.levelNs;
  state.counters["indent_ratio"] = large.levelNs / small.levelNs;
  state.counters["group_200_ns"] = small.groupNs;
  state.counters["group_10k_ns"] = large.groupNs;
  state.counters["group_ratio"] = large.groupNs / small.groupNs;
  std::printf("indent+outdent of a 100-line group: %.0f ns (200 lines), %.0f ns (10,000 lines), ratio %.2f\n",
              small.levelNs, large.levelNs, large.levelNs / small.levelNs);
  std::printf("group make+clear: %.0f ns (200 lines), %.0f ns (10,000 lines), ratio %.2f\n", small.groupNs,
              large.groupNs, large.groupNs / small.groupNs);
}
BENCHMARK(GroupOps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
