#pragma once
// The application's SQLite database: one file, and a queue that runs all database work as
// transactions, one at a time, in the order they were asked for.
//
// Work runs as a coroutine inside `trans` and is handed its transaction as a `Txn`, the one
// handle its statements run on. Work that is not handed a `Txn` cannot reach a transaction: an
// unrelated task that runs while a transaction is suspended makes no statement on it and is not
// rolled back with it. Code that may run inside or outside a transaction takes an optional
// handle and calls `transSafe`, which joins exactly the transaction of the handle it is given.
//
// Other `trans` calls wait behind a running transaction for as long as it takes, so a work must
// not wait on the network or a dialog: it gathers what it needs first and writes in a short
// transaction afterwards. A work must not call `trans` itself (it would wait for its own end).
//
// Inside a transaction, `savepoint` runs a part of the work that may fail alone: its writes
// are undone and the rest of the transaction goes on to commit.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "codb/sql_db.h"

class CoSqlite;

/// What a transaction's commit is kept through.
enum class Durability {
  /// The commit is on the disk before the transaction ends: for anything the user made.
  synced,
  /// With the write-ahead log, the commit does not wait for the disk: it survives a crash of
  /// the program but a power loss may undo it (whole, never in part), and the next synced
  /// commit takes it to the disk along with its own. Only for what can be fetched again, such
  /// as pulled items written with the sync id that covers them. With the rollback journal it
  /// is synced.
  refetchable,
};

/// When the open runs SQLite's quick integrity check of the file.
enum class OpenCheck {
  /// Before the open returns.
  atOpen,
  /// Before anything is written: at the first commit that changed rows, at a schema change, at
  /// the switch to the write-ahead log, or at `checkOwed`, whichever comes first. Reads run
  /// before it; for a start that shows what the file holds before the check of the whole file.
  beforeFirstWrite,
};

/// The handle of one running transaction of a `CoSqlite`. It is a small value: copies name the
/// same transaction. Once that transaction has ended every statement on it fails, so a handle
/// kept too long can never reach a later transaction.
class Txn {
 public:
  /// The connection; fails when the transaction has ended.
  SqlDb &db() const;
  bool active() const;
  CoSqlite &owner() const { return *owner_; }
  /// Runs `done` once this transaction has committed, before the next one starts (in the order
  /// asked); a transaction that rolls back drops it. For what must follow only committed data,
  /// such as a file mirroring rows. A failing `done` is logged: the commit stands. Fails when
  /// the transaction has ended.
  void afterCommit(std::function<void()> done) const;
  /// Runs `repair` if this transaction rolls back after all (its work failed, or its commit
  /// did): in a transaction of its own that starts before any other, in the order asked, so what
  /// the work changed in memory follows the database again before anyone else reads either.
  /// That transaction reads only: it rolls back at its end. Asked inside a savepoint that is
  /// undone, the repair runs on this transaction right after the undo. A failing repair is
  /// logged and the next one runs. Fails when the transaction has ended.
  void onRollback(std::function<QCoro::Task<>(Txn)> repair) const;

  int execute(const QString &sql, const SqlArgs &args = {}) const { return db().execute(sql, args); }
  qint64 insert(const QString &sql, const SqlArgs &args = {}) const { return db().insert(sql, args); }
  QList<SqlRow> query(const QString &sql, const SqlArgs &args = {}) const { return db().query(sql, args); }
  QList<SqlValues> queryValues(const QString &sql, const SqlArgs &args = {}) const {
    return db().queryValues(sql, args);
  }
  std::optional<qint64> queryInt(const QString &sql, std::optional<qint64> def = std::nullopt,
                                 const SqlArgs &args = {}) const {
    return db().queryInt(sql, def, args);
  }
  void queryEach(const QString &sql, const SqlArgs &args,
                 const std::function<void(const SqlValues &)> &row) const {
    db().queryEach(sql, args, row);
  }

