#include "vxserver/sqlite_store.h"

#include <cassert>
#include <stdexcept>

namespace vxserver {

namespace {

constexpr int kSchemaVersion = 6;

// Integer keys are chosen by the program (never "serial"), so the same statements run on
// PostgreSQL; the partial index keeps a deleted item's key free for a new item.
const char *const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE users (uid INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL,"
    " nick TEXT NOT NULL, memo TEXT NOT NULL, db_ts TEXT NOT NULL, test_dev INTEGER NOT NULL,"
    " mts INTEGER NOT NULL)",
    "CREATE TABLE login_cookies (token_hash TEXT PRIMARY KEY, uid INTEGER NOT NULL, cts INTEGER NOT NULL)",
    "CREATE INDEX login_cookies_uid ON login_cookies (uid)",
    "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, uid INTEGER NOT NULL, cookie_hash TEXT NOT NULL,"
    " device TEXT NOT NULL, cts INTEGER NOT NULL)",
    "CREATE INDEX sessions_uid ON sessions (uid)",
    "CREATE TABLE groups (gid INTEGER PRIMARY KEY, kind TEXT NOT NULL, owner INTEGER NOT NULL,"
    " name TEXT NOT NULL, cts INTEGER NOT NULL, mts INTEGER NOT NULL, rev INTEGER NOT NULL,"
    " last_sync_id INTEGER NOT NULL, next_item_id INTEGER NOT NULL)",
    "CREATE INDEX groups_owner ON groups (owner, kind)",
    "CREATE TABLE group_members (gid INTEGER NOT NULL, uid INTEGER NOT NULL, role TEXT NOT NULL,"
    " read_msg_id INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (gid, uid))",
    "CREATE INDEX group_members_uid ON group_members (uid)",
    "CREATE TABLE items (gid INTEGER NOT NULL, item_id INTEGER NOT NULL, type TEXT NOT NULL,"
    " uid TEXT NOT NULL, pid INTEGER NOT NULL, puid TEXT NOT NULL, rev INTEGER NOT NULL,"
    " attr TEXT NOT NULL, data TEXT NOT NULL, d_key TEXT, owner INTEGER NOT NULL, cts INTEGER NOT NULL,"
    " mts INTEGER NOT NULL, deleted INTEGER NOT NULL, last_sync INTEGER NOT NULL,"
    " PRIMARY KEY (gid, item_id))",
    "CREATE UNIQUE INDEX items_live_key ON items (gid, d_key) WHERE deleted = 0 AND d_key IS NOT NULL",
    "CREATE INDEX items_uid ON items (gid, uid)",
    "CREATE TABLE changes (gid INTEGER NOT NULL, sync_id INTEGER NOT NULL, act TEXT NOT NULL,"
    " item_id INTEGER NOT NULL, type TEXT NOT NULL, uid TEXT NOT NULL, pid INTEGER NOT NULL,"
    " puid TEXT NOT NULL, rev INTEGER NOT NULL, attr TEXT NOT NULL, data TEXT NOT NULL,"
    " name TEXT NOT NULL, owner INTEGER NOT NULL, cts INTEGER NOT NULL, mts INTEGER NOT NULL,"
    " bytes INTEGER NOT NULL, PRIMARY KEY (gid, sync_id))",
    "CREATE INDEX changes_item ON changes (gid, item_id)",
    "CREATE TABLE shares (src_gid INTEGER NOT NULL, src_item INTEGER NOT NULL, dst_gid INTEGER NOT NULL,"
    " dst_item INTEGER NOT NULL, PRIMARY KEY (src_gid, src_item, dst_gid))",
    "CREATE TABLE files (fid INTEGER PRIMARY KEY, owner INTEGER NOT NULL, grp_t TEXT NOT NULL,"
    " scope INTEGER NOT NULL, name TEXT NOT NULL, size INTEGER NOT NULL, w INTEGER NOT NULL,"
    " h INTEGER NOT NULL, sha256 TEXT NOT NULL, state TEXT NOT NULL, cts INTEGER NOT NULL)",
    "CREATE INDEX files_owner ON files (owner)",
    "CREATE TABLE transfer_tokens (token_hash TEXT PRIMARY KEY, fid INTEGER NOT NULL, kind TEXT NOT NULL,"
    " expires INTEGER NOT NULL)",
    "CREATE TABLE friends (uid INTEGER NOT NULL, friend_uid INTEGER NOT NULL, cts INTEGER NOT NULL,"
    " PRIMARY KEY (uid, friend_uid))",
    "CREATE TABLE reports (rid INTEGER PRIMARY KEY, uid INTEGER NOT NULL, cts INTEGER NOT NULL)",
    "CREATE TABLE publications (key TEXT PRIMARY KEY, uid TEXT NOT NULL, cts INTEGER NOT NULL,"
    " mts INTEGER NOT NULL, attr TEXT NOT NULL, content TEXT NOT NULL, ser_attr TEXT NOT NULL,"
    " enabled INTEGER NOT NULL, pw_hash TEXT NOT NULL)",
};

// Version 2: the rooms' chat messages.
const char *const kSchema2[] = {
    "CREATE TABLE chat_messages (gid INTEGER NOT NULL, msg_id INTEGER NOT NULL, owner INTEGER NOT NULL,"
    " cts INTEGER NOT NULL, mts INTEGER NOT NULL, attr TEXT NOT NULL, data TEXT NOT NULL,"
    " PRIMARY KEY (gid, msg_id))",
};

const char *kindText(GroupKind k) {
  switch (k) {
    case GroupKind::personal:
      return "personal";
    case GroupKind::room:
      return "room";
    case GroupKind::global:
      return "global";
  }
  return "personal";
}

GroupKind kindOf(const std::string &s) {
  if (s == "room") return GroupKind::room;
  if (s == "global") return GroupKind::global;
  return GroupKind::personal;
}

// Column lists in the order the readers below take them.
#define USER_COLS "uid, email, pw_hash, nick, memo, db_ts, test_dev, mts"
#define GROUP_COLS "gid, kind, owner, name, cts, mts, rev, last_sync_id"
#define ITEM_COLS \
  "gid, item_id, type, uid, pid, puid, rev, attr, data, d_key, owner, cts, mts, deleted, last_sync"
#define CHANGE_COLS \
  "sync_id, act, item_id, type, uid, pid, puid, rev, attr, data, name, owner, cts, mts, bytes"
#define FILE_COLS "fid, owner, grp_t, scope, name, size, w, h, sha256, state, cts"

UserRow userOf(const SqlRowView &r) {
  return {r.i(0), r.t(1), r.t(2), r.t(3), r.t(4), r.t(5), r.i(6) != 0, r.i(7)};
}

GroupRow groupOf(const SqlRowView &r) {
  GroupRow g;
  g.gid = r.i(0);
  g.kind = kindOf(r.t(1));
  g.owner = r.i(2);
  g.name = r.t(3);
  g.cts = r.i(4);
  g.mts = r.i(5);
  g.rev = r.i(6);
  g.lastSyncId = r.i(7);
  return g;
}

ItemRow itemOf(const SqlRowView &r) {
  ItemRow i;
  i.gid = r.i(0);
  i.itemId = r.i(1);
  i.type = r.t(2);
  i.uid = r.t(3);
  i.pid = r.i(4);
  i.puid = r.t(5);
  i.rev = r.i(6);
  i.attr = r.t(7);
  i.data = r.t(8);
  if (!r.null(9)) i.dKey = r.t(9);
  i.owner = r.i(10);
  i.cts = r.i(11);
  i.mts = r.i(12);
  i.deleted = r.i(13) != 0;
  i.lastSync = r.i(14);
  return i;
}

ChangeRow changeOf(const SqlRowView &r, int64_t gid) {
  ChangeRow c;
  c.syncId = r.i(0);
  c.act = r.t(1);
  c.item.gid = gid;
  c.item.itemId = r.i(2);
  c.item.type = r.t(3);
  c.item.uid = r.t(4);
  c.item.pid = r.i(5);
  c.item.puid = r.t(6);
  c.item.rev = r.i(7);
  c.item.attr = r.t(8);
  c.item.data = r.t(9);
  c.name = r.t(10);
  c.item.owner = r.i(11);
  c.item.cts = r.i(12);
  c.item.mts = r.i(13);
  c.item.deleted = c.act == "dt";
  c.item.lastSync = c.syncId;
  c.bytes = r.i(14);
  return c;
}

FileRow fileOf(const SqlRowView &r) {
  return FileRow{r.i(0), r.i(1), r.t(2), r.i(3), r.t(4), r.i(5), r.i(6), r.i(7), r.t(8), r.t(9) == "complete",
                 r.i(10)};
}

// The first row of a query made into a T.
template <class T, class F>
std::optional<T> first(SqlConn &db, const char *sql, std::initializer_list<SqlValue> args, F make) {
  std::optional<T> out;
  db.run(sql, args, [&](const SqlRowView &r) {
    if (!out) out = make(r);
  });
  return out;
}

}  // namespace

SqliteStore::SqliteStore(const std::string &path) {
  db_.open(path);
  db_.run("PRAGMA journal_mode = WAL", {}, [](const SqlRowView &) {});
  db_.run("PRAGMA synchronous = NORMAL");
  migrate();
  pubs_ = std::make_unique<SqlitePubStore>(db_);
}

void SqliteStore::migrate() {
  const int64_t version = db_.queryInt("PRAGMA user_version").value_or(0);
  if (version == kSchemaVersion) return;
  if (version < 0 || version > kSchemaVersion)
    throw std::runtime_error("the server database has an unknown schema version");
  transaction([&] {
    if (version == 0)
      for (const char *sql : kSchema) db_.run(sql);
    if (version <= 1)
      for (const char *sql : kSchema2) db_.run(sql);
    // Version 3: clubs, their members, boards, posts and comments.
    if (version <= 2)
      for (const char *sql : SqliteClubStore::schema()) db_.run(sql);
    // Version 4: each chat message's size, so that a page is cut by size without reading
    // the messages past it; the transfer tokens by their expiry, so that expired ones are
    // dropped without a scan.
    if (version <= 3) {
      db_.run("ALTER TABLE chat_messages ADD COLUMN bytes INTEGER NOT NULL DEFAULT 0");
      db_.run("UPDATE chat_messages SET bytes = length(CAST(attr AS BLOB)) + length(CAST(data AS BLOB))");
      db_.run("CREATE INDEX IF NOT EXISTS transfer_tokens_expires ON transfer_tokens (expires)");
    }
    // Version 5: when each session and each cookie was last used, so that ones left unused
    // expire (and leave the database) instead of opening the account for ever.
    if (version <= 4) {
      for (const char *sql :
           {"ALTER TABLE sessions ADD COLUMN used INTEGER NOT NULL DEFAULT 0",
            "UPDATE sessions SET used = cts", "CREATE INDEX IF NOT EXISTS sessions_used ON sessions (used)",
            "ALTER TABLE login_cookies ADD COLUMN used INTEGER NOT NULL DEFAULT 0",
            "UPDATE login_cookies SET used = cts",
            "CREATE INDEX IF NOT EXISTS login_cookies_used ON login_cookies (used)"})
        db_.run(sql);
    }
    // Version 6: the pending files by when they were asked for, so that abandoned ones are
    // found without a scan of the stored ones.
    if (version <= 5)
      db_.run("CREATE INDEX IF NOT EXISTS files_pending ON files (cts) WHERE state = 'pending'");
  });
  // PRAGMA takes no parameters; the text holds nothing but the constant.
  db_.run("PRAGMA user_version = 6");
  static_assert(kSchemaVersion == 6);
}

void SqliteStore::transaction(const std::function<void()> &work) {
  assert(!db_.inTransaction());
  // IMMEDIATE takes the write lock at once, so a transaction never fails half way for a lock.
  db_.run("BEGIN IMMEDIATE");
  try {
    work();
    db_.run("COMMIT");
  } catch (...) {
    db_.run("ROLLBACK");
    throw;
  }
}

std::optional<std::string> SqliteStore::meta(const std::string &key) {
  return first<std::string>(db_, "SELECT value FROM meta WHERE key = ?", {key},
                            [](const SqlRowView &r) { return r.t(0); });
}

void SqliteStore::setMeta(const std::string &key, const std::string &value) {
  db_.run(
      "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
      {key, value});
}

std::optional<UserRow> SqliteStore::userByEmail(const std::string &email) {
  return first<UserRow>(db_, "SELECT " USER_COLS " FROM users WHERE email = ?", {email}, userOf);
}

std::optional<UserRow> SqliteStore::user(int64_t uid) {
  return first<UserRow>(db_, "SELECT " USER_COLS " FROM users WHERE uid = ?", {uid}, userOf);
}

int64_t SqliteStore::insertUser(const UserRow &u) {
  int64_t uid = u.uid;
  if (uid == 0)
    uid = *db_.queryInt("SELECT COALESCE(MAX(uid), ?) + 1 FROM users WHERE uid >= ?",
                        {kFirstUserId - 1, kFirstUserId});
  db_.run("INSERT INTO users (" USER_COLS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {uid, u.email, u.pwHash, u.nick, u.memo, u.dbTs, int64_t(u.testDev), u.mts});
  return uid;
}

void SqliteStore::setPwHash(int64_t uid, const std::string &hash) {
  db_.run("UPDATE users SET pw_hash = ? WHERE uid = ?", {hash, uid});
}

void SqliteStore::setNick(int64_t uid, const std::string &nick, int64_t mts) {
  db_.run("UPDATE users SET nick = ?, mts = ? WHERE uid = ?", {nick, mts, uid});
}

void SqliteStore::insertCookie(const std::string &hash, int64_t uid, int64_t cts) {
  db_.run("INSERT INTO login_cookies (token_hash, uid, cts, used) VALUES (?, ?, ?, ?)",
          {hash, uid, cts, cts});
}

std::optional<int64_t> SqliteStore::cookieUser(const std::string &hash, int64_t usedSince) {
  return db_.queryInt("SELECT uid FROM login_cookies WHERE token_hash = ? AND used >= ?", {hash, usedSince});
}

void SqliteStore::dropIdleCookies(int64_t usedBefore) {
  db_.run("DELETE FROM login_cookies WHERE used < ?", {usedBefore});
}

void SqliteStore::revokeCookies(int64_t uid, const std::string &keepHash) {
  db_.run("DELETE FROM login_cookies WHERE uid = ? AND token_hash <> ?", {uid, keepHash});
}

void SqliteStore::insertSession(const SessionRow &s, int64_t now) {
  db_.run("INSERT INTO sessions (token_hash, uid, cookie_hash, device, cts, used) VALUES (?, ?, ?, ?, ?, ?)",
          {s.tokenHash, s.uid, s.cookieHash, s.device, now, now});
}

void SqliteStore::touchSession(const std::string &hash, int64_t now) {
  db_.run("UPDATE sessions SET used = ? WHERE token_hash = ?", {now, hash});
  db_.run(
      "UPDATE login_cookies SET used = ? WHERE token_hash = (SELECT cookie_hash FROM sessions WHERE "
      "token_hash = ?)",
      {now, hash});
}

void SqliteStore::dropIdleSessions(int64_t usedBefore) {
  db_.run("DELETE FROM sessions WHERE used < ?", {usedBefore});
}

std::optional<SessionRow> SqliteStore::session(const std::string &hash) {
  return first<SessionRow>(
      db_, "SELECT token_hash, uid, cookie_hash, device, used FROM sessions WHERE token_hash = ?", {hash},
      [](const SqlRowView &r) {
        return SessionRow{r.t(0), r.i(1), r.t(2), r.t(3), r.i(4)};
      });
}

void SqliteStore::bindSession(const std::string &hash, int64_t uid, const std::string &cookieHash) {
  db_.run("UPDATE sessions SET uid = ?, cookie_hash = ? WHERE token_hash = ?", {uid, cookieHash, hash});
}

void SqliteStore::unbindSessions(int64_t uid, const std::string &keepCookieHash) {
  db_.run("UPDATE sessions SET uid = 0, cookie_hash = '' WHERE uid = ? AND cookie_hash <> ?",
          {uid, keepCookieHash});
}

int64_t SqliteStore::insertGroup(const GroupRow &g) {
  int64_t gid = g.gid;
  if (gid == 0) gid = *db_.queryInt("SELECT COALESCE(MAX(gid), ?) + 1 FROM groups", {kFirstGroupId - 1});
  db_.run(
      "INSERT INTO groups (gid, kind, owner, name, cts, mts, rev, last_sync_id, next_item_id) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
      {gid, std::string(kindText(g.kind)), g.owner, g.name, g.cts, g.mts, g.rev, kFirstItemId});
  return gid;
}

void SqliteStore::addMember(int64_t gid, int64_t uid, const std::string &role) {
  db_.run(
      "INSERT INTO group_members (gid, uid, role) VALUES (?, ?, ?) "
      "ON CONFLICT (gid, uid) DO UPDATE SET role = excluded.role",
      {gid, uid, role});
}

std::optional<GroupRow> SqliteStore::group(int64_t gid) {
  return first<GroupRow>(db_, "SELECT " GROUP_COLS " FROM groups WHERE gid = ?", {gid}, groupOf);
}

std::optional<int64_t> SqliteStore::personalGroup(int64_t uid) {
  return db_.queryInt("SELECT gid FROM groups WHERE owner = ? AND kind = 'personal'", {uid});
}

std::optional<int64_t> SqliteStore::globalGroup() {
  return db_.queryInt("SELECT gid FROM groups WHERE kind = 'global' ORDER BY gid LIMIT 1");
}

bool SqliteStore::isMember(int64_t gid, int64_t uid) {
  return db_.queryInt("SELECT 1 FROM group_members WHERE gid = ? AND uid = ?", {gid, uid}).has_value();
}

std::vector<GroupRow> SqliteStore::memberGroups(int64_t uid, GroupKind kind) {
  std::vector<GroupRow> out;
  auto take = [&](const SqlRowView &r) {
    out.push_back(groupOf(r));
    out.back().readMsgId = r.i(8);
  };
  if (kind == GroupKind::global)
    db_.run("SELECT " GROUP_COLS ", 0 FROM groups WHERE kind = 'global' ORDER BY gid", {}, take);
  else
    db_.run(
        "SELECT g.gid, g.kind, g.owner, g.name, g.cts, g.mts, g.rev, g.last_sync_id, m.read_msg_id FROM "
        "groups g "
        "JOIN group_members m ON m.gid = g.gid WHERE m.uid = ? AND g.kind = ? ORDER BY g.gid",
        {uid, std::string(kindText(kind))}, take);
  for (GroupRow &g : out)
    for (int64_t m : members(g.gid)) g.friends += (g.friends.empty() ? "u." : ",u.") + std::to_string(m);
  return out;
}

std::vector<int64_t> SqliteStore::members(int64_t gid) {
  std::vector<int64_t> out;
  db_.run("SELECT uid FROM group_members WHERE gid = ? ORDER BY uid", {gid},
          [&](const SqlRowView &r) { out.push_back(r.i(0)); });
  return out;
}

void SqliteStore::updateGroupHead(int64_t gid, const std::string &name, int64_t mts, int64_t rev) {
  db_.run("UPDATE groups SET name = ?, mts = ?, rev = ? WHERE gid = ?", {name, mts, rev, gid});
}

int64_t SqliteStore::nextSyncId(int64_t gid) {
  const auto id = db_.queryInt(
      "UPDATE groups SET last_sync_id = last_sync_id + 1 WHERE gid = ? RETURNING last_sync_id", {gid});
  if (!id) throw std::runtime_error("no such group");
  return *id;
}

int64_t SqliteStore::nextItemId(int64_t gid) {
  const auto id = db_.queryInt(
      "UPDATE groups SET next_item_id = next_item_id + 1 WHERE gid = ? RETURNING next_item_id - 1", {gid});
  if (!id) throw std::runtime_error("no such group");
  return *id;
}

std::optional<ItemRow> SqliteStore::item(int64_t gid, int64_t itemId) {
  return first<ItemRow>(db_, "SELECT " ITEM_COLS " FROM items WHERE gid = ? AND item_id = ?", {gid, itemId},
                        itemOf);
}

std::optional<ItemRow> SqliteStore::liveItemByKey(int64_t gid, const std::string &dKey) {
  return first<ItemRow>(db_, "SELECT " ITEM_COLS " FROM items WHERE gid = ? AND d_key = ? AND deleted = 0",
                        {gid, dKey}, itemOf);
}

std::optional<ItemRow> SqliteStore::liveItemByUid(int64_t gid, const std::string &uid) {
  return first<ItemRow>(db_, "SELECT " ITEM_COLS " FROM items WHERE gid = ? AND uid = ? AND deleted = 0",
                        {gid, uid}, itemOf);
}

void SqliteStore::upsertItem(const ItemRow &i) {
  db_.run("INSERT INTO items (" ITEM_COLS
          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (gid, item_id) DO UPDATE SET type = excluded.type, uid = excluded.uid, pid = "
          "excluded.pid, "
          "puid = excluded.puid, rev = excluded.rev, attr = excluded.attr, data = excluded.data, "
          "d_key = excluded.d_key, owner = excluded.owner, cts = excluded.cts, mts = excluded.mts, "
          "deleted = excluded.deleted, last_sync = excluded.last_sync",
          {i.gid, i.itemId, i.type, i.uid, i.pid, i.puid, i.rev, i.attr, i.data, sqlOpt(i.dKey), i.owner,
           i.cts, i.mts, int64_t(i.deleted), i.lastSync});
}

void SqliteStore::insertChange(const ChangeRow &c) {
  const ItemRow &i = c.item;
  db_.run("INSERT INTO changes (gid, " CHANGE_COLS
          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {i.gid, c.syncId, c.act, i.itemId, i.type, i.uid, i.pid, i.puid, i.rev, i.attr, i.data, c.name,
           i.owner, i.cts, i.mts, c.bytes});
}

namespace {

// Reads change rows into `out` until `maxBytes` is reached: the row that would pass it is left
// out, unless it is the first.
std::function<void(const SqlRowView &)> takeChangesUpTo(std::vector<ChangeRow> &out, int64_t gid,
                                                        int64_t maxBytes) {
  return [&out, gid, maxBytes, bytes = int64_t(0), full = false](const SqlRowView &r) mutable {
    if (full) return;
    const int64_t b = r.i(14);
    if (!out.empty() && bytes + b > maxBytes) {
      full = true;
      return;
    }
    bytes += b;
    out.push_back(changeOf(r, gid));
  };
}

}  // namespace

std::vector<ChangeRow> SqliteStore::changesAfter(int64_t gid, int64_t afterSyncId, int64_t maxRows,
                                                 int64_t maxBytes) {
  std::vector<ChangeRow> out;
  db_.run("SELECT " CHANGE_COLS " FROM changes WHERE gid = ? AND sync_id > ? ORDER BY sync_id LIMIT ?",
          {gid, afterSyncId, maxRows}, takeChangesUpTo(out, gid, maxBytes));
  return out;
}

GapSize SqliteStore::gapAfter(int64_t gid, int64_t afterSyncId, int64_t rowCap) {
  GapSize g;
  db_.run(
      "SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM (SELECT bytes FROM changes WHERE gid = ? AND sync_id > "
      "? "
      "ORDER BY sync_id LIMIT ?) AS gap",
      {gid, afterSyncId, rowCap + 1}, [&](const SqlRowView &r) {
        g = {r.i(0), r.i(1)};
      });
  return g;
}

std::vector<ChangeRow> SqliteStore::history(int64_t gid, int64_t itemId, int64_t rev, int64_t maxRows,
                                            int64_t maxBytes) {
  std::vector<ChangeRow> out;
  db_.run("SELECT " CHANGE_COLS
          " FROM changes WHERE gid = ? AND item_id = ? AND act <> 'dt' AND (? < 0 OR rev = ?)"
          " ORDER BY sync_id DESC LIMIT ?",
          {gid, itemId, rev, rev, maxRows}, takeChangesUpTo(out, gid, maxBytes));
  return out;
}

std::optional<int64_t> SqliteStore::itemCreator(int64_t gid, int64_t itemId) {
  return db_.queryInt("SELECT owner FROM changes WHERE gid = ? AND item_id = ? ORDER BY sync_id LIMIT 1",
                      {gid, itemId});
}

int64_t SqliteStore::insertFile(const FileRow &f) {
  const int64_t fid = *db_.queryInt("SELECT COALESCE(MAX(fid), 0) + 1 FROM files");
  db_.run("INSERT INTO files (" FILE_COLS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 'pending', ?)",
          {fid, f.owner, f.grpT, f.scope, f.name, f.size, f.w, f.h, f.cts});
  return fid;
}

