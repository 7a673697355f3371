// Arrow Down through a note, line by line, from its first line to its last: the cost of one step
// in notes of 1,000, 10,000 and 100,000 lines against the same step in a 10-line note, measured
// in one run (each note walked about 100,000 steps in all, so every size is timed as long). A
// step reads only the lines it passes (the focus line's rows, the next line, their document
// offsets), so the ratio should stay near 1 (aim: within 1.5x at 10,000 lines).
//   Counters: ns per step at each size (ns_10 ...), and each size's ratio to 10 lines (x_1000 ...).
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
  constexpr int kSizes[] = {10, 1'000, 10'000, 100'000};
  double ns[std::size(kSizes)] = {};
  stepNs(10, 1'000);  // warm up: the first walk of the run would pay for cold caches and tables
  for (auto _ : state)
    for (size_t i = 0; i < std::size(kSizes); ++i)
      ns[i] = stepNs(kSizes[i], std::max(1, 100'000 / kSizes[i]));
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const std::string n = std::to_string(kSizes[i]);
    state.counters["ns_" + n] = ns[i];
    if (i > 0) state.counters["x_" + n] = ns[i] / ns[0];
  }
}
BENCHMARK(ArrowDownPerStep)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