 private:
  friend class CoSqlite;
  Txn(CoSqlite *owner, quint64 serial) : owner_(owner), serial_(serial) {}
  CoSqlite *owner_;
  quint64 serial_;
};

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
  /// an older schema dbUpgrade, both inside the first transaction, and a file of a newer schema
  /// keeps its tables and rows; then the file is at kSchemaVersion. With `clear`, the database is then
  /// dropped and created again (dbClear). A file that fails the quick integrity check is closed unchanged and
  /// fails with SqlCorruptError; a file another connection keeps locked longer than the busy time-out fails
  /// with SQLITE_BUSY.
  ///
  /// With OpenCheck::beforeFirstWrite the check is owed instead (see OpenCheck); a file that
  /// fails it then is closed as it was and that work, and every later one, fails with the same
  /// SqlCorruptError. A new file, an upgrade or `clear` is checked at the open all the same.
  QCoro::Task<> initSqlite(QString name, bool clear, OpenCheck check = OpenCheck::atOpen);
  /// Runs the owed check, in the queue's order between transactions; nothing when none is owed.
  /// Fails with SqlCorruptError when the file is damaged (then and on every later call).
  QCoro::Task<> checkOwed();
  /// True while the open's check is owed.
  bool openCheckOwed() const { return checkOwed_; }

  /// Keeps the open file's changes in a write-ahead log beside it (kept in the file for every
  /// later opening): a commit writes its pages once, to the end of the log, instead of to the
  /// file and a journal, and another connection reads the last committed state meanwhile.
  /// Runs in the queue's order, between transactions.
  QCoro::Task<> useWriteAheadLog();

  /// Log pages refetchable commits leave in the write-ahead log before one of them copies the
  /// log into the file. A pull commits many batches: copying after every 1,000 pages (SQLite's
  /// own bound, which synced commits keep) made the disk syncs of those copies a large part of
  /// it. The bound keeps a long pull's log from growing without end.
  static constexpr int kRefetchableLogPages = 16'384;
  /// Copies the write-ahead log into the file (a passive checkpoint) when it holds as many
  /// pages as SQLite's own bound, in the queue's order between transactions: for the end of a
  /// run of refetchable commits, so the next synced commit, the user's own, does not copy
  /// what they left. Nothing without the log.
  QCoro::Task<> copyLogIntoFile();

  /// Runs `work` (a callable taking a `Txn` and returning QCoro::Task<T>) as one transaction
  /// once the transactions asked for before it have ended, and returns its result. The
  /// transaction commits when the work completes and rolls back when it fails; the work's error
  /// propagates.
  ///
  /// When a statement of the transaction failed with an I/O error or found the file damaged
  /// (also one the work caught), the file is checked once the transaction has ended. A damaged
  /// file is copied as it is (`name`-damaged-<time>.db beside it) and this transaction and
  /// every later one fail with SqlDamagedError, so nothing more is written into the damage.
  template <class Work>
  std::invoke_result_t<Work &, Txn> trans(Work work, Durability durability = Durability::synced);

  /// With `joined` (a transaction of this database that is still running), runs `work` on it at
  /// once; without, as a `trans` of its own. A handle of an ended transaction or of another
  /// database fails: its caller believes its work is part of a transaction that it is not.
  /// `durability` is that of a transaction of its own; a joined one keeps its own.
  QCoro::Task<> transSafe(const Txn *joined, std::function<QCoro::Task<>(Txn)> work,
                          Durability durability = Durability::synced);

  /// Runs `work` on `txn` under a savepoint. When the work fails, what it wrote is undone and
  /// the `afterCommit` steps it asked for are dropped and its `onRollback` repairs run, while
  /// the transaction goes on; the work's error propagates. A failure that took the whole transaction with it
  /// (a statement whose conflict clause is ROLLBACK) leaves nothing to go on with: every later statement on
  /// `txn` fails and so does the transaction's end, so no write after it lands outside it.
  QCoro::Task<> savepoint(Txn txn, std::function<QCoro::Task<>(Txn)> work);

  /// True while a transaction runs (also while its work is suspended).
  bool inTransaction() const { return current_ != 0; }

  /// Drops and creates the schema again (dbDrop, then dbCreate with isClear) on `txn`.
  QCoro::Task<> dbClear(Txn txn);

  /// The name given to initSqlite.
  const QString &dbName() const { return dbName_; }

  const ClLogger logger{QStringLiteral("db")};

 protected:
  /// The folder of the database file: the application data folder by default.
  virtual QString exAppDataPath();
  /// Creates the schema on `txn`; isClear is true after a dbDrop. Does nothing by default.
  virtual QCoro::Task<> dbCreate(Txn txn, bool isClear);
  /// Drops the schema on `txn`. Does nothing by default.
  virtual QCoro::Task<> dbDrop(Txn txn);
  /// Brings a file of schema `oldVersion` to `newVersion` on `txn`. Does nothing by default.
  virtual QCoro::Task<> dbUpgrade(Txn txn, int oldVersion, int newVersion);

 private:
  // The queue's first-in, first-out turn: ready at once when nothing runs, otherwise resumed
  // (from the event loop) when every earlier turn has ended, or failed with SqlError when the
  // database is destroyed first.
  struct TurnAwaiter {
    explicit TurnAwaiter(CoSqlite &db) : db(db) {}
    CoSqlite &db;                          // not to be touched once dbGone is set
    std::unique_ptr<CoTimer> slowWarning;  // made only when the turn has to wait
    std::coroutine_handle<> waiter;
    bool dbGone = false;
    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume();
  };
  TurnAwaiter nextTurn() { return TurnAwaiter(*this); }
  void endTurn();
  /// Runs `work` (database work that does not wait) on a turn of its own, ending the turn
  /// however it ends; its failure is passed on. Callers name the lambda they pass: GCC destroys
  /// a temporary of the awaited call twice.
  QCoro::Task<> onOwnTurn(const std::function<void()> &work);

  friend class Txn;
  QCoro::Task<> runTrans(std::function<QCoro::Task<>(Txn)> work, Durability durability);
  // Sets how the next commit waits for the disk; SQLite takes it only between transactions.
  void commitWaits(Durability durability);
  // After a statement failed in a way that may mean damage: checks the file and, when it is
  // damaged, keeps a copy and stops all further work; true then.
  bool damageFound();
  // Runs the owed check now (inside or outside a transaction); a damaged file fails with
  // SqlCorruptError, kept in `unsound_` for every later work. The file is closed once no
  // transaction is open.
  void owedCheckRun();
  // Closes the file found unsound once no transaction holds it.
  void closeUnsound();
  // Runs the repairs of a transaction that rolled back, in a transaction of their own.
  QCoro::Task<> repairAfterRollback(std::vector<std::function<QCoro::Task<>(Txn)>> repairs);
  // Runs the steps asked to follow the commit that just happened, logging each one that fails.
  void runAfterCommit();
  // Runs `repairs` on `txn`, logging each one that fails.
  QCoro::Task<> runRepairs(Txn txn, std::vector<std::function<QCoro::Task<>(Txn)>> repairs);

  SqlDb database_;
  QString dbName_;
  std::optional<SqlDamagedError> damaged_;          // set once the open file was found damaged
  std::optional<SqlCorruptError> unsound_;          // set when the owed check of the open found damage
  bool checkOwed_ = false;                          // the open's check has not run yet
  std::vector<std::function<void()>> afterCommit_;  // of the running transaction
  std::vector<std::function<QCoro::Task<>(Txn)>> onRollback_;  // of the running transaction
  quint64 current_ = 0;  // serial of the running transaction, 0 between transactions
  quint64 lastSerial_ = 0;
  bool writeAheadLog_ = false;
  Durability commitWaits_ = Durability::synced;  // as the connection stands
  bool busy_ = false;                            // a turn is running
  std::deque<TurnAwaiter *> waiting_;            // turns asked for, in order
  TurnAwaiter *handed_ = nullptr;                // the turn passed on whose waiter has not resumed yet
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
std::invoke_result_t<Work &, Txn> CoSqlite::trans(Work work, Durability durability) {
  using T = typename coSqliteDetail::TaskValue<std::invoke_result_t<Work &, Txn>>::type;
  if constexpr (std::is_void_v<T>) {
    co_await runTrans(std::move(work), durability);
  } else {
    std::optional<T> result;
    auto keepResult = [&](Txn txn) -> QCoro::Task<> {
      T value = co_await work(txn);
      result.emplace(std::move(value));
    };
    co_await runTrans(keepResult, durability);
    co_return std::move(*result);
  }
}

inline bool Txn::active() const {
  return owner_ && serial_ != 0 && owner_->current_ == serial_;
}

inline SqlDb &Txn::db() const {
  if (!active()) throw SqlError("sqlite: the transaction has ended");
  // A statement whose conflict clause is ROLLBACK ends SQLite's transaction under the work;
  // what the work wrote after that would commit on its own, statement by statement.
  if (!owner_->database_.inTransaction()) throw SqlError("sqlite: the transaction was rolled back");
  return owner_->database_;
}
