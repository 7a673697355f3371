// A keystroke and a page scroll in the editor's production document view (the group, paragraph
// and line views the editor builds, lazy display on) beside QPlainTextEdit holding the same text
// and beside the model's own cost of the same keystroke, at 1,000, 11,000 and 100,000 lines.
//   - KeyToFrame: a typed "x" and its Backspace, each from the Qt key event to the painted frame;
//     "line builds per key" counts the line views built (each makes its spans and paragraph).
//   - PageScroll: the view scrolled by one screen (800 px) until the frame that shows it.
//   - PlainTextEdit*: the same on a QPlainTextEdit of 600 x 800 px; the key is painted when the
//     event loop has run the repaint it asked for.
//   - ModelKey: the same two keys through VxeDoc::doReplace alone, no view.
// Each larger note prints its growth against the 1,000-line one ("growth").
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <map>
#include <string>

#include "bench/bench_util.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/line_view.h"

namespace {

const std::string kTail = " of a note in the editor view";
constexpr int kTypedLine = 5;  // the line typed into, on the first screen
constexpr int kTypedOffset = 3;

/// The growth of a figure against the 1,000-line run of the same benchmark.
void growth(benchmark::State &state, const std::string &name, int lines, double perIteration) {
  static std::map<std::string, double> smallest;
  if (lines == 1'000)
    smallest[name] = perIteration;
  else if (smallest.count(name))
    state.counters["growth"] = perIteration / smallest[name];
}

/// The production document view over a note of `lines` paragraph lines, 600 x 800, shown and
/// holding the keyboard focus with the caret in line kTypedLine.
struct ProductionView : ViewFixture {
  explicit ProductionView(int lines) {
    load(viewLinesRoot(lines, /*paragraphs*/ true, kTail), [](VxeController &c) { c.dynamicMode = true; });
    open(vxeDocumentColumn(), {600, 800}, /*show*/ true);
    view->host()->pump();  // the lazy pass hides the far groups
    view->activateWindow();
    for (int i = 0; i < 100 && !view->isActiveWindow(); ++i) QApplication::processEvents();
    view->host()->setFocus();
    VxeLine *line = doc->root()->children()[kTypedLine];
    controller->updateSelection(TextSelection::collapsed(line->docOffset() + kTypedOffset));
    view->scopeDoKeyboardShow(true);
    view->host()->pump();
  }
  bool focused() const { return focusNode.hasFocus(); }
  void key(Qt::Key k, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(view->host(), &press);
    view->host()->pump();
  }
};

std::string sizeLabel(int lines) {
  return std::to_string(lines) + " lines";
}

void BM_KeyToFrame(benchmark::State &state) {
  QuietCl quiet;
  const int lines = int(state.range(0));
  ProductionView e(lines);
  if (!e.focused()) return state.SkipWithError("the view did not get the keyboard focus");
  VxeLine *line = e.doc->root()->children()[kTypedLine];
  const int before = line->length();
  e.key(Qt::Key_X, "x");
  if (line->length() != before + 1) return state.SkipWithError("the key did not type into the line");
  e.key(Qt::Key_Backspace, {});
  if (line->length() != before) return state.SkipWithError("Backspace did not delete from the line");
  const quint64 builds = VxeLineW::builds();
  double ns = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    e.key(Qt::Key_X, "x");
    e.key(Qt::Key_Backspace, {});
    ns += nsSince(start);
  }
  if (line->length() != before) state.SkipWithError("the keys did not edit the line");
  const double keys = 2.0 * double(state.iterations());
  state.counters["line builds per key"] = double(VxeLineW::builds() - builds) / keys;
  state.counters["us per key"] = ns / keys / 1000;
  growth(state, "key", lines, ns / keys);
  state.SetLabel(sizeLabel(lines) + ", per key pair");
}
BENCHMARK(BM_KeyToFrame)->Arg(1'000)->Arg(11'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_PageScroll(benchmark::State &state) {
  QuietCl quiet;
  const int lines = int(state.range(0));
  ProductionView e(lines);
  QScrollBar *bar = e.view->verticalScrollBar();
  int value = 0;
  double ns = 0;
  for (auto _ : state) {
    value += 800;
    if (value > bar->maximum()) value = 0;
    const BenchClock::time_point start = BenchClock::now();
    bar->setValue(value);
    e.view->host()->pump();  // the pass after the scroll switches the groups that came near
    e.view->host()->pump();  // and they are built, laid out and painted
    ns += nsSince(start);
  }
  growth(state, "scroll", lines, ns / double(state.iterations()));
  state.SetLabel(sizeLabel(lines) + ", per screen");
}
BENCHMARK(BM_PageScroll)->Arg(1'000)->Arg(11'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// A QPlainTextEdit of 600 x 800 holding the lines of the note, shown and focused, its cursor
/// in line kTypedLine.
struct PlainEdit {
  QPlainTextEdit edit;
  explicit PlainEdit(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i) text += QString("line %1").arg(i) + QString::fromStdString(kTail) + "\n";
    edit.setPlainText(text);
    edit.resize(600, 800);
    edit.show();
    edit.activateWindow();
    for (int i = 0; i < 100 && !edit.isActiveWindow(); ++i) QApplication::processEvents();
    edit.setFocus();
    QTextCursor c(edit.document()->findBlockByNumber(kTypedLine));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, kTypedOffset);
    edit.setTextCursor(c);
    QApplication::processEvents();
  }
  void key(Qt::Key k, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(edit.viewport(), &press);
    QApplication::processEvents();  // the repaint the edit asked for
  }
};

void BM_PlainTextEditKeyToFrame(benchmark::State &state) {
  const int lines = int(state.range(0));
  PlainEdit e(lines);
  const QString before = e.edit.document()->findBlockByNumber(kTypedLine).text();
  double ns = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    e.key(Qt::Key_X, "x");
    e.key(Qt::Key_Backspace, {});
    ns += nsSince(start);
  }
  if (e.edit.document()->findBlockByNumber(kTypedLine).text() != before)
    state.SkipWithError("the keys did not edit the line");
  const double keys = 2.0 * double(state.iterations());
  state.counters["us per key"] = ns / keys / 1000;
  growth(state, "plainKey", lines, ns / keys);
  state.SetLabel(sizeLabel(lines) + ", per key pair");
}
BENCHMARK(BM_PlainTextEditKeyToFrame)->Arg(1'000)->Arg(11'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_PlainTextEditPageScroll(benchmark::State &state) {
  const int lines = int(state.range(0));
  PlainEdit e(lines);
  QScrollBar *bar = e.edit.verticalScrollBar();  // counts lines
  double ns = 0;
  for (auto _ : state) {
    int value = bar->value() + bar->pageStep();
    if (value > bar->maximum()) value = 0;
    const BenchClock::time_point start = BenchClock::now();
    bar->setValue(value);
    e.edit.viewport()->repaint();
    ns += nsSince(start);
  }
  growth(state, "plainScroll", lines, ns / double(state.iterations()));
  state.SetLabel(sizeLabel(lines) + ", per screen");
}
BENCHMARK(BM_PlainTextEditPageScroll)->Arg(1'000)->Arg(11'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ModelKey(benchmark::State &state) {
  QuietCl quiet;
  const int lines = int(state.range(0));
  VxeDoc doc;
  doc.initRoot(viewLinesRoot(lines, true, kTail), false);
  const int pos = doc.root()->children()[kTypedLine]->docOffset() + kTypedOffset;
  const QString x = QStringLiteral("x");
  double ns = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    doc.doReplace(pos, 0, x, pos, doc.genUndoUid());
    doc.doReplace(pos, 1, {}, pos + 1, doc.genUndoUid(), DocReplaceOpt{.bs = true});
    ns += nsSince(start);
    // The undo list would grow without end; what it costs is the undo benchmarks'.
    if (doc.undoList.size() > 10'000) {
      state.PauseTiming();
      doc.undoList.clear();
      state.ResumeTiming();
    }
  }
  const double keys = 2.0 * double(state.iterations());
  state.counters["us per key"] = ns / keys / 1000;
  growth(state, "model", lines, ns / keys);
  state.SetLabel(sizeLabel(lines) + ", per key pair");
}
BENCHMARK(BM_ModelKey)->Arg(1'000)->Arg(11'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
