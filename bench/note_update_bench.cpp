// What a change pulled from the server costs the note tree as the folder it lands in grows.
//   PulledChange/N: a folder of N notes with its children loaded (as a shown folder has them);
//     one pulled modification of its last note, one pulled addition of a new note and the
//     pulled deletion of such a note, through `NoteItem::onUpdate` as the synchroniser calls
//     it. Per change, and how that grows from the smallest folder ("growth"; "size_growth" is
//     how the folder grew).
//     Aim: from 100 to 100,000 notes the cost of each stays within 1.5x. A deletion still
//     closes the gap its note leaves (a move of the pointers after it, which the latest notes,
//     deleted here, hardly have).
#include <benchmark/benchmark.h>

#include "bench/bench_note_store.h"
#include "bench/growth.h"
#include "vxnote/note_tree.h"

namespace {

constexpr int kChanges = 200;

struct Folder : BenchNoteStore {
  NoteItem *folder = nullptr;

  explicit Folder(int notes) {
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      co_await env.root(0)->initBase(t);
      NoteItem *package = co_await env.root(0)->packageNote(t);
      NoteItem::Ptr made = co_await package->noteAdd(t, NoteType::kn, NoteClass::n, QStringLiteral("folder"),
                                                     Json::object(), true);
      co_await made->doAdd(t);
      folder = made.get();
      fill(t, folder->rec.id, notes);
      co_await folder->childLoad(t, true);
    }));
    if (folder->children->size() != size_t(notes)) throw std::runtime_error("wrong child count");
  }

  // Plain code, not a coroutine: the statement's argument list is a brace list.
  static void fill(Txn t, qint64 folderId, int notes) {
    const QString attr = QStringLiteral(R"({"name":"n%1","mcls":"n","ver":5})");
    for (int i = 0; i < notes; ++i)
      t.execute(
          QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) "
                         "VALUES (0, ?, ?, 'u', 'p', 1600000000, 1600000000, 'kn', ?, '{}')"),
          {100'000 + i, folderId, attr.arg(i)});
  }

  // A pulled note of the folder that is not loaded yet, as the synchroniser's addition makes it.
  NoteItem::Ptr pulledNew(qint64 id) {
    RecordNote r;
    r.id = id;
    r.groupUid = 0;
    r.pid = folder->rec.id;
    r.uid = QStringLiteral("new");
    r.setType("kn");
    r.cts = r.mts = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    r.attr = QStringLiteral(R"({"name":"new","mcls":"n","ver":5})");
    r.content = QStringLiteral("{}");
    NoteItem::Ptr item = note->genItem(r);
    item->recLoad();
    env.root(0)->dataMngPut(id, item);
    return item;
  }
};

void PulledChange(benchmark::State &state) {
  const int notes = int(state.range(0));
  Folder f(notes);
  NoteItem::Ptr last = std::static_pointer_cast<NoteItem>(f.folder->children->back());
  double modifyNs = 0, addNs = 0, deleteNs = 0;
  qint64 nextId = 900'000;
  for (auto _ : state) {
    runTask(f.db.trans([&](Txn t) -> QCoro::Task<> {
      auto start = BenchClock::now();
      for (int i = 0; i < kChanges; ++i) co_await last->onUpdate(t, true, HistoryAct::md);
      modifyNs += nsSince(start);
      std::vector<NoteItem::Ptr> added;
      for (int i = 0; i < kChanges; ++i) added.push_back(f.pulledNew(nextId++));
      start = BenchClock::now();
      for (const NoteItem::Ptr &item : added) co_await item->onUpdate(t, true, HistoryAct::ad);
      addNs += nsSince(start);
      start = BenchClock::now();
      for (const NoteItem::Ptr &item : added) co_await item->onUpdate(t, true, HistoryAct::dt);
      deleteNs += nsSince(start);
      f.note->changedItems.take();
    }));
  }
  const double perModify = modifyNs / state.iterations() / kChanges;
  const double perAdd = addNs / state.iterations() / kChanges;
  const double perDelete = deleteNs / state.iterations() / kChanges;
  state.counters["modify_ns"] = perModify;
  state.counters["add_ns"] = perAdd;
  state.counters["delete_ns"] = perDelete;
  state.counters["modify_growth"] = growthOf("PulledChange/modify", notes, perModify);
  state.counters["add_growth"] = growthOf("PulledChange/add", notes, perAdd);
  state.counters["delete_growth"] = growthOf("PulledChange/delete", notes, perDelete);
  state.counters["size_growth"] = growthOf("PulledChange/size", notes, double(notes));
}
BENCHMARK(PulledChange)->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
