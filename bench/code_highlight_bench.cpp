// Code highlighting over a generated code cell of 10,000 and 100,000 lines (a mix of Python,
// JavaScript, SQL and comment lines, some with tabs and strings).
//   Code2Span: one random line highlighted and turned into its span, as every build of a code
//     line's view does; the cost must not grow with the cell.
//   CodeDetect: the cell's language detected from all its lines joined, as langInit does once
//     per "_auto" cell; the cost grows with the text (16 passes), printed per line.
//   CodeBlock200: a 200-line code block turned into spans the first time (the engine runs), the
//     second time (the cache answers), and the same texts laid out plain with QTextLayout, in
//     one run, each in microseconds per block.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QTextLayout>
#include <random>

#include "bench/bench_util.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxedit/code/code_highlight.h"

namespace {

const char *const kRows[] = {
    "def area(radius, unit='cm'):",
    "\treturn 3.14159 * radius ** 2  # the area",
    "const total = items.reduce((a, b) => a + b.price, 0);",
    "console.log(`total: ${total}`, \"done\");",
    "SELECT id, name FROM users WHERE age > 30 ORDER BY name;",
    "// a comment about what follows, with TODO in it",
    "if (x == 0 and not y) or z in range(10):",
    "for (let i = 0; i < 100; i++) { sum += i * 2.5e3; }",
};

/// A document whose root holds `n` code lines, each followed by `tail`.
std::unique_ptr<VxeDoc> codeDoc(int n, const std::string &tail = {}) {
  Json lines = Json::array();
  for (int i = 0; i < n; ++i) lines.push_back({{"u", i + 2}, {"c", {kRows[i % std::size(kRows)] + tail}}});
  auto doc = std::make_unique<VxeDoc>();
  doc->initRoot({{"u", 1}, {"c", {""}}, {"l", lines}}, false);
  return doc;
}

void Code2Span(benchmark::State &state) {
  QuietCl cl;
  const int n = int(state.range(0));
  const auto doc = codeDoc(n);
  const ChildList &lines = doc->root()->children();
  std::mt19937 rnd(7);
  myHighlight();  // made once, outside the measure
  size_t runs = 0;
  for (auto _ : state) {
    const VxeSpan s = code2span(*lines[rnd() % lines.size()], "python");
    runs += s.span.children.size();
    benchmark::DoNotOptimize(runs);
  }
  state.counters["lines"] = n;
  state.counters["runs_per_line"] = double(runs) / double(state.iterations());
}

void CodeDetect(benchmark::State &state) {
  QuietCl cl;
  const int n = int(state.range(0));
  QString text;
  for (int i = 0; i < n; ++i) text += QString::fromUtf8(kRows[i % std::size(kRows)]) + u'\n';
  myHighlight();
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    benchmark::DoNotOptimize(codeDetect(text));
    state.counters["us_per_line"] = nsSince(start) / 1000.0 / n;
  }
  state.counters["lines"] = n;
}

void CodeBlock200(benchmark::State &state) {
  QuietCl cl;
  constexpr int kLines = 200;
  myHighlight();
  int round = 0;
  double first = 0, cached = 0, plain = 0;
  for (auto _ : state) {
    // New texts each round, so the first pass always runs the engine.
    state.PauseTiming();
    const auto doc = codeDoc(kLines, " # " + std::to_string(++round));
    const ChildList &lines = doc->root()->children();
    state.ResumeTiming();
    BenchClock::time_point start = BenchClock::now();
    for (VxeLine *l : lines) benchmark::DoNotOptimize(code2span(*l, "python"));
    first += nsSince(start);
    start = BenchClock::now();
    for (VxeLine *l : lines) benchmark::DoNotOptimize(code2span(*l, "python"));
    cached += nsSince(start);
    start = BenchClock::now();
    QFont font;
    font.setPixelSize(12);
    for (VxeLine *l : lines) {
      QTextLayout layout(l->text(), font);
      layout.beginLayout();
      layout.createLine().setLineWidth(600);
      layout.endLayout();
      benchmark::DoNotOptimize(layout.boundingRect());
    }
    plain += nsSince(start);
  }
  const double n = double(state.iterations());
  state.counters["first_us"] = first / n / 1000.0;
  state.counters["cached_us"] = cached / n / 1000.0;
  state.counters["plain_layout_us"] = plain / n / 1000.0;
}

}  // namespace

BENCHMARK(CodeBlock200)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Code2Span)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CodeDetect)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
