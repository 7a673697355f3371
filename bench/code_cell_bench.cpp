// A code cell of 2,000 lines in the editor's production document view, beside a note of 2,000
// plain paragraph lines holding the same texts, 600 x 800.
//   - FirstPaint: the note opened until its first painted frame (highlighting and detection run
//     on the code worker, so the frame shows plain code); "until_highlighted_ms" goes on until
//     the first screen's lines show the worker's colours. New texts each round, so nothing kept
//     answers. Arg: 0 plain paragraphs, 1 a "python" cell, 2 an "_auto" cell, 3 a cell of an
//     unregistered language (the same cell, never highlighted), 4 the plain paragraphs with
//     the python cell's runs as text styles.
//   - KeyToFrame: a typed character, a new text each time (the worker has never seen it), in
//     notes of 200 and 2,000 lines. "us_per_key" is what the key costs the UI thread: the key
//     event to the painted frame and, in a highlighted cell, taking the worker's answer for the
//     new text and painting what it changed (the wait for the worker costs the UI thread nothing
//     and is not counted); "frame_us_per_key" is the key event to the painted frame alone, in
//     wall time. Arg 4 is the fair baseline: the plain paragraphs carrying the python cell's
//     runs (the same texts and run boundaries, its colours, bold and italic) as the ordinary text
//     styles of a user who coloured the words; only the code's 12 px runs and monospace family
//     are no user's text style. Each later row prints the plain note's figure of the same size
//     ("plain_us") and the baseline's ("styled_us") with its ratio to each, and every row how
//     its cost grew from 200 to 2,000 lines ("growth").
//     Keys go to successive lines, 24 to each, so a line stays as long as code lines are.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QKeyEvent>
#include <ctime>
#include <map>

#include "bench/bench_util.h"
#include "bench/growth.h"
#include "cobase/gen_ticket.h"
#include "testing/wait_for.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/code/code_worker.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/line_view.h"

