// Line numbers in document order (`VxeLine::lineNum`), as the sort of a sub-document's to-do
// lines asks them.
//   LineNum: the number of a line at random places of generated notes of 10,000 and 100,000
//     lines (nested groups); the cost per call at each size and how it grows. Aim: about the
//     same at both sizes (the depth times the logarithm of the sibling counts, not the note).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

namespace {

// Nanoseconds per lineNum at random lines of a note of `lines` lines.
double nsPerCall(int lines) {
  VxeDoc doc;
  doc.loadStored(NoteGen{.rich = false, .target = lines}.root().dump());
  std::vector<VxeLine *> all;
  doc.root()->lineVisit([&](VxeLine *l) {
    all.push_back(l);
    return true;
  });
  std::mt19937 rng(3);
  std::vector<VxeLine *> at(1 << 14);
  for (VxeLine *&l : at) l = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
  long sum = 0;
  auto start = BenchClock::now();
  for (VxeLine *l : at) sum += l->lineNum();
  const double ns = nsSince(start) / double(at.size());
  benchmark::DoNotOptimize(sum);
  return ns;
}

void LineNum(benchmark::State &state) {
  QuietCl cl;
  double small = 0, large = 0;
  for (auto _ : state) {
    small = nsPerCall(10'000);
    large = nsPerCall(100'000);
  }
  state.counters["ns_per_call_10000_lines"] = small;
  state.counters["ns_per_call_100000_lines"] = large;
  state.counters["growth_for_10x_lines"] = large / small;
}
BENCHMARK(LineNum)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