std::optional<FileRow> SqliteStore::file(int64_t fid) {
  return first<FileRow>(db_, "SELECT " FILE_COLS " FROM files WHERE fid = ?", {fid}, fileOf);
}

void SqliteStore::completeFile(int64_t fid, int64_t size, const std::string &sha256) {
  db_.run("UPDATE files SET state = 'complete', size = ?, sha256 = ? WHERE fid = ?", {size, sha256, fid});
}

int64_t SqliteStore::usedBytes(int64_t owner) {
  return db_.queryInt("SELECT COALESCE(SUM(size), 0) FROM files WHERE owner = ?", {owner}).value_or(0);
}

void SqliteStore::dropExpiredTransferTokens(int64_t now) {
  db_.run("DELETE FROM transfer_tokens WHERE expires < ?", {now});
}

void SqliteStore::abandonPendingFiles(int64_t askedBefore) {
  db_.run("UPDATE files SET state = 'abandoned', size = 0 WHERE state = 'pending' AND cts < ?",
          {askedBefore});
}

void SqliteStore::insertTransferToken(const std::string &hash, const TransferToken &t) {
  db_.run("INSERT INTO transfer_tokens (token_hash, fid, kind, expires) VALUES (?, ?, ?, ?)",
          {hash, t.fid, t.kind, t.expires});
}

