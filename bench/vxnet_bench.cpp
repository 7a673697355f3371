// The group synchroniser against the local server: pushing queued changes and pulling a
// group's items, each while the user keeps saving a note. Reported per run: the total time and
// the longest wait of one of those saves for its database turn (aim: under 50 ms; the save
// never waits for the network).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include "bench/bench_util.h"
#include "testing/run_task.h"
#include "vxnet/config.h"
#include "vxnet/tests/local_server.h"
#include "vxnet/tests/test_notes.h"
#include "vxstore/setting.h"

namespace {

// One client over a data folder of its own, signed in and connected.
struct Device {
  Device(const QString &folder, const QString &base, const QString &email, bool signUp) {
    qputenv("LOCALAPPDATA", folder.toUtf8());
    Net::bases().autoTest = base;
    setting = std::make_unique<Setting>();
    runTask(setting->init());
    setting->cfgInit().serverName = "auto";
    db = std::make_unique<Db>();
    runTask(db->initSqlite("auto", false));
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    notes = std::make_unique<TestNotes>();
    runTask(net->init());
    runTask(data->groupsInit());
    runTask(net->initPost());
    runTask(net->doHttpInit());
    if (signUp)
      runTask(net->sendCmdR(CmdReg{.email = email, .authen = "password-1", .phone = "", .name = "n"}));
    const ResLogin login = runTask(net->sendCmdR(CmdLogin{.email = email, .authen = "password-1"}));
    runTask(data->cookieLogin(email, login.cookie));
    runTask(net->wsInitMy());
  }
  ~Device() {
    notes.reset();
    net.reset();
    data.reset();
    db.reset();
    setting.reset();
  }
  void addNotes(int n) {
    runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
      for (int i = 0; i < n; ++i)
        notes->add(txn, 0, QStringLiteral("note %1").arg(i), QStringLiteral("text of note %1").arg(i));
      co_return;
    }));
  }
  // Runs a synchronisation of the personal group while a note is saved every 5 ms; returns the
  // longest wait of a save for its transaction, in milliseconds.
  qint64 syncWithSaves() {
    const qint64 saved = runTask(
        db->trans([&](Txn txn) -> QCoro::Task<qint64> { co_return notes->add(txn, 0, "edited", "v0"); }));
    runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
      txn.execute("DELETE FROM changeHistory WHERE itemId = ?", {saved});  // a note that stays local
      co_return;
    }));
    qint64 longest = 0;
    int pending = 0;
    QTimer saver;
    QObject::connect(&saver, &QTimer::timeout, [&] {
      ++pending;
      QElapsedTimer waited;
      waited.start();
      [](Device *d, qint64 id, QElapsedTimer w, qint64 *longest, int *pending) -> QCoro::Task<> {
        auto work = [&](Txn txn) -> QCoro::Task<> {
          *longest = std::max(*longest, w.elapsed());
          txn.execute("UPDATE knowItem SET content = ? WHERE groupUid = 0 AND id = ?",
                      {TestNotes::dataText("v"), id});
          co_return;
        };
        co_await d->db->trans(work);
        --*pending;
      }(this, saved, waited, &longest, &pending);
    });
    saver.start(5);
    runTask(data->perGroup().syncAll());
    saver.stop();
    waitFor([&] { return pending == 0; });
    return longest;
  }

  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
  std::unique_ptr<TestNotes> notes;
};

QString freshEmail() {
  static int n = 0;
  return QStringLiteral("bench%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n);
}

void BM_PushQueuedChanges(benchmark::State &state) {
  QuietCl quiet;
  LocalServer server;
  qint64 longest = 0;
  for (auto _ : state) {
    QTemporaryDir folder;
    Device a(folder.path(), server.base, freshEmail(), true);
    a.addNotes(int(state.range(0)));
    QElapsedTimer run;
    run.start();
    longest = std::max(longest, a.syncWithSaves());
    state.SetIterationTime(double(run.nsecsElapsed()) / 1e9);
  }
  state.counters["longestSaveWaitMs"] = double(longest);
  state.SetComplexityN(state.range(0));
}

constexpr int kUploadBatch = 2'000;

void BM_PullItems(benchmark::State &state) {
  QuietCl quiet;
  LocalServer server;
  qint64 longest = 0;
  for (auto _ : state) {
    const QString email = freshEmail();
    {
      QTemporaryDir folder;
      Device a(folder.path(), server.base, email, true);
      // Local ids run from 1 to 9999: the items go up in batches, each taking server ids.
      for (int left = int(state.range(0)); left > 0; left -= kUploadBatch) {
        a.addNotes(std::min(left, kUploadBatch));
        runTask(a.data->perGroup().syncAll());
      }
    }
    QTemporaryDir folder;
    Device b(folder.path(), server.base, email, false);
    QElapsedTimer run;
    run.start();
    longest = std::max(longest, b.syncWithSaves());
    state.SetIterationTime(double(run.nsecsElapsed()) / 1e9);
  }
  state.counters["longestSaveWaitMs"] = double(longest);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PushQueuedChanges)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();
BENCHMARK(BM_PullItems)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime()
    ->Complexity();
