// Loading a note whose line holds one attribute map of many keys, at 10,000 and 100,000 keys;
// Google Benchmark's fit prints how the cost grows with the keys.
//   KeysLoad: the stored text read with simdjson (Arg 0) and through the fallback parse of
//     text simdjson refuses (Arg 1: the same note with one integer beyond 64 bits).
//   KeysNlohmannParse: nlohmann's own parse of the same text, which inserts each key by a
//     search through the keys before it (at 5,000 and 10,000 keys: it grows with the square).
#include <benchmark/benchmark.h>

#include <string>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

namespace {

std::string manyKeysNote(int keys, bool refusedBySimdjson) {
  std::string text = R"({"u":1,"a":{"p":1},"c":[""],"l":[{"u":2,)";
  if (refusedBySimdjson) text += R"("big":18446744073709551616,)";
  text += R"("a":{)";
  for (int i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += R"(},"c":["x"]}]})";
  return text;
}

void KeysLoad(benchmark::State &state) {
  const int keys = int(state.range(0));
  const std::string text = manyKeysNote(keys, state.range(1) != 0);
  for (auto _ : state) {
    VxeDoc doc;
    doc.loadStored(text);
    benchmark::DoNotOptimize(doc.lineByUid(2)->attr().size());
  }
  state.SetComplexityN(keys);
  state.counters["ns/key"] = benchmark::Counter(
      double(keys), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void KeysNlohmannParse(benchmark::State &state) {
  const int keys = int(state.range(0));
  const std::string text = manyKeysNote(keys, true);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetComplexityN(keys);
}

}  // namespace

BENCHMARK(KeysLoad)->ArgsProduct({{10'000, 100'000}, {0}})->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(KeysLoad)->ArgsProduct({{10'000, 100'000}, {1}})->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(KeysNlohmannParse)->Arg(5'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMillisecond);