std::optional<TransferToken> SqliteStore::takeTransferToken(const std::string &hash) {
  return first<TransferToken>(db_,
                              "DELETE FROM transfer_tokens WHERE token_hash = ? RETURNING fid, kind, expires",
                              {hash}, [](const SqlRowView &r) {
                                return TransferToken{r.i(0), r.t(1), r.i(2)};
                              });
}

std::optional<TransferToken> SqliteStore::transferToken(const std::string &hash) {
  return first<TransferToken>(db_, "SELECT fid, kind, expires FROM transfer_tokens WHERE token_hash = ?",
                              {hash}, [](const SqlRowView &r) {
                                return TransferToken{r.i(0), r.t(1), r.i(2)};
                              });
}

void SqliteStore::insertChatMsg(const ChatMsgRow &m) {
  db_.run(
      "INSERT INTO chat_messages (gid, msg_id, owner, cts, mts, attr, data, bytes) VALUES (?, ?, ?, ?, ?, ?, "
      "?, "
      "?)",
      {m.gid, m.msgId, m.owner, m.cts, m.mts, m.attr, m.data, int64_t(m.attr.size() + m.data.size())});
}

ChatPage SqliteStore::chatMsgsAfter(int64_t gid, int64_t afterId, int64_t maxRows, int64_t maxBytes) {
  ChatPage page;
  int64_t bytes = 0;
  // One row past the page tells whether another page follows.
  db_.run(
      "SELECT msg_id, owner, cts, mts, bytes FROM chat_messages WHERE gid = ? AND msg_id > ? ORDER BY msg_id "
      "LIMIT ?",
      {gid, afterId, maxRows + 1}, [&](const SqlRowView &r) {
        if (!page.last) return;
        const int64_t b = r.i(4);
        if (int64_t(page.msgs.size()) == maxRows || (!page.msgs.empty() && bytes + b > maxBytes)) {
          page.last = false;
          return;
        }
        bytes += b;
        page.msgs.push_back({gid, r.i(0), r.i(1), r.i(2), r.i(3), {}, {}});
      });
  // The texts of the page's rows only: a row past the cap is never read whole.
  for (ChatMsgRow &m : page.msgs)
    db_.run("SELECT attr, data FROM chat_messages WHERE gid = ? AND msg_id = ?", {gid, m.msgId},
            [&](const SqlRowView &r) {
              m.attr = r.t(0);
              m.data = r.t(1);
            });
  return page;
}

