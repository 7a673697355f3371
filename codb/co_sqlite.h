#pragma once
// The application's SQLite database: one file, and a queue that runs all database work as
// transactions, one at a time, in the order they were asked for.
//
// Work runs as a coroutine inside `trans` and makes its statements on `txn()`, the connection
// of the running transaction. A work may wait (on the network, a dialog) while it holds the
// transaction: other `trans` calls wait behind it for as long as it takes. A work must not call
// `trans` itself (it would wait for its own end); code that may run inside a transaction calls
// `transSafe`.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "codb/sql_db.h"

class CoSqlite : public QObject {
  Q_OBJECT
 public:
  /// The schema version the application's files are kept at.
  static constexpr int kSchemaVersion = 9;
  /// A `trans` that has waited this long for its turn is logged once as a warning.
  static constexpr int kSlowWaitMs = 10'000;

  CoSqlite();
  ~CoSqlite() override;

  /// Opens (creating) the file `name`.db in exAppDataPath(). A new file gets dbCreate, a file of
  /// an older schema dbUpgrade, both inside the first transaction; then the file is at
  /// kSchemaVersion. With `clear`, the database is then dropped and created again (dbClear).
  QCoro::Task<> initSqlite(QString name, bool clear);

  /// Runs `work` (a callable returning QCoro::Task<T>) as one transaction once the transactions
  /// asked for before it have ended, and returns its result. The transaction commits when the
  /// work completes and rolls back when it fails; the work's error propagates.
  template <class Work>
  std::invoke_result_t<Work &> trans(Work work);

  /// Runs `work` on the running transaction when there is one, else as its own `trans`.
  QCoro::Task<> transSafe(std::function<QCoro::Task<>()> work);

  /// The connection of the running transaction; fails when no transaction runs.
  SqlDb &txn();
  bool inTransaction() const { return inTxn_; }

  /// `queryInt` on the running transaction; fails when no transaction runs.
  std::optional<qint64> queryInt(const QString &sql, std::optional<qint64> def = std::nullopt,
                                 const SqlArgs &args = {}) {
    return txn().queryInt(sql, def, args);
  }

  /// Drops and creates the schema again (dbDrop, then dbCreate with isClear); runs inside `trans`.
  QCoro::Task<> dbClear();

  /// The name given to initSqlite.
  const QString &dbName() const { return dbName_; }

  const ClLogger logger{QStringLiteral("db")};

 protected:
  /// The folder of the database file: the application data folder by default.
  virtual QString exAppDataPath();
  /// Creates the schema on `db`; isClear is true after a dbDrop. Does nothing by default.
  virtual QCoro::Task<> dbCreate(SqlDb &db, bool isClear);
  /// Drops the schema, on the running transaction. Does nothing by default.
  virtual QCoro::Task<> dbDrop();
  /// Brings a file of schema `oldVersion` to `newVersion`. Does nothing by default.
  virtual QCoro::Task<> dbUpgrade(SqlDb &db, int oldVersion, int newVersion);

 private:
  // The queue's first-in, first-out turn: ready at once when nothing runs, otherwise resumed
  // (from the event loop) when every earlier turn has ended.
  struct TurnAwaiter {
    explicit TurnAwaiter(CoSqlite &db) : db(db) {}
    CoSqlite &db;
    std::unique_ptr<CoTimer> slowWarning;  // made only when the turn has to wait
    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() { slowWarning.reset(); }
  };
  TurnAwaiter nextTurn() { return TurnAwaiter(*this); }
  void endTurn();

  QCoro::Task<> runTrans(std::function<QCoro::Task<>()> work);

  SqlDb database_;
  QString dbName_;
  bool inTxn_ = false;
  bool busy_ = false;                            // a turn is running
  std::deque<std::coroutine_handle<>> waiting_;  // turns asked for, in order
  QObject resumeContext_;                        // queued resumptions die with the database
};

namespace coSqliteDetail {
template <class>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
  using type = T;
};
}  // namespace coSqliteDetail

template <class Work>
std::invoke_result_t<Work &> CoSqlite::trans(Work work) {
  using T = typename coSqliteDetail::TaskValue<std::invoke_result_t<Work &>>::type;
  if constexpr (std::is_void_v<T>) {
    co_await runTrans(std::move(work));
  } else {
    std::optional<T> result;
    co_await runTrans([&]() -> QCoro::Task<> { result.emplace(co_await work()); });
    co_return std::move(*result);
  }
}
