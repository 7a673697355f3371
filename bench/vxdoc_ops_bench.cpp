// Edit record costs.
//   TypingRecords: 100,000 single-character typing records (one undo step each) applied with
//     their undo entries over 100 lines, then every step undone, next to the same appends and
//     removals on a bare QString per line (ratio = records / bare). undo_bytes_per_entry is
//     the heap the undo list holds per record once the typing is done.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "cobase/cl.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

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

}  // namespace
