#include "codb/co_sqlite.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>

#include "codb/store_file.h"

CoSqlite::CoSqlite() = default;

CoSqlite::~CoSqlite() {
  // A caller still waiting for its turn learns that it will never come, rather than waiting
  // for ever with its coroutine held; so does one whose turn was handed over but has not started
  // (its resumption, queued on the database's context, goes with the database).
  std::vector<TurnAwaiter *> left(waiting_.begin(), waiting_.end());
  if (handed_) left.push_back(handed_);
  for (TurnAwaiter *turn : left) {
    turn->dbGone = true;
    turn->slowWarning.reset();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next = turn->waiter] { next.resume(); }, Qt::QueuedConnection);
  }
  if (checkOwed_) database_.closeKeepingLog();  // an unchecked file is not written, not even at its close
}

bool CoSqlite::TurnAwaiter::await_ready() {
  if (db.busy_) return false;
  db.busy_ = true;
  return true;
}

void CoSqlite::TurnAwaiter::await_suspend(std::coroutine_handle<> handle) {
  waiter = handle;
  db.waiting_.push_back(this);
  slowWarning = std::make_unique<CoTimer>();
  slowWarning->setSingleShot(true);
  // The database's context: a waiter of a destroyed database is never resumed and stays silent.
  QObject::connect(slowWarning.get(), &CoTimer::timeout, &db.resumeContext_, [this] {
    db.logger.w(QStringLiteral("trans - waiting more than %1 seconds for the running transaction")
                    .arg(kSlowWaitMs / 1000));
  });
  slowWarning->start(kSlowWaitMs);
}

void CoSqlite::TurnAwaiter::await_resume() {
  slowWarning.reset();
  if (dbGone) throw SqlError("sqlite: the database was closed while the transaction waited for its turn");
  if (db.handed_ == this) db.handed_ = nullptr;
}

void CoSqlite::endTurn() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  // The turn passes straight to the next waiter; it resumes from the event loop, so a long queue
  // never nests one transaction's stack inside the one before.
  handed_ = waiting_.front();
  const std::coroutine_handle<> next = handed_->waiter;
  waiting_.pop_front();
  QMetaObject::invokeMethod(
      &resumeContext_, [next] { next.resume(); }, Qt::QueuedConnection);
}

void CoSqlite::commitWaits(Durability durability) {
  if (!writeAheadLog_) durability = Durability::synced;  // a journal commit not synced may tear the file
  if (durability == commitWaits_) return;
  // FULL syncs the log at each commit; NORMAL only when the log is copied into the file.
  database_.execute(durability == Durability::synced ? QStringLiteral("PRAGMA synchronous = FULL")
                                                     : QStringLiteral("PRAGMA synchronous = NORMAL"));
  // Where the log stands makes no commit more or less durable: only how often it is copied.
  database_.setLogBound(durability == Durability::synced ? SqlDb::kSqliteLogPages : kRefetchableLogPages);
  commitWaits_ = durability;
}

QCoro::Task<> CoSqlite::onOwnTurn(const std::function<void()> &work) {
  co_await nextTurn();
  QPointer<CoSqlite> self(this);
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) endTurn();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> CoSqlite::copyLogIntoFile() {
  const auto work = [this] {
    if (damaged_) throw *damaged_;
    if (unsound_) throw *unsound_;
    // A log within SQLite's own bound is left as SQLite would leave it.
    if (writeAheadLog_ && database_.logPages() >= SqlDb::kSqliteLogPages) database_.copyLog();
  };
  co_await onOwnTurn(work);
}

