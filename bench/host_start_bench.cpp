// Start-up costs of the host: a plain start to the main engine's first frame, and "popupNew" to
// a note window's first frame (its process start included), beside a bare Qt widget process.
// Each is the median of several runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/process_clock.h"
#include "engine/engine.h"
#include "host/note_windows.h"
#include "host/vx_win_mng.h"
#include "testing/test_paths.h"

namespace {

double secondsToFirstFrame(const QString &program, const QString &dir) {
  return secondsToLine(program, {}, dir, "first frame");
}

void BM_BareQtProcessToFirstFrame(benchmark::State &state) {
  QTemporaryDir dir;
  for (auto _ : state)
    state.SetIterationTime(secondsToFirstFrame(vxTestPath("VX_BARE_QT_WINDOW"), dir.path()));
}

void BM_HostStartToFirstFrame(benchmark::State &state) {
  QTemporaryDir dir;
  QFile f(dir.filePath("app.id"));
  if (f.open(QIODevice::WriteOnly))
    f.write(QByteArray::number(QRandomGenerator::global()->bounded(100000, 2000000000)));
  f.close();
  for (auto _ : state) state.SetIterationTime(secondsToFirstFrame(vxTestPath("VX_HOST_PROGRAM"), dir.path()));
}

void BM_PopupNewToNoteWindowFirstFrame(benchmark::State &state) {
  NoteWindows *notesPtr = nullptr;
  WinMngCore core([&](const QString &t, int x, int y, int w, int h) { return notesPtr->open(t, x, y, w, h); },
                  [](const QByteArray &) {});
  NoteWindows notes(core, vxTestPath("VX_HOST_PROGRAM"), vxTestPath("VX_BENCH_NOTE_APP"));
  notesPtr = &notes;
  notes.listen();
  Engine engine(engineCapabilities(true));
  VxWinMng::registerWith(engine.registrar("VxWinMng"), core);
  BinaryMessenger app(engine.messenger(Engine::Side::app));
  MethodChannel channel(&app, "winMngPlugin");
  int framed = 0;
  channel.setMethodCallHandler([&](const MethodCall &c, std::unique_ptr<MethodResult> r) {
    if (c.method == "mainUpdateExtra") ++framed;
    r->success();
  });
  channel.invokeMethod("winInit");
  int n = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("popup-%1").arg(++n);
    const int before = framed;
    QElapsedTimer t;
    t.start();
    channel.invokeMethod("popupNew", QVariantList{name, "{}", 100, 100, 700, 500});
    while (framed == before && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    channel.invokeMethod("popupClose", QVariantList{name});
    while (notes.count() > 0 && t.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
}

}  // namespace

BENCHMARK(BM_BareQtProcessToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HostStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PopupNewToNoteWindowFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
