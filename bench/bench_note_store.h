#pragma once
// The note store a benchmark of the note screens, lists or search runs over: settings and the
// database in a temporary folder of its own, the personal group and the note module, with a
// quiet log. A benchmark adds its rows and views on top.
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_util.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

struct BenchNoteStore {
  QuietCl cl;
  QTemporaryDir dir;
  Setting setting;
  Db db;
  FakeEnv env;
  std::unique_ptr<Note> note;
  NoteHelper helper;

  BenchNoteStore() {
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    runTask(setting.init());
    runTask(db.initSqlite(QStringLiteral("bench"), false));
    env.addGroup(0);
    note = std::make_unique<Note>(env);
  }

  /// A stored note of `lines` lines whose content's root is `root`, in the personal group's
  /// package folder, as the editor's first save stores it.
  NoteItem::Ptr addNote(QString name, Json root, int lines) {
    Json data = {{"root", std::move(root)}};
    return runTask(db.trans([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      co_await env.root(0)->initBase(t);
      NoteItem *folder = co_await env.root(0)->packageNote(t);
      NoteItem::Ptr made = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), data);
      made->attrSetInt(FieldDefInt::ver, 5);
      made->attrSetInt(FieldDefInt::chCnt, lines);
      co_await made->doAdd(t);
      co_return made;
    }));
  }
};
