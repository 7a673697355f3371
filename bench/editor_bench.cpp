// The embeddable editor: finding a word in a note of 10,000 and 100,000 lines with the search
// bar's walk (all hits, and the bar's next step, which walks and marks too) beside
// QString::indexOf over the same text joined (first hit and all hits), and the touch toolbar's
// rebuild after a caret move to a random line (aim: under one frame, 16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <random>

#include "bench/bench_util.h"
#include "render/focus_node.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/search_bar.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/tests/view_fixture.h"

namespace {

constexpr int kHits = 20;  // lines holding the word, at random places

/// A note of `lines` lines with the word "needle" in kHits of them.
Json noteWithWord(int lines) {
  Json root = viewLinesRoot(lines, true, " of a note that someone searches in");
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> at(0, lines - 1);
  for (int i = 0; i < kHits; ++i) root["l"][at(rng)]["c"] = Json::array({"a line with the Needle in it"});
  return root;
}

QString joinedText(VxeLine *root) {
  QString all;
  root->lineVisit(
      [&](VxeLine *l) {
        all += l->text();
        all += '\n';
        return true;
      },
      VisitOpt{.includeSelf = false});
  return all;
}

void BM_SearchHitsWalk(benchmark::State &state) {
  VxeDocUi doc;
  doc.initRoot(noteWithWord(int(state.range(0))), false);
  size_t hits = 0;
  for (auto _ : state) hits = vxeSearchHits(doc.root(), "needle").size();
  state.counters["hits"] = double(hits);
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_SearchHitsWalk)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The reference: the same text as one string, lower-cased once per search as the walk does.
void BM_IndexOfJoined(benchmark::State &state) {
  VxeDocUi doc;
  doc.initRoot(noteWithWord(int(state.range(0))), false);
  const QString text = joinedText(doc.root());
  const bool all = state.range(1) == 1;
  int hits = 0;
  for (auto _ : state) {
    const QString lower = text.toLower();
    hits = 0;
    for (qsizetype i = lower.indexOf("needle"); i >= 0; i = all ? lower.indexOf("needle", i + 6) : -1) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  state.SetLabel(std::to_string(state.range(0)) + " lines, " + (all ? "all hits" : "first hit"));
}
BENCHMARK(BM_IndexOfJoined)->ArgsProduct({{10'000, 100'000}, {0, 1}})->Unit(benchmark::kMillisecond);

/// A note in a controller and scope with the document view stand-in the controller tests use.
struct Note {
  explicit Note(int lines) {
    doc.initRoot(noteWithWord(lines), false);
    controller = std::make_unique<VxeController>(&doc, InterfaceMode::touch, ControllerOpt{.useVx = false});
    scope = std::make_unique<VxeScope>(controller.get(), &focus, nullptr, nullptr, VxeEditMode::editable());
  }
  ~Note() {
    scope.reset();
    controller.reset();
  }
  VxeDocUi doc;
  FocusNode focus;
  std::unique_ptr<VxeController> controller;
  std::unique_ptr<VxeScope> scope;
};

// The bar's next step: the whole walk, the find marks, and the caret to the next hit.
void BM_SearchBarNext(benchmark::State &state) {
  QuietCl quiet;
  Note n(int(state.range(0)));
  VxeSearchBar bar(n.scope.get(), std::nullopt);
  bar.field()->blockSignals(true);
  bar.field()->setText("needle");
  bar.field()->blockSignals(false);
  for (auto _ : state) bar.searchNext();
  state.counters["hits"] = double(bar.hits().size());
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_SearchBarNext)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A caret move to a random line, then the toolbar rebuilt for it (recount the pages, make the
// three rows of buttons).
void BM_ToolbarRefreshAfterCaretMove(benchmark::State &state) {
  QuietCl quiet;
  setToolbarRows(3, 27);
  Note n(int(state.range(0)));
  struct View : VxeDocView {
    QWidget w;
    void paraRefresh(VxeLine *) override {}
    void lineRefresh(VxeLine *) override {}
    void groupRefresh(VxeLine *) override {}
    void blockRefresh(VxeLine *) override {}
    void treeRepaint(VxeLine *) override {}
    void scrollbarRefresh() override {}
    void inputConnectionOpen(bool) override {}
    QWidget *viewContext() const override { return const_cast<QWidget *>(&w); }
    bool lineViewMounted(VxeLine *) const override { return true; }
    void groupShow(VxeLine *) override {}
    bool paraMounted(VxeLine *) const override { return true; }
    void bringIntoView(VxeLine *, int, int) override {}
    double scrollOffset() const override { return 0; }
    void animateScrollTo(double, int) override {}
    void dragUpdateToPointer() override {}
  } view;
  n.scope->textKey.attach(&view);
  VxeToolbar toolbar(n.scope.get(), n.scope->toolbarBuilder.get(), false);
  toolbar.resize(600, 81);
  std::mt19937 rng(11);
  const int total = n.doc.root()->docOffset() + int(state.range(0)) * 30;
  std::uniform_int_distribution<int> at(1, total);
  for (auto _ : state) {
    n.controller->updateSelection(TextSelection::collapsed(at(rng)));
    toolbar.markNeedsRebuild();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  n.scope->textKey.detach(&view);
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_ToolbarRefreshAfterCaretMove)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