std::vector<UserRow> SqliteStore::friends(int64_t uid) {
  std::vector<UserRow> out;
  db_.run(
      "SELECT u.uid, u.email, u.pw_hash, u.nick, u.memo, u.db_ts, u.test_dev, u.mts FROM friends f "
      "JOIN users u ON u.uid = f.friend_uid WHERE f.uid = ? ORDER BY u.uid",
      {uid}, [&](const SqlRowView &r) { out.push_back(userOf(r)); });
  return out;
}

bool SqliteStore::areFriends(int64_t a, int64_t b) {
  return db_.queryInt("SELECT 1 FROM friends WHERE uid = ? AND friend_uid = ?", {a, b}).has_value();
}

void SqliteStore::setFriends(int64_t a, int64_t b, int64_t cts) {
  for (const auto &[from, to] : {std::pair{a, b}, std::pair{b, a}})
    db_.run("INSERT OR IGNORE INTO friends (uid, friend_uid, cts) VALUES (?, ?, ?)", {from, to, cts});
}

void SqliteStore::unsetFriends(int64_t a, int64_t b) {
  db_.run("DELETE FROM friends WHERE (uid = ? AND friend_uid = ?) OR (uid = ? AND friend_uid = ?)",
          {a, b, b, a});
}

bool SqliteStore::shareRoom(int64_t gid, int64_t a, int64_t b) {
  return db_.queryInt(
                "SELECT COUNT(*) FROM group_members m JOIN groups g ON g.gid = m.gid WHERE m.gid = ? "
                "AND g.kind = 'room' AND m.uid IN (?, ?)",
                {gid, a, b})
             .value_or(0) == (a == b ? 1 : 2);
}

