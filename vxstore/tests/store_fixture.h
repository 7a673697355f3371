#pragma once
// A data folder of its own for every test: LOCALAPPDATA and the working folder point into a
// temporary directory, and the settings and database are the real ones over real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "cobase/cl.h"
#include "cobase/single.h"
#include "testing/run_task.h"
#include "testing/test_log.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    oldCwd = QDir::currentPath();
    QDir().mkpath(cwd());
    QDir::setCurrent(cwd());
    qputenv("LOCALAPPDATA", local().toUtf8());
    Single::runType = RunType::unittest;
  }
  void TearDown() override {
    db.reset();
    setting.reset();
    QDir::setCurrent(oldCwd);
    qunsetenv("LOCALAPPDATA");
    Single::runType = RunType::unittest;
  }

  QString local() const { return tmp.filePath("local"); }
  QString cwd() const { return tmp.filePath("cwd"); }
  QString data() const { return QDir(local()).filePath("Vellumix"); }
  QString dataFile(const QString &name) const { return QDir(data()).filePath(name); }

  static void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A fresh run: new settings (init) and, unless `withDb` is false, the database of the server.
  void start(bool withDb = true, bool clear = false) {
    db.reset();
    setting.reset();
    setting = std::make_unique<Setting>();
    runTask(setting->init());
    if (!withDb) return;
    db = std::make_unique<Db>();
    runTask(db->initSqlite(setting->cfgInit().serverName, clear));
  }

  template <class Fn>
  auto inTxn(Fn fn) {
    return runTask(db->trans([&](Txn txn) -> QCoro::Task<decltype(fn(txn))> { co_return fn(txn); }));
  }
  void inTxnVoid(const std::function<void(Txn)> &fn) {
    runTask(db->trans([&](Txn txn) -> QCoro::Task<> {
      fn(txn);
      co_return;
    }));
  }

  CaptureCl cl;
  QTemporaryDir tmp;
  QString oldCwd;
  std::unique_ptr<Setting> setting;
  std::unique_ptr<Db> db;
};
