#include "vxserver/sqlite_pub_store.h"

namespace vxserver {

namespace {

#define PUB_COLS "key, gid, item_id, owner, enabled, pw_hash, is_demo, is_web_page, is_edit, cts, mts, links"

NotePubRow pubOf(const SqlRowView &r) {
  NotePubRow p{r.t(0),      r.i(1),      r.i(2),      r.i(3), r.i(4) != 0, r.t(5),
               r.i(6) != 0, r.i(7) != 0, r.i(8) != 0, r.i(9), r.i(10)};
  if (!r.null(11)) p.links = r.t(11);
  return p;
}

std::optional<NotePubRow> firstPub(SqlConn &db, const char *sql, std::initializer_list<SqlValue> args) {
  std::optional<NotePubRow> out;
  db.run(sql, args, [&](const SqlRowView &r) {
    if (!out) out = pubOf(r);
  });
  return out;
}

}  // namespace

SqlitePubStore::SqlitePubStore(SqlConn &db) : db_(db) {
  db_.run(
      "CREATE TABLE IF NOT EXISTS note_publications (key TEXT PRIMARY KEY, gid INTEGER NOT NULL,"
      " item_id INTEGER NOT NULL, owner INTEGER NOT NULL, enabled INTEGER NOT NULL, pw_hash TEXT NOT NULL,"
      " is_demo INTEGER NOT NULL, is_web_page INTEGER NOT NULL, is_edit INTEGER NOT NULL,"
      " cts INTEGER NOT NULL, mts INTEGER NOT NULL, links TEXT, UNIQUE (gid, item_id))");
  // A table made before the links were recorded gains the column, empty (NULL) in its rows.
  if (db_.queryInt("SELECT COUNT(*) FROM pragma_table_info('note_publications') WHERE name = 'links'")
          .value_or(0) == 0)
    db_.run("ALTER TABLE note_publications ADD COLUMN links TEXT");
}

std::optional<NotePubRow> SqlitePubStore::pubOfItem(int64_t gid, int64_t itemId) {
  return firstPub(db_, "SELECT " PUB_COLS " FROM note_publications WHERE gid = ? AND item_id = ?",
                  {gid, itemId});
}

std::optional<NotePubRow> SqlitePubStore::pubByKey(const std::string &key) {
  return firstPub(db_, "SELECT " PUB_COLS " FROM note_publications WHERE key = ?", {key});
}

void SqlitePubStore::putPub(const NotePubRow &p) {
  db_.run("INSERT INTO note_publications (" PUB_COLS
          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
          " ON CONFLICT (key) DO UPDATE SET owner = excluded.owner, enabled = excluded.enabled,"
          " pw_hash = excluded.pw_hash, is_demo = excluded.is_demo, is_web_page = excluded.is_web_page,"
          " is_edit = excluded.is_edit, mts = excluded.mts, links = excluded.links",
          {p.key, p.gid, p.itemId, p.owner, int64_t(p.enabled), p.pwHash, int64_t(p.isDemo),
           int64_t(p.isWebPage), int64_t(p.isEdit), p.cts, p.mts, sqlOpt(p.links)});
}

}  // namespace vxserver
