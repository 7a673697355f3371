// A code cell of 2,000 lines in the editor's production document view, beside a note of 2,000
// plain paragraph lines, 600 x 800.
//   - FirstPaint: the note opened until its first painted frame (highlighting and detection run
//     on the code worker, so the frame shows plain code); "until_highlighted_ms" goes on until
//     the first screen's lines show the worker's colours. New texts each round, so nothing kept
//     answers. Arg: 0 plain paragraphs, 1 a "python" cell, 2 an "_auto" cell, 3 a cell of an
//     unregistered language (the same cell, never highlighted).
//   - KeyToFrame: a typed character from the Qt key event to the painted frame, a new text each
//     time (the worker has never seen it); the code cells print their ratio to the plain note's
//     of the same size. Arg 3, a cell of an unregistered language, is the same cell shown without
//     highlighting. The second argument is the number of lines: a keystroke costs the same in a
//     cell of 200 lines as in one of 2,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <map>

#include "bench/bench_util.h"
#include "testing/wait_for.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/line_view.h"

namespace {

constexpr int kLines = 2'000;  // of the first paint
constexpr int kTypedLine = 5;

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

enum class Kind { plain = 0, python = 1, detected = 2, unhighlighted = 3 };

const char *langOf(Kind k) {
  return k == Kind::python ? "python" : k == Kind::detected ? "_auto" : "cobol";
}

bool highlights(Kind k) {
  return k == Kind::python || k == Kind::detected;
}

/// The note: `lines` lines, each ending in `round` so a round's texts are its own; for a code
/// kind, all of them in one code box.
struct CodeNote : ViewFixture {
  CodeNote(Kind kind, int round, int lines = kLines) {
    Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
    for (int i = 0; i < lines; ++i) {
      const std::string text = kind == Kind::plain ? "line " + std::to_string(i) + " of a note"
                                                   : std::string(kRows[i % std::size(kRows)]);
      Json l{{"u", i + 2}, {"c", Json::array({text + "  # " + std::to_string(round)})}};
      if (kind == Kind::plain) l["a"] = Json{{"p", 1}};
      root["l"].push_back(std::move(l));
    }
    load(root, [](VxeController &c) { c.dynamicMode = true; });
    if (kind != Kind::plain) {
      VxeLine *cell = codeBoxSet(doc->lineByUid(2), 0, langOf(kind))->parent();
      for (int i = 1; i < lines; ++i)
        doc->lineByUid(i + 2)->opChangeParent(cell, doc->genUndoUid(), int(cell->children().size()));
    }
  }
  VxeLine *typedLine() const { return doc->lineByUid(kTypedLine + 2); }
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
    controller->updateSelection(TextSelection::collapsed(typedLine()->docOffset() + 3));
    view->scopeDoKeyboardShow(true);
    view->host()->pump();
  }
  void key(const QString &text) {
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
BENCHMARK(BM_FirstPaint)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

std::map<int, double> gPlainKeyNs;  // by the number of lines

void BM_KeyToFrame(benchmark::State &state) {
  QuietCl quiet;
  const Kind kind = Kind(state.range(0));
  const int lines = int(state.range(1));
  CodeNote note(kind, 0, lines);
  note.show();
  if (highlights(kind) && !waitFor([&] { return note.typedLineHighlighted(); }, 60'000))
    return state.SkipWithError("the code lines were never highlighted");
  note.focusTypedLine();
  const int before = note.typedLine()->length();
  double ns = 0;
  int typed = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    note.key(QString(QChar(u'a' + typed++ % 26)));  // a new text every time
    ns += nsSince(start);
  }
  if (note.typedLine()->length() != before + typed)
    return state.SkipWithError("the keys did not type into the line");
  const double perKey = ns / double(typed);
  state.counters["us_per_key"] = perKey / 1000;
  if (kind == Kind::plain)
    gPlainKeyNs[lines] = perKey;
  else if (gPlainKeyNs.count(lines))
    state.counters["ratio_to_plain"] = perKey / gPlainKeyNs[lines];
  state.SetLabel(kindName(kind));
}
// A fixed count keeps the typed line under the length beyond which code stays plain.
BENCHMARK(BM_KeyToFrame)
    ->ArgsProduct({{0, 1, 3}, {200, 2'000}})
    ->ArgNames({"kind", "lines"})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
