#pragma once
// One SQLite connection with statement helpers over the C API.
//
// Every value reaches SQLite as a bound parameter ("?" in the text, the value in `args`); the SQL
// text itself is always fixed by the program. Values map as: null QVariant <-> NULL, integers and
// booleans <-> INTEGER, double <-> REAL, QString <-> TEXT (UTF-8), QByteArray <-> BLOB.
//
// The connection keeps every statement it compiled, keyed by its text, and reuses it (reset and
// rebound) the next time the same text runs, so a statement that runs once per row or per
// transaction is compiled once.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using SqlArgs = QVariantList;
using SqlRow = QVariantMap;      // column name -> value
using SqlValues = QVariantList;  // the values of one row, in column order

/// A failure reported by SQLite, with its message and the statement's text. `code()` is SQLite's
/// extended result code (SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_BUSY_SNAPSHOT...), or -1 for a
/// misuse caught before SQLite saw the statement (no transaction, wrong parameter count).
class SqlError : public std::runtime_error {
 public:
  explicit SqlError(const std::string &what, int code = -1) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }
  /// The primary result code (the low byte of the extended one).
  int primaryCode() const { return code_ < 0 ? code_ : code_ & 0xff; }

 private:
  int code_;
};

/// The file failed SQLite's quick integrity check when it was opened. Nothing was written to it;
/// `problems` are the check's findings (or the error that stopped it), and the caller decides
/// whether to rebuild the file.
class SqlCorruptError : public SqlError {
 public:
  SqlCorruptError(QString path, QStringList problems);
  const QString path;
  const QStringList problems;

 protected:
  SqlCorruptError(const std::string &what, QString path, QStringList problems);
};

/// The open file was found damaged after a statement failed on it: nothing more is written to
/// it, and a copy of it as it was found is kept at `copyPath` (empty when the copy failed too).
class SqlDamagedError : public SqlCorruptError {
 public:
  SqlDamagedError(QString path, QStringList problems, QString copyPath);
  const QString copyPath;
};

class SqlDb {
 public:
  /// How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
  static constexpr int kBusyTimeoutMs = 5'000;

  SqlDb() = default;
  ~SqlDb();
  SqlDb(const SqlDb &) = delete;
  SqlDb &operator=(const SqlDb &) = delete;

  /// Opens the file at `path`, creating it when missing (readable by its owner only, as are
  /// the journals SQLite makes beside it); an open connection is closed first. Statements wait
  /// up to kBusyTimeoutMs for a lock another connection holds.
  void open(const QString &path);
  /// The path given to open.
  const QString &path() const { return path_; }
  /// Runs SQLite's quick integrity check: the problems it finds, none for a sound file. A file
  /// SQLite cannot read as a database at all gives that error as its one problem. Clears the
  /// flag of takeFileFault.
  QStringList quickCheck();
  void close();
  /// Closes without copying the write-ahead log into the file (SQLite's own copy at the last
  /// connection's close): for a file not known to be sound, which must not be written.
  void closeKeepingLog();
  bool isOpen() const { return db_ != nullptr; }

  /// Runs one statement and returns the number of rows it changed.
  int execute(const QString &sql, const SqlArgs &args = {});
  /// Runs one INSERT and returns the new row's id.
  qint64 insert(const QString &sql, const SqlArgs &args = {});
  /// Runs one query and returns every row.
  QList<SqlRow> query(const QString &sql, const SqlArgs &args = {});
  /// Runs one query and returns every row as its values in column order: for many rows, where
  /// naming each value of each row costs more than reading it.
  QList<SqlValues> queryValues(const QString &sql, const SqlArgs &args = {});
  /// Runs one query and hands each row's values in column order to `row`, one row at a time: for
  /// many rows made into objects of their own, without holding every row's values at once. The
  /// values are valid during the call only; `row` runs no statement of this connection.
  void queryEach(const QString &sql, const SqlArgs &args, const std::function<void(const SqlValues &)> &row);
  /// The first column of the first row as an integer; `def` when there is no row. A first value
  /// that is not an integer (also NULL) fails.
  std::optional<qint64> queryInt(const QString &sql, std::optional<qint64> def = std::nullopt,
                                 const SqlArgs &args = {});

  /// Whether the table `table` (a name the program fixes) holds no row, as the open transaction
  /// sees it: for a look-up that could find nothing, which a pull makes for every item. Inside a
  /// transaction the answer is kept until a row goes into the table, a rollback (also to a
  /// savepoint) or the transaction's end; outside one the table is asked each time.
  bool tableEmpty(const char *table);

  /// The schema version kept in the file (0 for a new file).
  int userVersion();
  void setUserVersion(int version);
  /// True while a transaction is open on the connection.
  bool inTransaction() const;
  /// Rows the connection's INSERT, UPDATE and DELETE statements have changed since it opened.
  qint64 totalChanges() const;
  /// How many compiled statements the connection keeps.
  int keptStatements() const { return int(kept_.size()); }
  /// Whether a statement failed with an I/O error or found the file damaged since the last
  /// call; the flag is cleared. Such a failure may be caught by the code that ran the
  /// statement, so the owner asks after its work and checks the file.
  bool takeFileFault() { return std::exchange(fileFault_, false); }

  /// SQLite's own bound of the write-ahead log, in pages.
  static constexpr int kSqliteLogPages = 1'000;
  /// A commit that leaves the write-ahead log holding `pages` pages or more copies it into the
  /// file (a passive checkpoint), as SQLite's own bound does; kSqliteLogPages until set.
  void setLogBound(int pages) { logBound_ = pages; }
  /// The pages the write-ahead log holds as the last commit left them; 0 once a copy took
  /// them all into the file.
  int logPages() const { return logPages_; }
  /// Copies the write-ahead log into the file now (a passive checkpoint).
  void copyLog();

 private:
  class Use;  // one run of a kept statement: bound on entry, reset on exit
  // The kept statement for `sql`, compiled on first use; it must hold exactly one statement.
  sqlite3_stmt *statement(const QString &sql);
  void dropStatements();

  // Runs `fn`, noting a failure that may mean the file is damaged.
  template <class Fn>
  auto watched(Fn fn) -> decltype(fn());

  sqlite3 *db_ = nullptr;
  QString path_;
  QHash<QString, sqlite3_stmt *> kept_;
  std::vector<std::string> knownEmpty_;  // tables the open transaction found without a row
  bool fileFault_ = false;
  int logBound_ = kSqliteLogPages;
  int logPages_ = 0;
};
