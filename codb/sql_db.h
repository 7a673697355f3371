#pragma once
// One SQLite connection with statement helpers over the C API.
//
// Every value reaches SQLite as a bound parameter ("?" in the text, the value in `args`); the SQL
// text itself is always fixed by the program. Values map as: null QVariant <-> NULL, integers and
// booleans <-> INTEGER, double <-> REAL, QString <-> TEXT (UTF-8), QByteArray <-> BLOB.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

struct sqlite3;

using SqlArgs = QVariantList;
using SqlRow = QVariantMap;  // column name -> value

/// A failure reported by SQLite, with its message and the statement's text.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqlDb {
 public:
  SqlDb() = default;
  ~SqlDb();
  SqlDb(const SqlDb &) = delete;
  SqlDb &operator=(const SqlDb &) = delete;

  /// Opens the file at `path`, creating it when missing; an open connection is closed first.
  void open(const QString &path);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  /// Runs one statement and returns the number of rows it changed.
  int execute(const QString &sql, const SqlArgs &args = {});
  /// Runs one INSERT and returns the new row's id.
  qint64 insert(const QString &sql, const SqlArgs &args = {});
  /// Runs one query and returns every row.
  QList<SqlRow> query(const QString &sql, const SqlArgs &args = {});
  /// The first column of the first row as an integer; `def` when there is no row. A first value
  /// that is not an integer (also NULL) fails.
  std::optional<qint64> queryInt(const QString &sql, std::optional<qint64> def = std::nullopt,
                                 const SqlArgs &args = {});

  /// The schema version kept in the file (0 for a new file).
  int userVersion();
  void setUserVersion(int version);
  /// True while a transaction is open on the connection.
  bool inTransaction() const;

 private:
  sqlite3 *db_ = nullptr;
};
