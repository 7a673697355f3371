// Logger and translation lookup costs.
//   LogWarnings: the caller's cost of 100,000 `w` lines (they must not wait for the disk), then
//     the drain's cost per line next to a plain buffered append of the same lines
//     (drain_ratio = drain / plain).
//   MlLookup: one lookup in tables of growing size; the time must stay flat.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "bench/bench_util.h"
#include "cobase/cl.h"
#include "cobase/json.h"
#include "cobase/ml.h"

namespace {

using Clock = BenchClock;

void LogWarnings(benchmark::State &state) {
  constexpr int kLines = 100'000;
  const QString text = QStringLiteral("saved the note 12345 in group 678 after 3 retries");
  double callerNs = 0, drainNs = 0, plainNs = 0;
  for (auto _ : state) {
    QTemporaryDir tmp;
    QuietCl cl;
    cl.initLogger(tmp.filePath("log"));

    auto start = Clock::now();
    for (int i = 0; i < kLines; ++i) cl.w(QStringLiteral("note"), text);
    const double caller = nsSince(start);

    start = Clock::now();
    while (cl.isWriting()) QCoreApplication::processEvents();
    const double drain = nsSince(start);

    start = Clock::now();
    {
      QFile plain(tmp.filePath("plain.log"));
      plain.open(QIODevice::WriteOnly | QIODevice::Append);
      const QString line = QStringLiteral("note: ") + text;
      for (int i = 0; i < kLines; ++i) {
        plain.write(line.toUtf8());
        plain.write("\n");
      }
    }
    const double plain = nsSince(start);

    state.SetIterationTime(caller / 1e9);
    callerNs += caller, drainNs += drain, plainNs += plain;
  }
  const double lines = double(kLines) * double(state.iterations());
  state.counters["caller_ns_per_line"] = callerNs / lines;
  state.counters["drain_ns_per_line"] = drainNs / lines;
  state.counters["plain_ns_per_line"] = plainNs / lines;
  state.counters["drain_ratio"] = drainNs / plainNs;
}
BENCHMARK(LogWarnings)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Loads a table of `entries` texts and answers them in lookup order: `probes` texts spread
// evenly over the table (all of them when 0).
QStringList loadTable(int entries, int probes) {
  Json table = Json::array();
  QStringList keys;
  for (int i = 0; i < entries; ++i) {
    const QString key = QStringLiteral("Interface text number %1 of the table").arg(i);
    keys << key;
    table.push_back({{"ss", key.toStdString()}, {"trans", "번역 " + std::to_string(i)}});
  }
  mlInit(QStringLiteral("ko"), QByteArray::fromStdString(table.dump()));
  QStringList order;
  if (probes == 0) {
    for (qsizetype i = 0, at = 0; i < entries; ++i, at = (at + 7919) % entries) order << keys[at];
  } else {
    for (qsizetype i = 0; i < probes; ++i) order << keys[i * entries / probes];
  }
  return order;
}

// range(0): table size; range(1): 64 probes (the cost of the lookup itself) or 0 (every
// entry in turn, which adds the cache misses of a table larger than the caches).
void MlLookup(benchmark::State &state) {
  const QStringList order = loadTable(int(state.range(0)), int(state.range(1)));
  qsizetype i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ml(order[i]));
    if (++i == order.size()) i = 0;
  }
}
BENCHMARK(MlLookup)->ArgsProduct({{50, 5000, 50000}, {64, 0}});

}  // namespace
