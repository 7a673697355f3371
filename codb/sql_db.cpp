#include "codb/sql_db.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

[[noreturn]] void sqlFail(sqlite3 *db, const QString &sql) {
  const int code = sqlite3_extended_errcode(db);
  // SQLite's "database or disk is full" names neither the file nor which of the two it was.
  const QString why = (code & 0xff) == SQLITE_FULL
                          ? QStringLiteral("the disk is full: cannot write %1")
                                .arg(QString::fromUtf8(sqlite3_db_filename(db, "main")))
                          : QString::fromUtf8(sqlite3_errmsg(db));
  throw SqlError(QStringLiteral("sqlite: %1 [%2]").arg(why, sql).toStdString(), code);
}

void bind(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, const QString &sql) {
  int rc;
  switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      rc = sqlite3_bind_double(stmt, index, value.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QString: {
      const QByteArray text = value.toString().toUtf8();
      rc = sqlite3_bind_text64(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default:
      throw SqlError(QStringLiteral("sqlite: parameter %1 has the unsupported type %2 [%3]")
                         .arg(index)
                         .arg(QString::fromLatin1(value.typeName()), sql)
                         .toStdString());
  }
  if (rc != SQLITE_OK) sqlFail(db, sql);
}

void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const SqlArgs &args, const QString &sql) {
  if (sqlite3_bind_parameter_count(stmt) != args.size())
    throw SqlError(QStringLiteral("sqlite: %1 parameters for %2 values [%3]")
                       .arg(sqlite3_bind_parameter_count(stmt))
                       .arg(args.size())
                       .arg(sql)
                       .toStdString());
  for (int i = 0; i < args.size(); ++i) bind(db, stmt, i + 1, args[i], sql);
}

// Steps to the next row: true on a row, false when done.
bool step(sqlite3 *db, sqlite3_stmt *stmt, const QString &sql) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlFail(db, sql);
}

QVariant column(sqlite3_stmt *stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
      return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                               sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                        sqlite3_column_bytes(stmt, i));
    default:
      return QVariant();
  }
}

}  // namespace

// A kept statement is reset and its values cleared however the run ends, so the next run
// starts fresh and no value outlives its call.
class SqlDb::Use {
 public:
  Use(SqlDb &db, const QString &sql, const SqlArgs &args) : sql(sql), stmt(db.statement(sql)) {
    try {
      bindAll(db.db_, stmt, args, sql);
    } catch (...) {
      release();
      throw;
    }
  }
  ~Use() { release(); }
  Use(const Use &) = delete;
  Use &operator=(const Use &) = delete;

  const QString &sql;
  sqlite3_stmt *const stmt;

 private:
  void release() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

SqlCorruptError::SqlCorruptError(QString path, QStringList problems)
    : SqlCorruptError(QStringLiteral("sqlite: %1 is damaged: %2")
                          .arg(path, problems.mid(0, 3).join(QStringLiteral("; ")))
                          .toStdString(),
                      path, problems) {}

SqlCorruptError::SqlCorruptError(const std::string &what, QString path, QStringList problems)
    : SqlError(what, SQLITE_CORRUPT), path(std::move(path)), problems(std::move(problems)) {}

SqlDamagedError::SqlDamagedError(QString path, QStringList problems, QString copyPath)
    : SqlCorruptError(QStringLiteral("sqlite: %1 was found damaged and is no longer written to (%2); %3")
                          .arg(path, problems.mid(0, 3).join(QStringLiteral("; ")),
                               copyPath.isEmpty() ? QStringLiteral("no copy could be kept")
                                                  : QStringLiteral("a copy was kept as ") + copyPath)
                          .toStdString(),
                      path, problems),
      copyPath(std::move(copyPath)) {}

template <class Fn>
auto SqlDb::watched(Fn fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const SqlError &e) {
    const int code = e.primaryCode();
    if (code == SQLITE_IOERR || code == SQLITE_CORRUPT || code == SQLITE_NOTADB) fileFault_ = true;
    throw;
  }
}

SqlDb::~SqlDb() {
  close();
}

void SqlDb::open(const QString &path) {
  close();
  // SQLite would make a new file by the umask; made here first, it is the owner's alone, and
  // the journals SQLite makes beside it take its mode.
  if (!QFileInfo::exists(path)) {
    QFile made(path);
    made.open(QIODevice::NewOnly | QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  path_ = path;
  const int rc =
      sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // Another process's brief lock must not fail a statement (and with it the session's work).
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // In place of SQLite's own copying of the log, which counts the same pages against a
    // bound of its own.
    sqlite3_wal_hook(
        db_,
        [](void *self, sqlite3 *, const char *, int pages) {
          auto &me = *static_cast<SqlDb *>(self);
          me.logPages_ = pages;
          if (pages >= me.logBound_) me.copyLog();
          return SQLITE_OK;
        },
        this);
    // What tableEmpty found holds until a row goes into the table or the transaction ends.
    sqlite3_update_hook(
        db_,
        [](void *self, int op, const char *, const char *table, sqlite3_int64) {
          if (op == SQLITE_INSERT) std::erase(static_cast<SqlDb *>(self)->knownEmpty_, table);
        },
        this);
    sqlite3_commit_hook(
        db_,
        [](void *self) {
          static_cast<SqlDb *>(self)->knownEmpty_.clear();
          return 0;
        },
        this);
    sqlite3_rollback_hook(
        db_, [](void *self) { static_cast<SqlDb *>(self)->knownEmpty_.clear(); }, this);
    return;
  }
  const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
  close();
  throw SqlError(QStringLiteral("sqlite: cannot open %1: %2").arg(path, why).toStdString());
}

void SqlDb::copyLog() {
  int logged = 0, copied = 0;
  // A copy that a reader holds up stays partial; the next commit past the bound goes on.
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK &&
      copied == logged)
    logPages_ = 0;
}

