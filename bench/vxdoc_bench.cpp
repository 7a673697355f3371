// Document load and save against nlohmann alone, and memory per loaded line.
//   ParseDump: parse and dump the bytes of a generated stored note of 10,000 lines (styled runs,
//     inline items, nested groups, character ids) with nlohmann only.
//   LoadSave: parse, load into a VxeDoc, write the root map with ids and dump it.
//   Aim: LoadSave within 3x ParseDump.
//   MemoryPerLine: heap and resident bytes per loaded line, for the generated note and for a
//     note of ordinary text lines (aim: under 1 KB per ordinary line).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <random>

#include "bench/note_gen.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"

namespace {

constexpr int kLines = 10'000;

const std::string &noteBytes(bool rich) {
  static std::string bytes[2];
  std::string &b = bytes[rich];
  if (b.empty()) b = NoteGen{.rich = rich, .target = kLines}.root().dump();
  return b;
}

void ParseDump(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    Json j = Json::parse(bytes);
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  state.counters["MB"] = bytes.size() / 1e6;
}

void LoadSave(benchmark::State &state) {
  const std::string &bytes = noteBytes(true);
  for (auto _ : state) {
    VxeDoc doc;
    doc.initRoot(Json::parse(bytes));
    std::string out = doc.jsonGetRoot(true).dump();
    benchmark::DoNotOptimize(out);
  }
}

size_t heapInUse() {
  return mallinfo2().uordblks;
}

size_t residentBytes() {
  long pages = 0, resident = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

void MemoryPerLine(benchmark::State &state) {
  bool rich = state.range(0) == 1;
  const std::string &bytes = noteBytes(rich);
  double heap = 0, rss = 0;
  for (auto _ : state) {
    Json map = Json::parse(bytes);
    malloc_trim(0);
    size_t heap0 = heapInUse(), rss0 = residentBytes();
    auto doc = std::make_unique<VxeDoc>();
    doc->initRoot(map);
    heap = double(heapInUse() - heap0) / kLines;
    rss = double(residentBytes() - rss0) / kLines;
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["heap_B_per_line"] = heap;
  state.counters["rss_B_per_line"] = rss;
  state.SetLabel(rich ? "generated note" : "ordinary text");
}

BENCHMARK(ParseDump)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryPerLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
