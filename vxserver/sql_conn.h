#pragma once
// The server's SQLite connection: statements compiled once and kept, values bound as
// parameters, rows read by column index as plain integers and texts. It stays off QVariant
// rows, whose building costs more than the query on the pull path.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace vxserver {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;

/// A value for a column that may be NULL.
inline SqlValue sqlOpt(const std::optional<std::string> &v) {
  return v ? SqlValue(*v) : SqlValue(nullptr);
}

/// One result row; valid only inside the callback it is handed to.
class SqlRowView {
 public:
  explicit SqlRowView(sqlite3_stmt *s) : s_(s) {}
  int64_t i(int col) const;
  std::string t(int col) const;
  bool null(int col) const;

 private:
  sqlite3_stmt *s_;
};

class SqlConn {
 public:
  static constexpr int kBusyTimeoutMs = 5'000;
  SqlConn() = default;
  ~SqlConn();
  SqlConn(const SqlConn &) = delete;
  SqlConn &operator=(const SqlConn &) = delete;

  void open(const std::string &path);
  /// Runs one statement with `args` bound to its "?"s, calling `row` for each result row.
  /// Returns the number of rows it changed. Throws std::runtime_error with SQLite's message.
  int run(const char *sql, std::initializer_list<SqlValue> args = {},
          const std::function<void(const SqlRowView &)> &row = {});
  /// The first column of the first row, or none without a row.
  std::optional<int64_t> queryInt(const char *sql, std::initializer_list<SqlValue> args = {});
  bool inTransaction() const;

 private:
  sqlite3_stmt *statement(const char *sql);
  sqlite3 *db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt *> kept_;
};

}  // namespace vxserver
