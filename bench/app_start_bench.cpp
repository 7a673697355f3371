// The application's cold start over a known local database of 10,000 notes, one of them a
// 10,000-line note that was open when the application last ended: from `appRestart` to the main
// screen's start, and to the first paint of that note's editor. Beside it, in the same run, the
// work the start cannot avoid: opening the local database and loading that note into the model
// (its stored text parsed, `VxeDoc::initRoot`). Aim: the first painted note within 2x of that
// work; the counter "ratio" says how far.
//
// The database is made once by the application itself against a local server (sign-up, first
// synchronisation); the server is stopped before measuring, so the starts work from local data
// only while their connection retries in the background, as a start without a network does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>

#include "app/main/my_main.h"
#include "app/main/note_tab_host.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/note/note_edit.h"
#include "app/tests/app_session.h"
#include "bench/bench_util.h"
#include "bench/first_editor_paint.h"
#include "bench/known_app_database.h"
#include "vxdoc/core/doc.h"
#include "vxedit/editor/editor.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxstore/setting.h"

namespace {

struct KnownDatabase {
  QuietCl cl;
  QTemporaryDir dir;
  // Left to the end of the process: the application object is gone before static objects go.
  QWidget &view = *new QWidget;
  QString storedContent;  // the open note's stored text, as the start reads it

  KnownDatabase() {
    qputenv("LOCALAPPDATA", dir.filePath("local").toUtf8());
    QDir().mkpath(dir.filePath("cwd"));
    QDir::setCurrent(dir.filePath("cwd"));
    view.resize(1200, 800);
    view.show();
    LocalServer server;
    storedContent = makeKnownDatabase(view, server.base);
  }
};

KnownDatabase &known() {
  static KnownDatabase k;
  return k;
}

void BM_ColdStartToFirstPaintedNote(benchmark::State &state) {
  KnownDatabase &k = known();
  double mainMs = 0, noteMs = 0, dbMs = 0, modelMs = 0;
  for (auto _ : state) {
    // The work the start cannot avoid, alone.
    {
      Setting setting;
      runTask(setting.init());
      Db db;
      const auto open = BenchClock::now();
      runTask(db.initSqlite(QStringLiteral("auto"), false));
      dbMs += nsSince(open) / 1e6;
      const auto load = BenchClock::now();
      const Json content = Json::parse(k.storedContent.toStdString());
      VxeDoc doc;
      doc.initRoot(content["root"]);
      benchmark::DoNotOptimize(doc.root());
      modelMs += nsSince(load) / 1e6;
    }
    // The application's cold start over the same database.
    FirstEditorPaint paint;
    qApp->installEventFilter(&paint);
    MyCore::isTestRun = false;  // a known database is kept, not cleared
    const auto start = BenchClock::now();
    appRestart(&k.view);
    MyApp *root = appRoot();
    MyMain *main = nullptr;
    waitFor(
        [&] {
          main = qobject_cast<MyMain *>(root->navigator()->currentWidget());
          return main && main->started();
        },
        60'000);
    mainMs += nsSince(start) / 1e6;
    if (!waitFor([&] { return paint.painted; }, 60'000)) state.SkipWithError("the note never painted");
    noteMs += nsSince(start) / 1e6;
    qApp->removeEventFilter(&paint);
    state.PauseTiming();
    delete appRoot();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["main_ms"] = mainMs / n;
  state.counters["note_ms"] = noteMs / n;
  state.counters["db_open_ms"] = dbMs / n;
  state.counters["model_load_ms"] = modelMs / n;
  state.counters["ratio"] = noteMs / (dbMs + modelMs);
  state.SetLabel("10,000 notes, open note of 10,000 lines");
}
BENCHMARK(BM_ColdStartToFirstPaintedNote)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
