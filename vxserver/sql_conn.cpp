#include "vxserver/sql_conn.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vxserver {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *sql) {
  throw std::runtime_error(std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : "out of memory") + " [" +
                           sql + "]");
}

// Resets and unbinds a kept statement however its run ends.
struct Reset {
  sqlite3_stmt *s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

int64_t SqlRowView::i(int col) const {
  return sqlite3_column_int64(s_, col);
}

std::string SqlRowView::t(int col) const {
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s_, col));
  return p ? std::string(p, size_t(sqlite3_column_bytes(s_, col))) : std::string();
}

bool SqlRowView::null(int col) const {
  return sqlite3_column_type(s_, col) == SQLITE_NULL;
}

SqlConn::~SqlConn() {
  for (auto &[sql, s] : kept_) sqlite3_finalize(s);
  if (db_) sqlite3_close(db_);
}

void SqlConn::open(const std::string &path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("sqlite: cannot open the database: " + why);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

sqlite3_stmt *SqlConn::statement(const char *sql) {
  auto it = kept_.find(sql);
  if (it != kept_.end()) return it->second;
  sqlite3_stmt *s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail(db_, sql);
  kept_.emplace(sql, s);
  return s;
}

int SqlConn::run(const char *sql, std::initializer_list<SqlValue> args,
                 const std::function<void(const SqlRowView &)> &row) {
  sqlite3_stmt *s = statement(sql);
  Reset reset{s};
  if (int(args.size()) != sqlite3_bind_parameter_count(s))
    throw std::runtime_error(std::string("sqlite: wrong number of values [") + sql + "]");
  int n = 1;
  for (const SqlValue &v : args) {
    int rc = SQLITE_OK;
    if (const int64_t *i = std::get_if<int64_t>(&v))
      rc = sqlite3_bind_int64(s, n, *i);
    else if (const std::string *t = std::get_if<std::string>(&v))
      rc = sqlite3_bind_text(s, n, t->data(), int(t->size()), SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_null(s, n);
    if (rc != SQLITE_OK) fail(db_, sql);
    ++n;
  }
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, sql);
    if (row) row(SqlRowView(s));
  }
  return sqlite3_changes(db_);
}

std::optional<int64_t> SqlConn::queryInt(const char *sql, std::initializer_list<SqlValue> args) {
  std::optional<int64_t> out;
  run(sql, args, [&](const SqlRowView &r) {
    if (!out) out = r.i(0);
  });
  return out;
}

bool SqlConn::inTransaction() const {
  return db_ && !sqlite3_get_autocommit(db_);
}

}  // namespace vxserver
