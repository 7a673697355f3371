// The document view over group views in dynamic mode: opening a note until its first paint
// against laying out one screenful with bare QTextLayout (each says how many lines it laid out;
// the 500 px below the screen that lazy display keeps ready follow in the next frame), a key press
// from the Qt event to the repainted frame at 10 and 10,000 lines, and how many lines a scroll by
// one screen lays out, and the scroll bar painted with marked lines at 1,000 to 100,000 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <map>

#include "bench/bench_util.h"
#include "coui/co_scrollbar.h"
#include "vxedit/tests/view_fixture.h"

namespace {

int g_layouts = 0;  // paragraph layouts since the last reset

/// A note of `lines` paragraph lines in a 600 x 800 view in dynamic mode.
struct Editor : ViewFixture {
  explicit Editor(int lines) {
    load(viewLinesRoot(lines, /*paragraphs*/ true, " of a note in the editor view"),
         [](VxeController &c) { c.dynamicMode = true; });
  }
  void open() {
    ViewFixture::open(plainGroups([](qreal) { ++g_layouts; }), {600, 800}, /*show*/ false);
  }
};

// Opening until the first paint (frames 1), which shows the lines in the view, and until the
// frame after it (frames 2), which builds the 500 px below the view that lazy display keeps ready.
void BM_OpenUntilFirstPaint(benchmark::State &state) {
  QuietCl quiet;
  Editor e(int(state.range(0)));
  const bool reach = state.range(1) == 2;
  double laidOut = 0;
  for (auto _ : state) {
    state.PauseTiming();  // closing the last one is not opening this one
    e.view.reset();
    state.ResumeTiming();
    g_layouts = 0;
    e.open();
    if (reach) e.view->host()->pump();
    laidOut += g_layouts;
  }
  state.counters["paragraphs laid out"] = laidOut / double(state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " lines, " +
                 (reach ? "until the reach is built" : "first paint"));
}
BENCHMARK(BM_OpenUntilFirstPaint)
    ->ArgsProduct({{10'000, 100'000}, {1, 2}})
    ->ArgNames({"lines", "frames"})
    ->Unit(benchmark::kMillisecond);

// The reference: bare QTextLayout of the lines one screen holds (800 px of 18 px lines).
void BM_BareScreenfulLayout(benchmark::State &state) {
  const QFont font = QFont();
  int lines = 0;
  for (auto _ : state) {
    qreal y = 0;
    for (int i = 0; y < 800; ++i, lines = i) {
      QTextLayout l(QString("line %1 of a note in the editor view").arg(i), font);
      l.beginLayout();
      QTextLine line = l.createLine();
      line.setLineWidth(600);
      l.endLayout();
      y += line.height() + 5;
      benchmark::DoNotOptimize(y);
    }
  }
  state.counters["lines laid out"] = lines;
}
BENCHMARK(BM_BareScreenfulLayout)->Unit(benchmark::kMillisecond);

void BM_KeyToRepaint(benchmark::State &state) {
  QuietCl quiet;
  Editor e(int(state.range(0)));
  e.open();
  e.controller->updateSelection(TextSelection::collapsed(3));
  // The key goes to the view only while its window and host have the keyboard focus.
  e.view->show();
  e.view->activateWindow();
  for (int i = 0; i < 100 && !e.view->isActiveWindow(); ++i) QApplication::processEvents();
  e.view->host()->setFocus();
  if (!e.focusNode.hasFocus()) state.SkipWithError("the view did not get the keyboard focus");
  e.view->scopeDoKeyboardShow(true);
  // A typed "x" and its Backspace, each through to the repainted frame: the line stays as it was.
  VxeLine *line = e.doc->root()->children()[0];
  const int before = line->length();
  auto type = [&](Qt::Key k, const QString &text) {
    QKeyEvent key(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(e.view->host(), &key);
    e.view->host()->pump();
  };
  type(Qt::Key_X, "x");
  if (line->length() != before + 1) state.SkipWithError("the key did not type into the line");
  type(Qt::Key_Backspace, {});
  if (line->length() != before) state.SkipWithError("Backspace did not delete from the line");
  for (auto _ : state) {
    type(Qt::Key_X, "x");
    type(Qt::Key_Backspace, {});
  }
  if (line->length() != before) state.SkipWithError("the keys did not edit the line");
  state.SetItemsProcessed(2 * state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " lines, per key pair");
}
BENCHMARK(BM_KeyToRepaint)->Arg(10)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneScreen(benchmark::State &state) {
  QuietCl quiet;
  Editor e(int(state.range(0)));
  e.open();
  e.view->host()->pump();  // the lazy pass hid the far groups
  int value = 0;
  double laidOut = 0;
  for (auto _ : state) {
    value += 800;
    if (value > e.view->verticalScrollBar()->maximum()) value = 0;
    g_layouts = 0;
    e.view->verticalScrollBar()->setValue(value);
    e.view->host()->pump();  // the pass after the scroll switches the groups that came near
    e.view->host()->pump();  // and they are built and laid out
    laidOut += g_layouts;
  }
  state.counters["lines laid out per screen"] = laidOut / double(state.iterations());
}
BENCHMARK(BM_ScrollOneScreen)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The scroll bar painted with marked lines (a search hit on each), in dynamic mode: every line
// of the note marked, or 1,000 lines spread evenly over it. "repaint": the bar painted again
// while the content's layout stays, as a scroll that moves only the window repaints it; its cost
// is the marks one can see (a few per pixel row), the same at every size. "after layout": every
// paint follows a layout of the content, so the marks' places are read again: that costs the
// marked lines (a search per line's depth, never a walk of the lines before it), so with 1,000
// marked lines it stays nearly flat from 1,000 to 100,000 lines. Each larger note prints its
// growth against the 1,000-line one with the same marking.
void BM_ScrollbarPaintMarked(benchmark::State &state) {
  QuietCl quiet;
  const int lines = int(state.range(0));
  const bool afterLayout = state.range(1) == 1;
  const bool everyLine = state.range(2) == 0;
  Editor e(lines);
  e.open();
  e.view->host()->pump();
  const auto &children = e.doc->root()->children();
  const size_t step = everyLine ? 1 : std::max<size_t>(1, children.size() / 1'000);
  for (size_t i = 0; i < children.size(); i += step)
    e.doc->markingAdd(static_cast<VxeLineUi *>(children[i]), MarkingType::find);
  CoScrollbar *bar = e.view->scrollbar();
  if (!bar || bar->size().isEmpty()) return state.SkipWithError("the view has no overlay scroll bar");
  QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
  const size_t marks = e.view->scrollbarMarksFor(bar->size()).size();
  double paintNs = 0;
  for (auto _ : state) {
    if (afterLayout) {
      state.PauseTiming();
      e.view->scrollView()->markNeedsLayout();
      e.view->host()->flushLayout();
      state.ResumeTiming();
    }
    const BenchClock::time_point start = BenchClock::now();
    bar->render(&image);
    paintNs += nsSince(start);
    benchmark::DoNotOptimize(image.constBits());
  }
  const double perPaint = paintNs / double(state.iterations());
  state.counters["marks painted"] = double(marks);
  state.counters["paint_ns"] = perPaint;
  // The smallest note runs first in each mode; the larger ones show how the paint grew against
  // it (the "growth" column of their rows).
  static std::map<std::pair<bool, bool>, double> smallest;
  const std::pair<bool, bool> mode{afterLayout, everyLine};
  if (lines == 1'000)
    smallest[mode] = perPaint;
  else if (smallest.count(mode))
    state.counters["growth"] = perPaint / smallest[mode];
  state.SetLabel(std::to_string(lines) + " lines, " + (everyLine ? "every line marked, " : "1,000 marked, ") +
                 (afterLayout ? "after layout" : "repaint"));
}
BENCHMARK(BM_ScrollbarPaintMarked)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1}, {0, 1}})
    ->ArgNames({"lines", "afterLayout", "marked1000"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
