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
};