QStringList SqlDb::quickCheck() {
  QStringList problems;
  try {
    for (const SqlRow &row : query(QStringLiteral("PRAGMA quick_check"))) {
      const QString finding = row.value(QStringLiteral("quick_check")).toString();
      if (finding != QLatin1String("ok")) problems << finding;
    }
  } catch (const SqlError &e) {
    const int code = e.primaryCode();
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) throw;  // busy, no memory...: not the file's fault
    problems << QString::fromStdString(e.what());
  }
  fileFault_ = false;  // what the faults meant is known now
  return problems;
}

sqlite3_stmt *SqlDb::statement(const QString &sql) {
  if (!db_) throw SqlError(QStringLiteral("sqlite: the database is not open [%1]").arg(sql).toStdString());
  if (sqlite3_stmt *kept = kept_.value(sql)) return kept;
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt *raw = nullptr;
  const char *tail = nullptr;
  if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &raw, &tail) !=
      SQLITE_OK)
    sqlFail(db_, sql);
  if (!raw) throw SqlError(QStringLiteral("sqlite: no statement [%1]").arg(sql).toStdString());
  if (!QByteArray(tail).trimmed().isEmpty()) {
    sqlite3_finalize(raw);
    throw SqlError(QStringLiteral("sqlite: one statement at a time [%1]").arg(sql).toStdString());
  }
  kept_.insert(sql, raw);
  return raw;
}

void SqlDb::dropStatements() {
  for (sqlite3_stmt *stmt : std::as_const(kept_)) sqlite3_finalize(stmt);
  kept_.clear();
}

void SqlDb::close() {
  if (!db_) return;
  knownEmpty_.clear();
  dropStatements();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqlDb::closeKeepingLog() {
  if (!db_) return;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  close();
}

int SqlDb::execute(const QString &sql, const SqlArgs &args) {
  // A rollback to a savepoint brings back rows without telling any hook.
  if (sql.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) knownEmpty_.clear();
  return watched([&] {
    Use use(*this, sql, args);
    while (step(db_, use.stmt, sql)) {
    }
    return sqlite3_changes(db_);
  });
}

qint64 SqlDb::insert(const QString &sql, const SqlArgs &args) {
  execute(sql, args);
  return sqlite3_last_insert_rowid(db_);
}

QList<SqlRow> SqlDb::query(const QString &sql, const SqlArgs &args) {
  return watched([&] {
    Use use(*this, sql, args);
    QList<SqlRow> rows;
    const int columns = sqlite3_column_count(use.stmt);
    while (step(db_, use.stmt, sql)) {
      SqlRow row;
      for (int i = 0; i < columns; ++i)
        row.insert(QString::fromUtf8(sqlite3_column_name(use.stmt, i)), column(use.stmt, i));
      rows.append(std::move(row));
    }
    return rows;
  });
}

QList<SqlValues> SqlDb::queryValues(const QString &sql, const SqlArgs &args) {
  return watched([&] {
    Use use(*this, sql, args);
    QList<SqlValues> rows;
    const int columns = sqlite3_column_count(use.stmt);
    while (step(db_, use.stmt, sql)) {
      SqlValues row;
      row.reserve(columns);
      for (int i = 0; i < columns; ++i) row.append(column(use.stmt, i));
      rows.append(std::move(row));
    }
    return rows;
  });
}

void SqlDb::queryEach(const QString &sql, const SqlArgs &args,
                      const std::function<void(const SqlValues &)> &row) {
  watched([&] {
    Use use(*this, sql, args);
    const int columns = sqlite3_column_count(use.stmt);
    SqlValues values(columns);
    while (step(db_, use.stmt, sql)) {
      for (int i = 0; i < columns; ++i) values[i] = column(use.stmt, i);
      row(values);
    }
  });
}

std::optional<qint64> SqlDb::queryInt(const QString &sql, std::optional<qint64> def, const SqlArgs &args) {
  return watched([&]() -> std::optional<qint64> {
    Use use(*this, sql, args);
    if (!step(db_, use.stmt, sql)) return def;
    if (sqlite3_column_count(use.stmt) < 1 || sqlite3_column_type(use.stmt, 0) != SQLITE_INTEGER)
      throw SqlError(QStringLiteral("sqlite: the first value is not an integer [%1]").arg(sql).toStdString());
    return sqlite3_column_int64(use.stmt, 0);
  });
}

bool SqlDb::tableEmpty(const char *table) {
  if (std::find(knownEmpty_.begin(), knownEmpty_.end(), table) != knownEmpty_.end()) return true;
  // The name is the program's own, never outside input (SQLite cannot bind names).
  const bool empty =
      queryInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\")").arg(QLatin1String(table)), 0) == 0;
  if (empty && inTransaction()) knownEmpty_.emplace_back(table);
  return empty;
}

int SqlDb::userVersion() {
  return int(queryInt(QStringLiteral("PRAGMA user_version"), 0).value_or(0));
}

void SqlDb::setUserVersion(int version) {
  // PRAGMA takes no parameters; the text holds nothing but the formatted integer.
  execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqlDb::inTransaction() const {
  return db_ && !sqlite3_get_autocommit(db_);
}

qint64 SqlDb::totalChanges() const {
  return db_ ? sqlite3_total_changes64(db_) : 0;
}