namespace {

constexpr int kLines = 2'000;  // of the first paint
constexpr int kTypedLine = 5;
constexpr int kKeysPerLine = 24;

const char *const kRows[] = {
    "def area(radius, unit='cm'):",
    "\treturn 3.14159 * radius ** 2  # the area",
    "if (x == 0 and not y) or z in range(10):",
    "\tprint(f'{name}: {value:>10}', sep='')",
};

/// The paragraph under `box`, or null.
const RenderVxeParagraph *paragraphIn(RenderBox *box) {
  if (const auto *p = dynamic_cast<const RenderVxeParagraph *>(box)) return p;
  for (const auto &c : box->children())
    if (const RenderVxeParagraph *p = paragraphIn(c.get())) return p;
  return nullptr;
}

enum class Kind { plain = 0, python = 1, detected = 2, unhighlighted = 3, styled = 4 };

const char *langOf(Kind k) {
  return k == Kind::python ? "python" : k == Kind::detected ? "_auto" : "cobol";
}

bool isPlain(Kind k) {
  return k == Kind::plain || k == Kind::styled;
}

bool highlights(Kind k) {
  return k == Kind::python || k == Kind::detected;
}

/// `text` as the content of a plain line with the runs the python cell shows for it: each run's
/// colour, bold and italic as the style markers a user's formatting writes.
Json styledContent(const QString &text) {
  const VxeSpan span = codeNodes2span(myHighlight().highlight(text, "python").nodes, false);
  Json c = Json::array();
  for (const VxeTextSpan &run : span.span.children) {
    const VxeTextStyle &s = run.style;
    if (s.color) c.push_back(Json{{"ty", "fc"}, {"v", color2hex(*s.color).toStdString()}});
    if (s.weight == 700) c.push_back(Json{{"ty", "fb"}, {"v", "1"}});
    if (s.italic == true) c.push_back(Json{{"ty", "fi"}, {"v", "1"}});
    c.push_back(run.text.toStdString());
    if (s.italic == true) c.push_back(Json{{"ty", "fi"}, {"v", ""}});
    if (s.weight == 700) c.push_back(Json{{"ty", "fb"}, {"v", ""}});
    if (s.color) c.push_back(Json{{"ty", "fc"}, {"v", ""}});
  }
  return c;
}

/// The note: `lines` lines, each ending in `round` so a round's texts are its own; for a code
/// kind, all of them in one code box.
struct CodeNote : ViewFixture {
  CodeNote(Kind kind, int round, int lines = kLines) {
    Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
    for (int i = 0; i < lines; ++i) {
      const std::string text = kRows[i % std::size(kRows)] + ("  # " + std::to_string(round));
      Json l{{"u", i + 2},
             {"c", kind == Kind::styled ? styledContent(QString::fromStdString(text)) : Json::array({text})}};
      if (isPlain(kind)) l["a"] = Json{{"p", 1}};
      root["l"].push_back(std::move(l));
    }
    load(root, [](VxeController &c) { c.dynamicMode = true; });
    if (!isPlain(kind)) {
      VxeLine *cell = codeBoxSet(doc->lineByUid(2), 0, langOf(kind))->parent();
      for (int i = 1; i < lines; ++i)
        doc->lineByUid(i + 2)->opChangeParent(cell, doc->genUndoUid(), int(cell->children().size()));
    }
  }
  /// The line the keys go to: the `n`th from kTypedLine on.
  VxeLine *typedLine(int n = 0) const { return doc->lineByUid(kTypedLine + n + 2); }
  /// Opened, shown and painted once.
  void show() {
    open(vxeDocumentColumn(), {600, 800}, /*show*/ true);
    view->host()->pump();
  }
  /// Whether the typed line's paragraph shows more than one run (the worker's colours).
  bool typedLineHighlighted() const {
    auto *l = static_cast<VxeLineUi *>(typedLine());
    VxeLineViewState *v = l->lineKey.current();
    auto *line = v ? dynamic_cast<VxeLineW *>(v) : nullptr;
    if (!line) return false;
    const RenderVxeParagraph *rich = paragraphIn(line);
    return rich && rich->content().span.children.size() > 1;
  }
  void focusTypedLine() {
    view->activateWindow();
    for (int i = 0; i < 100 && !view->isActiveWindow(); ++i) QApplication::processEvents();
    view->host()->setFocus();
    caretTo(0);
    view->scopeDoKeyboardShow(true);
    view->host()->pump();
  }
  /// The caret into the `n`th typed line, after its first characters.
  void caretTo(int n) {
    controller->updateSelection(TextSelection::collapsed(typedLine(n)->docOffset() + 3));
    view->host()->pump();
  }
  /// Takes the worker's answer for the `n`th typed line's text, as the event loop would, and
  /// paints what it changed; false when none came within a minute.
  [[gnu::noinline]] bool takeAnswer(int n, const QString &language) {
    const QString text = typedLine(n)->text();
    CodeWorker &worker = CodeWorker::g();
    const BenchClock::time_point start = BenchClock::now();
    while (!worker.highlighted(text, language)) {
      if (nsSince(start) > 60e9) return false;
      QCoreApplication::sendPostedEvents(&worker, QEvent::MetaCall);
      if (!worker.highlighted(text, language)) usleep(200);  // asleep: no time of the thread
    }
    view->host()->pump();
    return true;
  }
  [[gnu::noinline]] void key(const QString &text) {  // a function of its own for profilers
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(view->host(), &press);
    view->host()->pump();
  }
};

const char *kindName(Kind k) {
  switch (k) {
    case Kind::plain:
      return "plain paragraphs";
    case Kind::python:
      return "python cell";
    case Kind::detected:
      return "_auto cell";
    case Kind::unhighlighted:
      return "cell of an unknown language";
    case Kind::styled:
      return "plain paragraphs with the python runs";
  }
  return "";
}

void BM_FirstPaint(benchmark::State &state) {
  QuietCl quiet;
  const Kind kind = Kind(state.range(0));
  static int round = 0;
  double paint = 0, highlighted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CodeNote note(kind, ++round);
    state.ResumeTiming();
    const BenchClock::time_point start = BenchClock::now();
    note.show();
    paint += nsSince(start);
    if (highlights(kind) && !waitFor([&] { return note.typedLineHighlighted(); }, 60'000))
      return state.SkipWithError("the code lines were never highlighted");
    highlighted += nsSince(start);
    state.PauseTiming();
    note.close();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["first_paint_ms"] = paint / n / 1e6;
  if (highlights(kind)) state.counters["until_highlighted_ms"] = highlighted / n / 1e6;
  state.SetLabel(kindName(kind));
}
BENCHMARK(BM_FirstPaint)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The UI thread's CPU time in nanoseconds.
double threadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

std::map<std::pair<Kind, int>, double> gKeyNs;  // by kind and number of lines

void BM_KeyToFrame(benchmark::State &state) {
  QuietCl quiet;
  const Kind kind = Kind(state.range(0));
  const int lines = int(state.range(1));
  CodeNote note(kind, 0, lines);
  note.show();
  // Every line of the cell asked for its colours as it was built, and the worker answers in turn:
  // the keys begin once it has answered a question asked after them all, so that no other line's
  // answer is counted.
  GenTicket ticket;
  bool drained = !highlights(kind);
  if (!drained)
    CodeWorker::g().highlight(QStringLiteral("asked_last = %1").arg(lines), langOf(kind), ticket.stamp(),
                              [&] { drained = true; });
  if (!waitFor([&] { return drained; }, 120'000))
    return state.SkipWithError("the code lines were never highlighted");
  note.focusTypedLine();
  const int before = note.typedLine()->length();
  double cpu = 0, frame = 0;
  int typed = 0;
  for (auto _ : state) {
    const int n = typed / kKeysPerLine;
    if (n > 0 && typed % kKeysPerLine == 0) note.caretTo(n);
    const double startCpu = threadNs();
    const BenchClock::time_point start = BenchClock::now();
    note.key(QString(QChar(u'a' + typed++ % 26)));  // a new text every time
    frame += nsSince(start);
    if (highlights(kind) && !note.takeAnswer(n, langOf(kind)))
      return state.SkipWithError("the worker did not answer for a typed text");
    cpu += threadNs() - startCpu;
  }
  if (note.typedLine()->length() != before + std::min(typed, kKeysPerLine))
    return state.SkipWithError("the keys did not type into the lines");
  const double perKey = cpu / double(typed);
  state.counters["us_per_key"] = perKey / 1000;
  state.counters["frame_us_per_key"] = frame / double(typed) / 1000;
  gKeyNs[{kind, lines}] = perKey;
  for (const auto &[of, name] : {std::pair{Kind::plain, "plain"}, std::pair{Kind::styled, "styled"}}) {
    const auto it = gKeyNs.find({of, lines});
    if (of == kind || it == gKeyNs.end()) continue;
    state.counters[std::string(name) + "_us"] = it->second / 1000;
    state.counters["ratio_to_" + std::string(name)] = perKey / it->second;
  }
  state.counters["growth"] = growthOf(kindName(kind), lines, perKey);
  state.SetLabel(kindName(kind));
}
BENCHMARK(BM_KeyToFrame)
    ->ArgsProduct({{0, 4, 1, 3}, {200, 2'000}})
    ->ArgNames({"kind", "lines"})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
