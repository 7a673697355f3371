// What uploading an edited note costs this device, beside writing its content as text once.
//   Upload/L: a stored note of L lines (1,000, 10,000 and 100,000), its content held as the map
//     an edit leaves; one upload of its modification (`Note::actUpdate`: the command made and
//     sent to a server that answers at once, the row stored with the revision) against one
//     `dump` of the same content ("bare"). Per upload, "ratio" ours / bare, and how both grow.
//     Aim: the ratio stays the same at every size (nothing worse than linear), and below 4.
#include <benchmark/benchmark.h>

#include "bench/bench_note_store.h"
#include "bench/growth.h"

namespace {

Json lines(int count) {
  Json l = Json::array();
  for (int i = 0; i < count; ++i)
    l.push_back(
        Json{{"u", i + 2},
             {"a", {{"p", 1}}},
             {"c", {"line " + std::to_string(i) + " of a note that was edited and is now uploaded"}}});
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"title"}}, {"l", std::move(l)}};
}

void Upload(benchmark::State &state) {
  const int count = int(state.range(0));
  BenchNoteStore s;
  NoteItem::Ptr item = s.addNote(QStringLiteral("uploaded"), lines(count), count);
  item->rec.id = 20'000;  // a server id, as every modified note has
  runTask(s.db.trans([&](Txn t) -> QCoro::Task<> {
    t.execute(QStringLiteral("UPDATE knowItem SET id = 20000 WHERE groupUid = 0 AND uid = ?"),
              {item->rec.uid});
    co_return;
  }));
  double oursNs = 0, bareNs = 0;
  qint64 rev = 1;
  for (auto _ : state) {
    (*item->data)["root"]["c"][0] = "title " + std::to_string(rev);  // an edit: the content is a map
    s.env.replies.push_back(Json{{"syncId", 60 + rev}, {"rev", ++rev}});
    auto start = BenchClock::now();
    runTask(s.note->actUpdate(60, 0, *item));
    oursNs += nsSince(start);
    s.env.sent.clear();
    start = BenchClock::now();
    benchmark::DoNotOptimize(item->data->dump());
    bareNs += nsSince(start);
  }
  const double ours = oursNs / state.iterations(), bare = bareNs / state.iterations();
  state.counters["ours_ms"] = ours / 1e6;
  state.counters["bare_ms"] = bare / 1e6;
  state.counters["ratio"] = ours / bare;
  growthCounters(state, "Upload", ours, bare);
}
BENCHMARK(Upload)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
