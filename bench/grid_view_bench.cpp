// A 200 x 20 version-2 table in the document view beside the same text in plain lines, in one
// run: the first layout until the first paint, a key typed into a cell (and its Backspace)
// through to the repainted frame with the paragraphs it laid out again, and scrolling one
// screen with the table's header pinned along the top. Aim: a key lays out its row only, within
// 3x of the same key in a plain line. Then scrolling through code boxes (version-2 grid blocks with
// highlighted lines) at 10,000 and 100,000 lines, with the growth against the smaller note.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "bench/bench_util.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxedit/blocks/block_views.h"
#include "vxedit/tests/view_fixture.h"

namespace {

int g_layouts = 0;  // paragraph layouts since the last reset

constexpr int kRows = 200, kColumns = 20;

std::string cellText(int r, int c) {
  return "cell " + std::to_string(r) + "." + std::to_string(c);
}

/// The table (`table`) or its cells' texts as plain lines, one a line.
Json note(bool table) {
  Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
  int uid = 10;
  if (!table) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        root["l"].push_back(Json{{"u", uid++}, {"c", Json::array({cellText(r, c)})}});
    return root;
  }
  Json block{{"u", uid++},
             {"a",
              {{"blk", "grid2"},
               {"gridTy", "t"},
               {"cellW", 70 * kColumns},
               {"gridHeader", 1},
               {"tblFixedHeader", true}}},
             {"c", Json::array({""})},
             {"l", Json::array()}};
  for (int r = 0; r < kRows; ++r) {
    Json row{{"u", uid++}, {"a", {{"gridTy", "r"}}}, {"c", Json::array({"r"})}, {"l", Json::array()}};
    for (int c = 0; c < kColumns; ++c) {
      Json a{{"gridTy", "c"}};
      if (r == 0) a["cellW"] = 70;
      const int cell = uid++;
      row["l"].push_back(
          Json{{"u", cell},
               {"a", a},
               {"c", Json::array({"c"})},
               {"l", Json::array({Json{{"u", uid++}, {"c", Json::array({cellText(r, c)})}}})}});
    }
    block["l"].push_back(std::move(row));
  }
  root["l"].push_back(std::move(block));
  return root;
}

/// The editor's groups over plain paragraphs, with the block views.
VxeEditableText::DocumentBuilder blockGroups() {
  return [](VxeEditableText &v) -> std::unique_ptr<RenderBox> {
    VxeGroupEnv env{v.scope(), &v.renderContext(), false, plainParaViews([](qreal) { ++g_layouts; }),
                    vxeBlockViews()};
    return std::make_unique<VxeGroup>(
        env, VxeGroupArgs{.line = static_cast<VxeLineUi *>(v.controller()->doc->root())});
  };
}

struct Note : ViewFixture {
  explicit Note(Json root) {
    load(root, [](VxeController &c) { c.dynamicMode = true; });
  }
  void open() { ViewFixture::open(blockGroups(), {1500, 800}, /*show*/ false); }
};

const char *kind(int table) {
  return table ? "200 x 20 table" : "4,000 plain lines";
}

void BM_FirstLayout(benchmark::State &state) {
  QuietCl quiet;
  Note n(note(state.range(0) != 0));
  for (auto _ : state) {
    state.PauseTiming();
    n.view.reset();
    state.ResumeTiming();
    n.open();
  }
  state.SetLabel(kind(int(state.range(0))));
}
BENCHMARK(BM_FirstLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The key goes to the line of cell (100, 10), or to the same text as a plain line.
void BM_KeyInCell(benchmark::State &state) {
  QuietCl quiet;
  const bool table = state.range(0) != 0;
  Note n(note(table));
  n.open();
  n.view->show();
  n.view->activateWindow();
  for (int i = 0; i < 100 && !n.view->isActiveWindow(); ++i) QApplication::processEvents();
  n.view->host()->setFocus();
  if (!n.focusNode.hasFocus()) return state.SkipWithError("the view did not get the keyboard focus");
  n.view->scopeDoKeyboardShow(true);
  VxeLine *line = nullptr;
  if (table) {
    VxeLine *row = n.doc->root()->children()[0]->children()[100];
    line = row->children()[10]->children()[0];
  } else {
    line = n.doc->root()->children()[size_t(100 * kColumns + 10)];
  }
  n.controller->updateSelection(TextSelection::collapsed(line->docOffset() + 2));
  n.view->host()->pump();
  const int before = line->length();
  auto type = [&](Qt::Key k, const QString &text) {
    QKeyEvent key(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(n.view->host(), &key);
    n.view->host()->pump();
  };
  type(Qt::Key_X, "x");
  if (line->length() != before + 1) return state.SkipWithError("the key did not type into the line");
  type(Qt::Key_Backspace, {});
  double laidOut = 0;
  for (auto _ : state) {
    g_layouts = 0;
    type(Qt::Key_X, "x");
    type(Qt::Key_Backspace, {});
    laidOut += g_layouts;
  }
  if (line->length() != before) return state.SkipWithError("the keys did not edit the line");
  state.counters["paragraphs laid out per key"] = laidOut / double(2 * state.iterations());
  state.SetItemsProcessed(2 * state.iterations());
  state.SetLabel(std::string(kind(int(state.range(0)))) + ", per key pair");
}
BENCHMARK(BM_KeyInCell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void scrollScreens(benchmark::State &state, Note &n) {
  n.view->host()->pump();
  int value = 0;
  double laidOut = 0;
  for (auto _ : state) {
    value += 800;
    if (value > n.view->verticalScrollBar()->maximum()) value = 0;
    g_layouts = 0;
    n.view->verticalScrollBar()->setValue(value);
    n.view->host()->pump();
    n.view->host()->pump();
    laidOut += g_layouts;
  }
  state.counters["paragraphs laid out per screen"] = laidOut / double(state.iterations());
}

void BM_ScrollOneScreen(benchmark::State &state) {
  QuietCl quiet;
  Note n(note(state.range(0) != 0));
  n.open();
  scrollScreens(state, n);
  state.SetLabel(kind(int(state.range(0))));
}
BENCHMARK(BM_ScrollOneScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Code boxes of 10 lines each, every 20th top-level line, over a note of `lines` lines.
void BM_ScrollCodeBoxes(benchmark::State &state) {
  QuietCl quiet;
  const int lines = int(state.range(0));
  Json root{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array()}};
  int uid = 10;
  for (int i = 0; i < lines / 10; ++i) {
    Json l{{"u", uid++},
           {"c", Json::array({"let value" + std::to_string(i) + " = compute(" + std::to_string(i) + ");"})}};
    if (i % 20 == 0) {
      l["l"] = Json::array();
      for (int k = 0; k < 9; ++k)
        l["l"].push_back(
            Json{{"u", uid++}, {"c", Json::array({"  if (x > " + std::to_string(k) + ") return x * 2;"})}});
    }
    root["l"].push_back(std::move(l));
  }
  Note n(root);
  for (size_t i = 0; i < n.doc->root()->children().size(); i += 20)
    codeBoxSet(n.doc->root()->children()[i], 0, "javascript");
  n.open();
  scrollScreens(state, n);
  state.SetLabel(std::to_string(lines) + " lines, code boxes");
}
BENCHMARK(BM_ScrollCodeBoxes)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
