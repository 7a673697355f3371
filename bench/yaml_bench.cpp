// YAML load cost as the number of keys grows: a file of n top-level keys merged into defaults of
// n other keys. The time per key must stay flat from 10,000 to 100,000 keys.
#include <benchmark/benchmark.h>

#include <string>

#include "cobase/coYaml.h"
#include "cobase/json.h"
#include "testing/run_task.h"

namespace {

void YamlLoadKeys(benchmark::State &state) {
  const int n = int(state.range(0));
  std::string text;
  Json defaults = Json::object();
  for (int i = 0; i < n; ++i) {
    text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    defaults["d" + std::to_string(i)] = -1;
  }
  const QString yaml = QString::fromStdString(text);
  for (auto _ : state) {
    state.PauseTiming();
    Json target = defaults;
    state.ResumeTiming();
    runTask(yamlLoadInto(target, yaml));
    benchmark::DoNotOptimize(target);
  }
  state.SetItemsProcessed(state.iterations() * n);  // keys per second: flat when linear
}
BENCHMARK(YamlLoadKeys)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
