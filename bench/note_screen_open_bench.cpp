// Opening a stored note of 10,000 and 100,000 lines in the note screen (the note page "note?sid=",
// `NoteDlg`: the item read from its row, the note's data and editing state made, the frame with
// its title row built, the editor's first paint), beside the bare work: the model loaded from
// the row's stored text (`VxeDoc::loadStoredMember`) and one screen of its first lines painted
// as plain text. The item is dropped from the store before each run, so each open reads it from
// the database as the first open of a session does. Measured with the preference
// "edit.dynamicDisplay" off (as the product ships) and on (second argument 1).
// Counters: ours_ms, bare_ms, ratio = ours / bare (aim: at most 2), and growth, bare_growth and
// size_growth from 10,000 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "app/note/note_host.h"
#include "app/note/share.h"
#include "app/notedlg/note_dlg.h"
#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "bench/first_editor_paint.h"
#include "bench/growth.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"
#include "vxnote/note_helper.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr QSize kScreen(1000, 700);

Json linesRoot(int lines) {
  Json l = Json::array();
  for (int i = 0; i < lines; ++i)
    l.push_back({{"u", i + 2},
                 {"a", {{"p", 1}}},
                 {"c", {"line " + std::to_string(i) + " of ordinary words about the weather "}}});
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"title"}}, {"l", l}};
}

struct Store : BenchNoteStore {
  Share share;
  qint64 id = 0;
  QString strId;
  std::string storedText;  // the row's content, as the database gives it

  explicit Store(int lines) {
    NoteHost::install(nullptr);
    NoteItem::Ptr item = addNote(QStringLiteral("the long one"), linesRoot(lines), lines);
    id = item->rec.id;
    strId = item->strId();
    item->recSave();
    storedText = item->rec.content->toStdString();
    item->recSaveCleanup();
    forget();
  }
  /// Drops the note from the store, so the next open reads its row.
  void forget() {
    NoteRoot &root = *env.root(0);
    root.idMap.erase(id);
    if (NoteItem *package = root.note; package && package->children)
      package->children->eraseIf([&](const auto &c) { return c->rec.id == id; });
  }
};

Store &store(int lines) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto &s = stores[lines];
  if (!s) s = std::make_unique<Store>(lines);
  return *s;
}

/// The model loaded from the stored text and its first screen of lines painted as text.
void bareOpen(const std::string &stored) {
  VxeDoc doc;
  Json others;
  doc.loadStoredMember(stored, "root", others);
  QImage img(kScreen, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const int height = p.fontMetrics().height() + 6;
  VxeSubDoc *sub = doc.rootSubDoc();
  for (int uid = 2, y = 0; y < kScreen.height(); ++uid, y += height)
    if (const VxeLine *line = sub->lineByUid(uid)) p.drawText(40, y + height, line->text());
  p.end();
  benchmark::DoNotOptimize(img.bits());
}

void NoteScreenOpen(benchmark::State &state) {
  const bool dynamicDisplay = state.range(1) != 0;
  Store &s = store(int(state.range(0)));
  s.setting.dynamicDisplay = dynamicDisplay;  // read as the note opens
  double oursNs = 0, bareNs = 0;
  for (auto _ : state) {
    FirstEditorPaint paint;
    qApp->installEventFilter(&paint);
    auto start = BenchClock::now();
    auto *page = new NoteDlg(NoteDlgArgs{.sid = s.strId, .showBack = false});
    page->resize(kScreen);
    page->show();
    if (!waitFor([&] { return paint.painted; }, 60'000)) state.SkipWithError("the note never painted");
    oursNs += nsSince(start);
    qApp->removeEventFilter(&paint);
    delete page;
    QCoreApplication::processEvents();
    s.forget();
    start = BenchClock::now();
    bareOpen(s.storedText);
    bareNs += nsSince(start);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursNs / n / 1e6;
  state.counters["bare_ms"] = bareNs / n / 1e6;
  state.counters["ratio"] = oursNs / bareNs;
  growthCounters(state, dynamicDisplay ? "NoteScreenOpen/dynamic" : "NoteScreenOpen", oursNs / n, bareNs / n);
}

}  // namespace

// Both preferences of one size before the next: a store lives in the process-wide slots (settings,
// database, note module) only until the next one is made.
BENCHMARK(NoteScreenOpen)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->ArgNames({"lines", "dynamic"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
