// The editor controller over notes of 10,000 and 100,000 lines: a selection change to a random
// place (as a click or a caret key makes it) against the bare lookup and caret record it
// needs, and a key press through the shortcut table.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxdoc/char_op.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"
#include "vxedit/controller.h"
#include "vxedit/scope.h"

namespace {
constexpr int kMoves = 20'000;

class CopyController : public VxeController {
 public:
  using VxeController::VxeController;
  bool handleAction(VxeAction a, VxeViewContext) override { return a == VxeAction::clipCopy; }
};

void SelectionMove(benchmark::State &state) {
  QuietCl cl;
  const int lines = int(state.range(0));
  VxeDocUi doc;
  doc.initRoot(NoteGen{.target = lines}.root());
  CopyController c(&doc, InterfaceMode::mouse);
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  std::mt19937 rng(3);
  const int total = doc.totalLength();
  std::vector<int> places(kMoves);
  for (int &p : places) p = std::uniform_int_distribution<int>(0, total)(rng);
  double moveNs = 0, bareNs = 0;
  for (auto _ : state) {
    auto start = BenchClock::now();
    for (int p : places) c.updateSelection(TextSelection::collapsed(p));
    moveNs = nsSince(start) / kMoves;
    start = BenchClock::now();
    for (int p : places) {
      std::optional<LinePos> at = doc.lineByPos(p);
      const std::vector<qint64> &ids = at->line->ids();
      const qint64 cid = at->offset < qint64(ids.size()) ? ids[size_t(at->offset)] : -1;
      doc.notiCharOp(CharOp::caret(0, at->line->uid, cid));
    }
    bareNs = nsSince(start) / kMoves;
  }
  state.counters["lines"] = lines;
  state.counters["move_ns"] = moveNs;
  state.counters["bare_ns"] = bareNs;
  state.counters["move_per_bare"] = moveNs / bareNs;
}
BENCHMARK(SelectionMove)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ShortcutKey(benchmark::State &state) {
  QuietCl cl;
  keySetInit();
  VxeDocUi doc;
  doc.initRoot(NoteGen{.target = 10'000}.root());
  CopyController c(&doc, InterfaceMode::mouse);
  c.useVx = false;
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  const VxeKeyEvent copy{VxeKeys::letter('c'), false, true, false, false, true};
  const VxeKeyEvent letter{VxeKeys::letter('q'), false, false, false, false, true};
  double copyNs = 0, letterNs = 0;
  for (auto _ : state) {
    auto start = BenchClock::now();
    for (int i = 0; i < kMoves; ++i) benchmark::DoNotOptimize(c.handleKey(copy));
    copyNs = nsSince(start) / kMoves;
    start = BenchClock::now();
    for (int i = 0; i < kMoves; ++i) benchmark::DoNotOptimize(c.handleKey(letter));
    letterNs = nsSince(start) / kMoves;
  }
  state.counters["shortcut_ns"] = copyNs;
  state.counters["plain_key_ns"] = letterNs;
}
BENCHMARK(ShortcutKey)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
