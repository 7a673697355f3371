// The note tab over a folder of 1,000 and 5,000 notes, and the PDF capture of a 100-page note:
//   FirstPaint/N: the folder's children read (fresh items), the list built and its visible rows
//     drawn, against the model query that reads the same rows in one run (noteChildLoad).
//   SortChange/N: a new sort mode: the list built again from the loaded children and drawn.
//   StoreRebuild/N: one store notice: tree and list rebuilt from the loaded items and drawn.
//   PdfCapture100: 100 photographs of 2100 x 3000 pixels cut into pages and written as a PDF.
// ratio = ours / query for FirstPaint (aim: at most 3); the others report their own time.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QTemporaryDir>

#include "app/notescreen/page_cutter.h"
#include "app/notescreen/pdf_capture.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_state.h"
#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_tree.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

struct Tab : BenchNoteStore {
  std::unique_ptr<NoteTabState> state;
  std::unique_ptr<NoteTabList> list;
  NoteItem::Ptr folder;

  explicit Tab(int notes) {
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      co_await env.root(0)->initBase(t);
      NoteItem *pkg = env.root(0)->note;
      QString folderName = QStringLiteral("big");
      Json folderContent = Json::object();
      folder = co_await pkg->noteAdd(t, NoteType::kn, NoteClass::n, std::move(folderName),
                                     std::move(folderContent), true);
      co_await folder->doAdd(t);
      for (int i = 0; i < notes; ++i) {
        const QString name = QStringLiteral("note %1").arg(i);
        Json content = Json::object();
        NoteItem::Ptr n = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, name, std::move(content));
        co_await n->doAdd(t);
      }
    }));
    state = std::make_unique<NoteTabState>(nullptr);
    state->setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, folder));
    list = std::make_unique<NoteTabList>(*state);
    list->resize(300, 1000);
  }
  // Drops the loaded children so the next build reads them again.
  void forget() {
    for (size_t i = 0; folder->children && i < folder->children->size(); ++i)
      env.root(0)->idMap.erase(folder->childAt(i)->rec.id);
    folder->children.reset();
  }
  void paint() {
    QImage img(list->size(), QImage::Format_ARGB32);
    list->render(&img);
    benchmark::DoNotOptimize(img.bits());
  }
};

Tab &tab(int notes) {
  static std::map<int, std::unique_ptr<Tab>> tabs;
  auto &t = tabs[notes];
  if (!t) t = std::make_unique<Tab>(notes);
  return *t;
}

void FirstPaint(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  double oursNs = 0, queryNs = 0;
  for (auto _ : state) {
    t.forget();
    auto t0 = BenchClock::now();
    runTask(t.state->listRebuild());
    t.paint();
    oursNs += nsSince(t0);
    t.forget();
    t0 = BenchClock::now();
    NoteItem::List rows =
        runTask(t.db.trans([&](Txn txn) { return noteChildLoad(txn, 0, t.folder->rec.id, t.folder.get()); }));
    queryNs += nsSince(t0);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["ours_ms"] = oursNs / state.iterations() / 1e6;
  state.counters["query_ms"] = queryNs / state.iterations() / 1e6;
  state.counters["ratio"] = oursNs / queryNs;
}

void SortChange(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  runTask(t.state->listRebuild());
  bool flip = false;
  for (auto _ : state) {
    t.setting.sortModeGroup = flip ? NoteListSortMode::modificationDesc : NoteListSortMode::creationAsc;
    flip = !flip;
    runTask(t.state->listRebuild());
    t.paint();
  }
  t.setting.sortModeGroup = NoteListSortMode::user;
}

void StoreRebuild(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  runTask(t.state->listRebuild());
  for (auto _ : state) {
    runTask(t.state->onUpdateNoteList());
    t.paint();
  }
}

void PdfCapture100(benchmark::State &state) {
  // One photograph with lines of "text" every 60 rows; all 100 look alike.
  QImage photo(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight, QImage::Format_RGBA8888);
  photo.fill(Qt::white);
  {
    QPainter p(&photo);
    QFont f = p.font();
    f.setPixelSize(36);
    p.setFont(f);
    for (int y = 50; y < photo.height(); y += 60)
      p.drawText(60, y,
                 QStringLiteral("A line of the note that fills the width of the page, number %1").arg(y));
  }
  for (auto _ : state) {
    PdfPages pdf;
    PageCutter cutter(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight,
                      [&](const QImage &page) { pdf.add(page); });
    for (int k = 0; k < 100; ++k) cutter.add(photo);
    cutter.finish(100 * CaptureGeometry::kPixelHeight);
    const QByteArray bytes = pdf.finish();
    state.counters["pages"] = pdf.count();
    state.counters["pdf_mb"] = bytes.size() / 1e6;
  }
}

}  // namespace

BENCHMARK(FirstPaint)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreRebuild)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfCapture100)->Unit(benchmark::kMillisecond)->Iterations(1);