QCoro::Task<> CoSqlite::useWriteAheadLog() {
  const auto work = [this] {
    if (damaged_) throw *damaged_;
    if (unsound_) throw *unsound_;
    // Switching writes the file's header; a file already kept with the log is not changed.
    if (checkOwed_) {
      const QList<SqlRow> now = database_.query(QStringLiteral("PRAGMA journal_mode"));
      if (now.isEmpty() || now[0].value(QStringLiteral("journal_mode")).toString() != QLatin1String("wal"))
        owedCheckRun();
    }
    const QList<SqlRow> mode = database_.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    writeAheadLog_ =
        !mode.isEmpty() && mode[0].value(QStringLiteral("journal_mode")).toString() == QLatin1String("wal");
    // A file system without shared memory keeps the journal: every commit is synced then.
    if (!writeAheadLog_) logger.w(QStringLiteral("init - no write-ahead log here; the journal stays"));
    database_.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    commitWaits_ = Durability::synced;
  };
  co_await onOwnTurn(work);
}

QCoro::Task<> CoSqlite::runTrans(std::function<QCoro::Task<>(Txn)> work, Durability durability) {
  co_await nextTurn();
  QPointer<CoSqlite> self(this);
  std::exception_ptr failure;
  try {
    if (damaged_) throw *damaged_;
    if (unsound_) throw *unsound_;
    commitWaits(durability);
    database_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    current_ = ++lastSerial_;
    const Txn txn(this, current_);
    // What the file holds before the work, while its check is owed: a commit that changes it
    // waits for the check.
    const auto written = [this] {
      return std::pair(database_.totalChanges(), database_.queryInt(QStringLiteral("PRAGMA schema_version")));
    };
    std::optional<std::pair<qint64, std::optional<qint64>>> before;
    if (checkOwed_) before = written();
    co_await work(txn);
    if (self) {
      current_ = 0;
      if (!database_.inTransaction()) throw SqlError("sqlite: the transaction was rolled back");
      if (checkOwed_ && (!before || written() != *before)) owedCheckRun();
      database_.execute(QStringLiteral("COMMIT"));
      onRollback_.clear();
      runAfterCommit();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    current_ = 0;
    afterCommit_.clear();
    if (failure && database_.inTransaction()) {
      try {
        database_.execute(QStringLiteral("ROLLBACK"));
      } catch (const std::exception &e) {
        logger.ex(QStringLiteral("trans - rollback failed"), e);
      }
    }
    if (unsound_) {
      closeUnsound();
      onRollback_.clear();  // nothing more is read from the file
    }
    if (database_.takeFileFault() && !damaged_ && !unsound_ && damageFound())
      failure = std::make_exception_ptr(*damaged_);
    if (std::vector repairs = std::exchange(onRollback_, {}); failure && !repairs.empty())
      co_await repairAfterRollback(std::move(repairs));
    if (self) endTurn();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> CoSqlite::repairAfterRollback(std::vector<std::function<QCoro::Task<>(Txn)>> repairs) {
  if (damaged_) co_return;  // nothing more is read from a damaged file; memory stays as it is
  QPointer<CoSqlite> self(this);
  try {
    // The repairs only read: a file another program keeps locked, which may have failed the
    // commit, still lets them.
    database_.execute(QStringLiteral("BEGIN"));
    current_ = ++lastSerial_;
    co_await runRepairs(Txn(this, current_), std::move(repairs));
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("trans - the repairs after a rollback could not run"), e);
  }
  if (!self) co_return;
  current_ = 0;
  afterCommit_.clear();
  onRollback_.clear();
  if (database_.inTransaction()) {
    try {
      database_.execute(QStringLiteral("ROLLBACK"));
    } catch (const std::exception &e) {
      logger.ex(QStringLiteral("trans - rollback failed"), e);
    }
  }
}

void CoSqlite::runAfterCommit() {
  for (const std::function<void()> &done : std::exchange(afterCommit_, {})) {
    try {
      done();
    } catch (const std::exception &e) {
      logger.ex(QStringLiteral("trans - a step after the commit failed"), e);
    }
  }
}

QCoro::Task<> CoSqlite::runRepairs(Txn txn, std::vector<std::function<QCoro::Task<>(Txn)>> repairs) {
  for (const auto &repair : repairs) {
    try {
      co_await repair(txn);
    } catch (const std::exception &e) {
      logger.ex(QStringLiteral("trans - a repair after a rollback failed"), e);
    }
  }
}

void Txn::afterCommit(std::function<void()> done) const {
  db();  // fails when the transaction has ended
  owner_->afterCommit_.push_back(std::move(done));
}

void Txn::onRollback(std::function<QCoro::Task<>(Txn)> repair) const {
  db();  // fails when the transaction has ended
  owner_->onRollback_.push_back(std::move(repair));
}

bool CoSqlite::damageFound() {
  QStringList problems;
  try {
    problems = database_.quickCheck();
  } catch (const SqlError &e) {
    if (e.primaryCode() != SQLITE_IOERR) {
      logger.w(QStringLiteral("trans - the file could not be checked after a failure: ") +
               QString::fromUtf8(e.what()));
      return false;
    }
    problems << QString::fromUtf8(e.what());  // a file that cannot be read back is not trusted
  }
  if (problems.isEmpty()) {
    logger.w(QStringLiteral("trans - the file was checked after a failure and is sound"));
    return false;
  }
  const QString path = database_.path();
  QString copy;
  QString logCopy;  // made here, so it may go again
  try {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(CoClock::nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    copy = freshFileCreate(QFileInfo(path).absolutePath(), dbName_ + QStringLiteral("-damaged-") + stamp,
                           QStringLiteral(".db"));
    fileCopyInto(path, copy);
    // The file as it was found includes the commits still in its log.
    if (const QString log = path + QStringLiteral("-wal"); writeAheadLog_ && QFileInfo::exists(log)) {
      QFile made(copy + QStringLiteral("-wal"));
      if (!made.open(QIODevice::NewOnly | QIODevice::WriteOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot make " + made.fileName().toStdString());
      made.close();
      logCopy = made.fileName();
      fileCopyInto(log, logCopy);
    }
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("trans - no copy of the damaged file could be kept"), e);
    if (!logCopy.isEmpty()) QFile::remove(logCopy);
    if (!copy.isEmpty()) QFile::remove(copy);
    copy.clear();
  }
  damaged_.emplace(path, problems, copy);
  logger.e(QStringLiteral("trans - ") + QString::fromUtf8(damaged_->what()));
  return true;
}

QCoro::Task<> CoSqlite::transSafe(const Txn *joined, std::function<QCoro::Task<>(Txn)> work,
                                  Durability durability) {
  if (!joined) {
    co_await runTrans(std::move(work), durability);
    co_return;
  }
  if (joined->owner_ != this) throw SqlError("sqlite: the transaction belongs to another database");
  const Txn txn = *joined;
  txn.db();  // fails when that transaction has ended
  co_await work(txn);
}

QCoro::Task<> CoSqlite::savepoint(Txn txn, std::function<QCoro::Task<>(Txn)> work) {
  // One name serves nested savepoints too: each ends before the one around it, and SQLite
  // goes back to the latest of that name.
  txn.execute(QStringLiteral("SAVEPOINT part"));
  QPointer<CoSqlite> self(this);
  const size_t stepsBefore = afterCommit_.size();
  const size_t repairsBefore = onRollback_.size();
  std::exception_ptr failure;
  try {
    co_await work(txn);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !txn.active()) {
    if (failure) std::rethrow_exception(failure);
    co_return;  // the transaction ended meanwhile; its own end tells
  }
  if (!failure) {
    txn.execute(QStringLiteral("RELEASE part"));
    co_return;
  }
  afterCommit_.resize(stepsBefore);
  if (database_.inTransaction()) {
    try {
      database_.execute(QStringLiteral("ROLLBACK TO part"));
      database_.execute(QStringLiteral("RELEASE part"));
    } catch (const std::exception &e) {
      logger.ex(QStringLiteral("savepoint - rollback failed"), e);
      // What the part wrote would commit with the rest: nothing of the transaction may.
      try {
        database_.execute(QStringLiteral("ROLLBACK"));
      } catch (const std::exception &again) {
        logger.ex(QStringLiteral("savepoint - the transaction's rollback failed"), again);
      }
    }
  }
  // The part's repairs run now, on what is left; once the whole transaction is gone they wait
  // for its end, which runs them with the others.
  if (database_.inTransaction() && onRollback_.size() > repairsBefore) {
    std::vector<std::function<QCoro::Task<>(Txn)>> repairs(
        std::make_move_iterator(onRollback_.begin() + std::ptrdiff_t(repairsBefore)),
        std::make_move_iterator(onRollback_.end()));
    onRollback_.resize(repairsBefore);
    co_await runRepairs(txn, std::move(repairs));
  }
  std::rethrow_exception(failure);
}

QCoro::Task<> CoSqlite::initSqlite(QString name, bool clear, OpenCheck check) {
  dbName_ = name;
  logger.w(QStringLiteral("os - ") + QSysInfo::kernelType());
  const QString path = QDir(exAppDataPath()).filePath(name + QStringLiteral(".db"));
  logger.d(QStringLiteral("init - mode win or linux"));
  logger.d(QStringLiteral("init - open..."));
  database_.open(path);
  unsound_.reset();
  // Writing on into a damaged file spreads the damage; the caller decides whether to rebuild.
  checkOwed_ = true;
  if (check == OpenCheck::atOpen || clear) {
    owedCheckRun();
  } else {
    // Until the check, pages that do not fit in memory are not written into the file before
    // their commit (with the journal they would be, and undone by a rollback).
    database_.execute(QStringLiteral("PRAGMA cache_spill = OFF"));
  }
  // What a savepoint must be able to undo is kept in memory, not written to a temporary file:
  // the pull runs each item under one, and those writes were a tenth of its time.
  database_.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
  try {
    auto work = [&](Txn txn) -> QCoro::Task<> {
      const int version = txn.db().userVersion();
      if (version == kSchemaVersion) co_return;
      owedCheckRun();  // the schema is made or changed only in a sound file
      if (version == 0) {
        logger.d(QStringLiteral("init - create..."));
        co_await dbCreate(txn, false);
      } else if (version < kSchemaVersion) {
        co_await dbUpgrade(txn, version, kSchemaVersion);
      } else {
        // A newer version's file keeps its tables and rows; this version reads what it knows.
        logger.w(QStringLiteral("init - schema %1 is newer than %2; kept as it is")
                     .arg(version)
                     .arg(kSchemaVersion));
      }
      txn.db().setUserVersion(kSchemaVersion);
    };
    co_await runTrans(work, Durability::synced);
  } catch (...) {
    database_.close();  // a file whose schema could not be made ready takes no work
    throw;
  }
  auto work = [&](Txn txn) { return dbClear(txn); };
  if (clear) co_await trans(work);
}

void CoSqlite::owedCheckRun() {
  if (!checkOwed_) return;
  const QStringList problems = database_.quickCheck();
  if (problems.isEmpty()) {
    checkOwed_ = false;
    database_.execute(QStringLiteral("PRAGMA cache_spill = ON"));
    return;
  }
  logger.w(QStringLiteral("init - integrity check failed: ") + problems.join(QStringLiteral("; ")));
  unsound_.emplace(database_.path(), problems);
  checkOwed_ = false;
  closeUnsound();
  throw *unsound_;
}

void CoSqlite::closeUnsound() {
  if (unsound_ && database_.isOpen() && !database_.inTransaction()) database_.closeKeepingLog();
}

QCoro::Task<> CoSqlite::checkOwed() {
  const auto work = [this] {
    if (unsound_) throw *unsound_;
    owedCheckRun();
  };
  co_await onOwnTurn(work);
}

QCoro::Task<> CoSqlite::dbClear(Txn txn) {
  txn.db();  // fails when that transaction has ended
  co_await dbDrop(txn);
  co_await dbCreate(txn, true);
}

QString CoSqlite::exAppDataPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<> CoSqlite::dbCreate(Txn, bool) {
  co_return;
}

QCoro::Task<> CoSqlite::dbDrop(Txn) {
  co_return;
}

QCoro::Task<> CoSqlite::dbUpgrade(Txn, int, int) {
  co_return;
}