int64_t SqliteStore::insertReport(int64_t uid, int64_t cts) {
  const int64_t rid = *db_.queryInt("SELECT COALESCE(MAX(rid), 0) + 1 FROM reports");
  db_.run("INSERT INTO reports (rid, uid, cts) VALUES (?, ?, ?)", {rid, uid, cts});
  return rid;
}

void SqliteStore::insertPublication(const PublicationRow &p) {
  db_.run(
      "INSERT INTO publications (key, uid, cts, mts, attr, content, ser_attr, enabled, pw_hash) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '') ON CONFLICT (key) DO NOTHING",
      {p.key, p.uid, p.cts, p.mts, p.attr, p.content, p.serAttr, int64_t(p.enabled)});
}

void SqliteStore::setPublicationAttr(const std::string &key, const std::string &attr, int64_t mts) {
  db_.run("UPDATE publications SET attr = ?, mts = ? WHERE key = ?", {attr, mts, key});
}

std::optional<PublicationRow> SqliteStore::publication(const std::string &key) {
  return first<PublicationRow>(
      db_, "SELECT key, uid, cts, mts, attr, content, ser_attr, enabled FROM publications WHERE key = ?",
      {key}, [](const SqlRowView &r) {
        return PublicationRow{r.t(0), r.t(1), r.i(2), r.i(3), r.t(4), r.t(5), r.t(6), r.i(7) != 0};
      });
}

}  // namespace vxserver
