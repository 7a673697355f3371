// Arrow Down through a note, line by line, from its first line to its last: the cost of one step
// in a 10,000-line note against the same step in a 10-line note (stepped through 1,000 times),
// measured in one run. A step reads only the lines it passes (the focus line's rows, the next
// line, their document offsets), so the ratio should stay near 1 (aim: within 1.5x).
//   Counters: ns per step in the small and the large note, and large_per_small.
// The controller runs headless (no views: every line is one row), through handleKey, so the key
// match, the move and the selection update with its caret record are all counted.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"

namespace {
/// ns per Arrow Down over `rounds` walks from the top of a note of `lines` lines to its end.
double stepNs(int lines, int rounds) {
  VxeDocUi doc;
  doc.initRoot(NoteGen{.target = lines}.root());
  VxeController c(&doc, InterfaceMode::mouse, ControllerOpt{.useVx = false});
  c.useVx = false;
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  const VxeKeyEvent down{VxeKeys::arrowDown, false, false, false, false, true};
  const VxeKeyEvent up{.key = VxeKeys::arrowDown, .isDown = false};
  long steps = 0;
  double ns = 0;
  for (int r = 0; r < rounds; ++r) {
    c.updateSelection(TextSelection::collapsed(0));
    const auto start = BenchClock::now();
    for (int last = -1; c.selection().extent != last;) {
      last = c.selection().extent;
      c.handleKey(down);
      c.handleKey(up);
      ++steps;
    }
    ns += nsSince(start);
  }
  return ns / double(steps);
}

void ArrowDownPerStep(benchmark::State &state) {
  QuietCl cl;
  keySetInit();
  double small = 0, large = 0;
  for (auto _ : state) {
    small = stepNs(10, 1'000);
    large = stepNs(10'000, 1);
  }
  state.counters["small_ns"] = small;
  state.counters["large_ns"] = large;
  state.counters["large_per_small"] = large / small;
}
BENCHMARK(ArrowDownPerStep)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
