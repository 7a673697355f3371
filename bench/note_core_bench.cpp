// The note editing core over a stored note of 10,000 and 100,000 lines: opening it to the
// first paint of its editor and saving it after one keystroke typed at a random line, each
// beside the model's own load and save (the stored root taken and the item's row written in one
// transaction). Opening starts from the item's row as the database gives it (its texts), made
// into an item and read into the editor; the model's load is shown both ways it reads a note:
// BM_ModelLoad from the parsed root map (VxeDoc::initRoot), BM_ModelLoadStored from the root's
// stored text (VxeDoc::loadStored). Aim: opening adds at most 2x over the model's load; a save
// after one keystroke costs no more than the model's save. Then a note of 1,000 inline
// expressions opened with and without the script engine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <random>

#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "app/script/my_lua.h"
#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "cobase/json_parse.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

Json linesRoot(int lines, bool expressions) {
  Json l = Json::array();
  for (int i = 0; i < lines; ++i) {
    Json c = Json::array({"line " + std::to_string(i) + " of ordinary words about the weather "});
    if (expressions) {
      c.push_back({{"ty", "expression"}, {"v", "e"}});
      c.push_back(std::to_string(i) + " * 2");
      c.push_back({{"ty", "expression"}, {"v", "r"}});
      c.push_back("=0");
      c.push_back({{"ty", "expression"}, {"v", ""}});
    }
    Json a = {{"p", 1}};
    if (expressions) a["exp"] = true;
    l.push_back({{"u", i + 2}, {"a", a}, {"c", c}});
  }
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"title"}}, {"l", l}};
}

struct Store : BenchNoteStore {
  NoteItem::Ptr item;
  RecordNote row;        // the item's row with its texts, as the database gives it
  std::string rootText;  // the stored text of the note's root

  Store(int lines, bool expressions) {
    setting.dynamicDisplay = true;  // long notes open with lazy display, as users have it
    item = addNote(QStringLiteral("bench"), linesRoot(lines, expressions), lines);
    item->recSave();
    row = item->rec;
    item->recSaveCleanup();
    rootText = (*item->data)["root"].dump();
  }
  // A fresh item of the stored row, as opening a note not loaded before reads it.
  NoteItem::Ptr itemOfRow() const {
    auto fresh = std::make_shared<NoteItem>(row);
    fresh->recLoad();
    return fresh;
  }
  ~Store() { qunsetenv("LOCALAPPDATA"); }
};

Store &store(int lines, bool expressions = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Store>> stores;
  auto &s = stores[{lines, expressions}];
  if (!s) s = std::make_unique<Store>(lines, expressions);
  return *s;
}

struct Opened {
  std::unique_ptr<NoteData> data;
  std::unique_ptr<NoteEditState> view;
};

Opened openAndPaint(NoteItem::Ptr item) {
  Opened o;
  o.data = std::make_unique<NoteData>(item);
  runTask(o.data->initNoteData());
  o.view = std::make_unique<NoteEditState>(NoteEdit{o.data.get()});
  o.view->resize(800, 600);
  benchmark::DoNotOptimize(o.view->grab());  // the first paint
  return o;
}

void BM_ModelLoad(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  for (auto _ : state) {
    VxeDoc doc;
    doc.initRoot((*s.item->data)["root"]);
    benchmark::DoNotOptimize(doc.root());
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_ModelLoad)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ModelLoadStored(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  for (auto _ : state) {
    VxeDoc doc;
    doc.loadStored(s.rootText);
    benchmark::DoNotOptimize(doc.root());
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_ModelLoadStored)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// What opening a note spent before the model read the stored text itself: the row's content
// text parsed into a tree, which the model then read (BM_ModelLoad).
void BM_ContentTreeParse(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  const std::string text = s.row.content->toStdString();
  for (auto _ : state) benchmark::DoNotOptimize(jsonParseLinear(text));
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_ContentTreeParse)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstPaint(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  for (auto _ : state) {
    Opened o = openAndPaint(s.itemOfRow());
    state.PauseTiming();
    o.view.reset();
    o.data.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelSave(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  VxeDoc doc;
  doc.initRoot((*s.item->data)["root"]);
  for (auto _ : state) {
    Json root = doc.jsonGetRoot();
    runTask(s.db.trans([&](Txn t) -> QCoro::Task<> {
      (*s.item->data)["root"] = root;
      co_await s.item->doUpdate(t);
    }));
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_ModelSave)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAfterKeystroke(benchmark::State &state) {
  Store &s = store(int(state.range(0)));
  Opened o = openAndPaint(s.item);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> line(2, int(state.range(0)) + 1);
  for (auto _ : state) {
    state.PauseTiming();
    VxeLine *l = o.data->noteDoc->rootSubDoc()->lineByUid(line(rng));
    int at = l->docOffset();
    o.data->noteDoc->doReplace(at, 0, "x", at, std::nullopt);
    state.ResumeTiming();
    benchmark::DoNotOptimize(runTask(o.view->doSaveSyncFinish(false)));
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_SaveAfterKeystroke)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpressionNoteOpen(benchmark::State &state) {
  const bool engine = state.range(0) != 0;
  Store &s = store(1000, true);
  if (engine) {
    auto lua = std::make_unique<MyLua>();
    lua->init();
    MyLua::install(std::move(lua));
  }
  for (auto _ : state) {
    auto data = std::make_unique<NoteData>(s.item);
    runTask(data->initNoteData());
    benchmark::DoNotOptimize(data->noteDoc->root());
  }
  MyLua::install(nullptr);
  state.SetLabel(engine ? "1,000 expressions, engine running" : "1,000 expressions, no engine");
}
BENCHMARK(BM_ExpressionNoteOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
