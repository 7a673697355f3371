// The editor controller over notes of 10,000 and 100,000 lines: a selection change to a random
// place (as a click or a caret key makes it) against the bare lookup and caret record it
// needs, a key press through the shortcut table, and a key press to the changed document.
//   KeyToDocument/N: at random places inside text lines, each kind of key in turn:
//     typing  the key through handleKey, which leaves it to the platform input, then the
//             character as that input hands it over (replaceText) vs doReplace;
//     bs      Backspace through handleKey vs doReplace deleting the character before;
//     enter   Enter the same way as typing (replaceText "\n") vs doReplace "\n";
//     arrow   Right through handleKey moving the caret one place vs the bare lookup and caret
//             record (an arrow changes no text; the caret moves of a later controller override
//             keyArrowRight the same way).
//   Each key is timed alone, on copies of the note that take the same edits; the caret is
//   placed (untimed) before each key, and the bare copies look the place up (untimed) likewise;
//   what a key leaves for after the frame runs (untimed) before the next.
//   Counters: ns per key through the controller and bare on the editor's document (its own
//   hooks: line display state, markings), and their ratio; "_model_ns" is the bare edit on the
//   model's document without those hooks.
//   Aim: the controller adds under 1.5x.
// Everything runs as the application does (not as a unit test), so the work a selection change
// leaves for later (bringing the caret into view, the line button's refresh) is counted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"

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

constexpr int kKeys = 2'000;

class ArrowController : public VxeController {
 public:
  using VxeController::VxeController;
  void keyArrowRight() override { updateSelection(TextSelection::collapsed(selection().extent + 1)); }
};

enum class Key { typing, bs, enter, arrow };

// Random places inside text lines (not block lines, not the end line), at least one character
// into the line so that Backspace deletes within it.
std::vector<int> places(VxeDoc &doc, int count) {
  std::mt19937 rng(29);
  std::vector<int> out;
  while (int(out.size()) < count) {
    const int pos = std::uniform_int_distribution<int>(0, doc.totalLength() - 1)(rng);
    std::optional<LinePos> at = doc.lineByPos(pos);
    if (!at || at->offset == 0 || at->line->attrGetBlock() || at->line->isEndLine() ||
        at->line->parent()->attrGetBlock())
      continue;
    out.push_back(pos);
  }
  return out;
}

struct Paths {
  double controllerNs = 0, bareNs = 0, modelNs = 0;
};

// The bare edit of `key` at `pos`, timed; the document is looked up there first (untimed), as
// warm as the controller's after its caret placement.
double bareKey(VxeDoc &d, Key key, int pos) {
  static const QString a = QStringLiteral("a"), enter = QStringLiteral("\n");
  d.lineByPos(pos);
  const auto start = BenchClock::now();
  switch (key) {
    case Key::typing:
      d.doReplace(pos, 0, a, pos, d.genUndoUid());
      break;
    case Key::bs:
      d.doReplace(pos - 1, 1, QString(), pos, d.genUndoUid(), {.bs = true});
      break;
    case Key::enter:
      d.doReplace(pos, 0, enter, pos, d.genUndoUid());
      break;
    case Key::arrow: {
      std::optional<LinePos> l = d.lineByPos(pos + 1);
      d.notiCharOp(CharOp::caret(0, l->line->uid, l->line->charIdAt(int(l->offset))));
      break;
    }
  }
  return nsSince(start);
}

Paths run(Key key, const Json &note) {
  VxeDocUi doc;
  VxeDocUi bare;  // the editor's document: its own hooks cost the same on both paths
  VxeDoc model;   // the model's document without the editor's hooks
  for (VxeDoc *d : std::initializer_list<VxeDoc *>{&doc, &bare, &model}) {
    d->initRoot(note);
    d->rootSubDoc()->endLineCorrect();
  }
  ArrowController c(&doc, InterfaceMode::mouse, ControllerOpt{.useVx = false});
  VxeScope scope(&c, nullptr, nullptr, nullptr, VxeEditMode::editable());
  const std::vector<int> at = places(doc, kKeys);
  const QString a = QStringLiteral("a"), enter = QStringLiteral("\n");
  const VxeKeyEvent backspace{VxeKeys::backspace, false, false, false, false, true};
  const VxeKeyEvent right{VxeKeys::arrowRight, false, false, false, false, true};
  const VxeKeyEvent keyA{VxeKeys::letter('a'), false, false, false, false, true};
  const VxeKeyEvent keyEnter{VxeKeys::enter, false, false, false, false, true};
  Paths p;
  for (int pos : at) {
    c.updateSelection(TextSelection::collapsed(pos));
    const int v = int(c.focus().offset) + 1;  // the caret in the platform value
    c.plainTextEditingValue();
    auto start = BenchClock::now();
    switch (key) {
      case Key::typing:
        if (!c.handleKey(keyA)) c.replaceText(v, 0, a, {.inSelection = TextSelection::collapsed(v + 1)});
        break;
      case Key::bs:
        c.handleKey(backspace);
        break;
      case Key::enter:
        if (!c.handleKey(keyEnter))
          c.replaceText(v, 0, enter, {.inSelection = TextSelection::collapsed(v + 1)});
        break;
      case Key::arrow:
        c.handleKey(right);
        break;
    }
    p.controllerNs += nsSince(start);
    // What the key left for after the frame runs before the next key, as in the editor.
    QCoreApplication::processEvents();
    p.bareNs += bareKey(bare, key, pos);
    p.modelNs += bareKey(model, key, pos);
    QCoreApplication::processEvents();
  }
  for (VxeDoc *d : std::initializer_list<VxeDoc *>{&bare, &model})
    if (doc.totalLength() != d->totalLength() || doc.undoList.size() != d->undoList.size()) {
      std::printf("the paths made different edits\n");
      p.controllerNs = p.bareNs = p.modelNs = -1;
    }
  p.controllerNs /= kKeys;
  p.bareNs /= kKeys;
  p.modelNs /= kKeys;
  return p;
}

void KeyToDocument(benchmark::State &state) {
  QuietCl cl;
  keySetInit();
  const int lines = int(state.range(0));
  const Json note = NoteGen{.target = lines}.root();
  const std::pair<Key, const char *> keys[] = {
      {Key::typing, "typing"}, {Key::bs, "bs"}, {Key::enter, "enter"}, {Key::arrow, "arrow"}};
  for (auto _ : state) {
    for (auto [key, name] : keys) {
      const Paths p = run(key, note);
      state.counters[std::string(name) + "_ns"] = p.controllerNs;
      state.counters[std::string(name) + "_bare_ns"] = p.bareNs;
      state.counters[std::string(name) + "_ratio"] = p.controllerNs / p.bareNs;
      state.counters[std::string(name) + "_model_ns"] = p.modelNs;
    }
  }
  state.counters["lines"] = lines;
}
BENCHMARK(KeyToDocument)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
