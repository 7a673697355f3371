#include "vxserver/sqlite_store.h"

#include <cassert>

namespace vxserver {

namespace {

constexpr int kSchemaVersion = 1;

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

QString q(const std::string &s) {
  return QString::fromStdString(s);
}
QString q(const char *s) {
  return QString::fromUtf8(s);
}
std::string str(const SqlRow &r, const char *col) {
  return r.value(q(col)).toString().toStdString();
}
int64_t num(const SqlRow &r, const char *col) {
  return r.value(q(col)).toLongLong();
}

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

UserRow userOf(const SqlRow &r) {
  return {num(r, "uid"),  str(r, "email"), str(r, "pw_hash"),       str(r, "nick"),
          str(r, "memo"), str(r, "db_ts"), num(r, "test_dev") != 0, num(r, "mts")};
}

GroupRow groupOf(const SqlRow &r) {
  GroupRow g;
  g.gid = num(r, "gid");
  g.kind = kindOf(str(r, "kind"));
  g.owner = num(r, "owner");
  g.name = str(r, "name");
  g.cts = num(r, "cts");
  g.mts = num(r, "mts");
  g.rev = num(r, "rev");
  g.lastSyncId = num(r, "last_sync_id");
  return g;
}

ItemRow itemOf(const SqlRow &r) {
  ItemRow i;
  i.gid = num(r, "gid");
  i.itemId = num(r, "item_id");
  i.type = str(r, "type");
  i.uid = str(r, "uid");
  i.pid = num(r, "pid");
  i.puid = str(r, "puid");
  i.rev = num(r, "rev");
  i.attr = str(r, "attr");
  i.data = str(r, "data");
  const QVariant key = r.value(q("d_key"));
  if (!key.isNull()) i.dKey = key.toString().toStdString();
  i.owner = num(r, "owner");
  i.cts = num(r, "cts");
  i.mts = num(r, "mts");
  i.deleted = num(r, "deleted") != 0;
  i.lastSync = num(r, "last_sync");
  return i;
}

ChangeRow changeOf(const SqlRow &r, int64_t gid) {
  ChangeRow c;
  c.syncId = num(r, "sync_id");
  c.act = str(r, "act");
  c.item.gid = gid;
  c.item.itemId = num(r, "item_id");
  c.item.type = str(r, "type");
  c.item.uid = str(r, "uid");
  c.item.pid = num(r, "pid");
  c.item.puid = str(r, "puid");
  c.item.rev = num(r, "rev");
  c.item.attr = str(r, "attr");
  c.item.data = str(r, "data");
  c.item.owner = num(r, "owner");
  c.item.cts = num(r, "cts");
  c.item.mts = num(r, "mts");
  c.item.deleted = c.act == "dt";
  c.item.lastSync = c.syncId;
  c.name = str(r, "name");
  c.bytes = num(r, "bytes");
  return c;
}

template <class T, class F>
std::optional<T> first(const QList<SqlRow> &rows, F make) {
  if (rows.isEmpty()) return std::nullopt;
  return make(rows.front());
}

const char *const kChangeColumns =
    "sync_id, act, item_id, type, uid, pid, puid, rev, attr, data, name, owner, cts, mts, bytes";

}  // namespace

SqliteStore::SqliteStore(const std::string &path) {
  db_.open(q(path));
  db_.query(q("PRAGMA journal_mode = WAL"));
  db_.execute(q("PRAGMA synchronous = NORMAL"));
  db_.execute(q("PRAGMA foreign_keys = ON"));
  migrate();
}

void SqliteStore::migrate() {
  const int version = db_.userVersion();
  if (version == kSchemaVersion) return;
  if (version != 0) throw SqlError("the server database has an unknown schema version");
  transaction([&] {
    for (const char *sql : kSchema) db_.execute(q(sql));
  });
  db_.setUserVersion(kSchemaVersion);
}

void SqliteStore::transaction(const std::function<void()> &work) {
  assert(!db_.inTransaction());
  // IMMEDIATE takes the write lock at once, so a transaction never fails half way for a lock.
  db_.execute(q("BEGIN IMMEDIATE"));
  try {
    work();
    db_.execute(q("COMMIT"));
  } catch (...) {
    db_.execute(q("ROLLBACK"));
    throw;
  }
}

std::optional<std::string> SqliteStore::meta(const std::string &key) {
  return first<std::string>(db_.query(q("SELECT value FROM meta WHERE key = ?"), {q(key)}),
                            [](const SqlRow &r) { return str(r, "value"); });
}

void SqliteStore::setMeta(const std::string &key, const std::string &value) {
  db_.execute(q("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
                "excluded.value"),
              {q(key), q(value)});
}

std::optional<UserRow> SqliteStore::userByEmail(const std::string &email) {
  return first<UserRow>(db_.query(q("SELECT * FROM users WHERE email = ?"), {q(email)}), userOf);
}

std::optional<UserRow> SqliteStore::user(int64_t uid) {
  return first<UserRow>(db_.query(q("SELECT * FROM users WHERE uid = ?"), {qint64(uid)}), userOf);
}

int64_t SqliteStore::insertUser(const UserRow &u) {
  int64_t uid = u.uid;
  if (uid == 0)
    uid = *db_.queryInt(q("SELECT COALESCE(MAX(uid), ?) + 1 FROM users WHERE uid >= ?"), 0,
                        {qint64(kFirstUserId - 1), qint64(kFirstUserId)});
  db_.execute(
      q("INSERT INTO users (uid, email, pw_hash, nick, memo, db_ts, test_dev, mts) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?)"),
      {qint64(uid), q(u.email), q(u.pwHash), q(u.nick), q(u.memo), q(u.dbTs), int(u.testDev), qint64(u.mts)});
  return uid;
}

void SqliteStore::setPwHash(int64_t uid, const std::string &hash) {
  db_.execute(q("UPDATE users SET pw_hash = ? WHERE uid = ?"), {q(hash), qint64(uid)});
}

void SqliteStore::setNick(int64_t uid, const std::string &nick, int64_t mts) {
  db_.execute(q("UPDATE users SET nick = ?, mts = ? WHERE uid = ?"), {q(nick), qint64(mts), qint64(uid)});
}

void SqliteStore::insertCookie(const std::string &hash, int64_t uid, int64_t cts) {
  db_.execute(q("INSERT INTO login_cookies (token_hash, uid, cts) VALUES (?, ?, ?)"),
              {q(hash), qint64(uid), qint64(cts)});
}

std::optional<int64_t> SqliteStore::cookieUser(const std::string &hash) {
  return db_.queryInt(q("SELECT uid FROM login_cookies WHERE token_hash = ?"), std::nullopt, {q(hash)});
}

void SqliteStore::revokeCookies(int64_t uid, const std::string &keepHash) {
  db_.execute(q("DELETE FROM login_cookies WHERE uid = ? AND token_hash <> ?"), {qint64(uid), q(keepHash)});
}

void SqliteStore::insertSession(const SessionRow &s, int64_t now) {
  db_.execute(q("INSERT INTO sessions (token_hash, uid, cookie_hash, device, cts) VALUES (?, ?, ?, ?, ?)"),
              {q(s.tokenHash), qint64(s.uid), q(s.cookieHash), q(s.device), qint64(now)});
}

std::optional<SessionRow> SqliteStore::session(const std::string &hash) {
  return first<SessionRow>(
      db_.query(q("SELECT * FROM sessions WHERE token_hash = ?"), {q(hash)}), [](const SqlRow &r) {
        return SessionRow{str(r, "token_hash"), num(r, "uid"), str(r, "cookie_hash"), str(r, "device")};
      });
}

void SqliteStore::bindSession(const std::string &hash, int64_t uid, const std::string &cookieHash) {
  db_.execute(q("UPDATE sessions SET uid = ?, cookie_hash = ? WHERE token_hash = ?"),
              {qint64(uid), q(cookieHash), q(hash)});
}

void SqliteStore::unbindSessions(int64_t uid, const std::string &keepCookieHash) {
  db_.execute(q("UPDATE sessions SET uid = 0, cookie_hash = '' WHERE uid = ? AND cookie_hash <> ?"),
              {qint64(uid), q(keepCookieHash)});
}

int64_t SqliteStore::insertGroup(const GroupRow &g) {
  int64_t gid = g.gid;
  if (gid == 0)
    gid = *db_.queryInt(q("SELECT COALESCE(MAX(gid), ?) + 1 FROM groups"), 0, {qint64(kFirstGroupId - 1)});
  db_.execute(q("INSERT INTO groups (gid, kind, owner, name, cts, mts, rev, last_sync_id, next_item_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
              {qint64(gid), q(kindText(g.kind)), qint64(g.owner), q(g.name), qint64(g.cts), qint64(g.mts),
               qint64(g.rev), qint64(kFirstItemId)});
  return gid;
}

void SqliteStore::addMember(int64_t gid, int64_t uid, const std::string &role) {
  db_.execute(q("INSERT INTO group_members (gid, uid, role) VALUES (?, ?, ?) ON CONFLICT (gid, uid) DO "
                "UPDATE SET role = excluded.role"),
              {qint64(gid), qint64(uid), q(role)});
}

std::optional<GroupRow> SqliteStore::group(int64_t gid) {
  return first<GroupRow>(db_.query(q("SELECT * FROM groups WHERE gid = ?"), {qint64(gid)}), groupOf);
}

std::optional<int64_t> SqliteStore::personalGroup(int64_t uid) {
  return db_.queryInt(q("SELECT gid FROM groups WHERE owner = ? AND kind = 'personal'"), std::nullopt,
                      {qint64(uid)});
}

std::optional<int64_t> SqliteStore::globalGroup() {
  return db_.queryInt(q("SELECT gid FROM groups WHERE kind = 'global' ORDER BY gid LIMIT 1"));
}

bool SqliteStore::isMember(int64_t gid, int64_t uid) {
  return db_
      .queryInt(q("SELECT 1 FROM group_members WHERE gid = ? AND uid = ?"), std::nullopt,
                {qint64(gid), qint64(uid)})
      .has_value();
}

std::vector<GroupRow> SqliteStore::memberGroups(int64_t uid, GroupKind kind) {
  std::vector<GroupRow> out;
  const QList<SqlRow> rows =
      kind == GroupKind::global
          ? db_.query(q("SELECT g.*, 0 AS read_msg_id FROM groups g WHERE g.kind = 'global' ORDER BY g.gid"))
          : db_.query(q("SELECT g.*, m.read_msg_id FROM groups g JOIN group_members m ON m.gid = g.gid "
                        "WHERE m.uid = ? AND g.kind = ? ORDER BY g.gid"),
                      {qint64(uid), q(kindText(kind))});
  for (const SqlRow &r : rows) {
    GroupRow g = groupOf(r);
    g.readMsgId = num(r, "read_msg_id");
    std::string friends;
    for (int64_t m : members(g.gid)) friends += (friends.empty() ? "u." : ",u.") + std::to_string(m);
    g.friends = friends;
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<int64_t> SqliteStore::members(int64_t gid) {
  std::vector<int64_t> out;
  for (const SqlRow &r :
       db_.query(q("SELECT uid FROM group_members WHERE gid = ? ORDER BY uid"), {qint64(gid)}))
    out.push_back(num(r, "uid"));
  return out;
}

int64_t SqliteStore::nextSyncId(int64_t gid) {
  const auto id = db_.queryInt(
      q("UPDATE groups SET last_sync_id = last_sync_id + 1 WHERE gid = ? RETURNING last_sync_id"),
      std::nullopt, {qint64(gid)});
  if (!id) throw SqlError("no such group");
  return *id;
}

int64_t SqliteStore::nextItemId(int64_t gid) {
  const auto id = db_.queryInt(
      q("UPDATE groups SET next_item_id = next_item_id + 1 WHERE gid = ? RETURNING next_item_id - 1"),
      std::nullopt, {qint64(gid)});
  if (!id) throw SqlError("no such group");
  return *id;
}

std::optional<ItemRow> SqliteStore::item(int64_t gid, int64_t itemId) {
  return first<ItemRow>(
      db_.query(q("SELECT * FROM items WHERE gid = ? AND item_id = ?"), {qint64(gid), qint64(itemId)}),
      itemOf);
}

std::optional<ItemRow> SqliteStore::liveItemByKey(int64_t gid, const std::string &dKey) {
  return first<ItemRow>(
      db_.query(q("SELECT * FROM items WHERE gid = ? AND d_key = ? AND deleted = 0"), {qint64(gid), q(dKey)}),
      itemOf);
}

void SqliteStore::upsertItem(const ItemRow &i) {
  db_.execute(
      q("INSERT INTO items (gid, item_id, type, uid, pid, puid, rev, attr, data, d_key, owner, cts, mts, "
        "deleted, last_sync) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (gid, item_id) "
        "DO UPDATE SET type = excluded.type, uid = excluded.uid, pid = excluded.pid, puid = excluded.puid, "
        "rev = excluded.rev, attr = excluded.attr, data = excluded.data, d_key = excluded.d_key, "
        "owner = excluded.owner, cts = excluded.cts, mts = excluded.mts, deleted = excluded.deleted, "
        "last_sync = excluded.last_sync"),
      {qint64(i.gid), qint64(i.itemId), q(i.type), q(i.uid), qint64(i.pid), q(i.puid), qint64(i.rev),
       q(i.attr), q(i.data), i.dKey ? QVariant(q(*i.dKey)) : QVariant(), qint64(i.owner), qint64(i.cts),
       qint64(i.mts), int(i.deleted), qint64(i.lastSync)});
}

void SqliteStore::insertChange(const ChangeRow &c) {
  const ItemRow &i = c.item;
  db_.execute(
      q("INSERT INTO changes (gid, sync_id, act, item_id, type, uid, pid, puid, rev, attr, data, name, "
        "owner, cts, mts, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {qint64(i.gid), qint64(c.syncId), q(c.act), qint64(i.itemId), q(i.type), q(i.uid), qint64(i.pid),
       q(i.puid), qint64(i.rev), q(i.attr), q(i.data), q(c.name), qint64(i.owner), qint64(i.cts),
       qint64(i.mts), qint64(c.bytes)});
}

std::vector<ChangeRow> SqliteStore::changesAfter(int64_t gid, int64_t afterSyncId, int64_t maxRows,
                                                 int64_t maxBytes) {
  std::vector<ChangeRow> out;
  int64_t bytes = 0;
  for (const SqlRow &r : db_.query(q(std::string("SELECT ") + kChangeColumns +
                                     " FROM changes WHERE gid = ? AND sync_id > ? ORDER BY sync_id LIMIT ?"),
                                   {qint64(gid), qint64(afterSyncId), qint64(maxRows)})) {
    ChangeRow c = changeOf(r, gid);
    if (!out.empty() && bytes + c.bytes > maxBytes) break;
    bytes += c.bytes;
    out.push_back(std::move(c));
  }
  return out;
}

GapSize SqliteStore::gapAfter(int64_t gid, int64_t afterSyncId, int64_t rowCap) {
  const QList<SqlRow> rows =
      db_.query(q("SELECT COUNT(*) AS n, COALESCE(SUM(bytes), 0) AS b FROM (SELECT bytes FROM changes WHERE "
                  "gid = ? AND sync_id > ? ORDER BY sync_id LIMIT ?) AS gap"),
                {qint64(gid), qint64(afterSyncId), qint64(rowCap + 1)});
  return {num(rows.front(), "n"), num(rows.front(), "b")};
}

std::vector<ChangeRow> SqliteStore::history(int64_t gid, int64_t itemId) {
  std::vector<ChangeRow> out;
  for (const SqlRow &r :
       db_.query(q(std::string("SELECT ") + kChangeColumns +
                   " FROM changes WHERE gid = ? AND item_id = ? AND act <> 'dt' ORDER BY sync_id"),
                 {qint64(gid), qint64(itemId)}))
    out.push_back(changeOf(r, gid));
  return out;
}

int64_t SqliteStore::insertFile(const FileRow &f) {
  const int64_t fid = *db_.queryInt(q("SELECT COALESCE(MAX(fid), 0) + 1 FROM files"), 0);
  db_.execute(
      q("INSERT INTO files (fid, owner, grp_t, scope, name, size, w, h, sha256, state, cts) VALUES (?, "
        "?, ?, ?, ?, ?, ?, ?, '', 'pending', ?)"),
      {qint64(fid), qint64(f.owner), q(f.grpT), qint64(f.scope), q(f.name), qint64(f.size), qint64(f.w),
       qint64(f.h), qint64(f.cts)});
  return fid;
}

std::optional<FileRow> SqliteStore::file(int64_t fid) {
  return first<FileRow>(
      db_.query(q("SELECT * FROM files WHERE fid = ?"), {qint64(fid)}), [](const SqlRow &r) {
        return FileRow{
            num(r, "fid"),  num(r, "owner"), str(r, "grp_t"), num(r, "scope"),  str(r, "name"),
            num(r, "size"), num(r, "w"),     num(r, "h"),     str(r, "sha256"), str(r, "state") == "complete",
            num(r, "cts")};
      });
}

void SqliteStore::completeFile(int64_t fid, int64_t size, const std::string &sha256) {
  db_.execute(q("UPDATE files SET state = 'complete', size = ?, sha256 = ? WHERE fid = ?"),
              {qint64(size), q(sha256), qint64(fid)});
}

int64_t SqliteStore::usedBytes(int64_t owner) {
  return *db_.queryInt(q("SELECT COALESCE(SUM(size), 0) FROM files WHERE owner = ?"), 0, {qint64(owner)});
}

void SqliteStore::insertTransferToken(const std::string &hash, const TransferToken &t) {
  db_.execute(q("INSERT INTO transfer_tokens (token_hash, fid, kind, expires) VALUES (?, ?, ?, ?)"),
              {q(hash), qint64(t.fid), q(t.kind), qint64(t.expires)});
}

std::optional<TransferToken> SqliteStore::takeTransferToken(const std::string &hash) {
  return first<TransferToken>(
      db_.query(q("DELETE FROM transfer_tokens WHERE token_hash = ? RETURNING fid, kind, expires"),
                {q(hash)}),
      [](const SqlRow &r) {
        return TransferToken{num(r, "fid"), str(r, "kind"), num(r, "expires")};
      });
}

std::vector<UserRow> SqliteStore::friends(int64_t uid) {
  std::vector<UserRow> out;
  for (const SqlRow &r : db_.query(q("SELECT u.* FROM friends f JOIN users u ON u.uid = f.friend_uid WHERE "
                                     "f.uid = ? ORDER BY u.uid"),
                                   {qint64(uid)}))
    out.push_back(userOf(r));
  return out;
}

bool SqliteStore::areFriends(int64_t a, int64_t b) {
  return db_
      .queryInt(q("SELECT 1 FROM friends WHERE uid = ? AND friend_uid = ?"), std::nullopt,
                {qint64(a), qint64(b)})
      .has_value();
}

bool SqliteStore::shareRoom(int64_t gid, int64_t a, int64_t b) {
  return db_.queryInt(q("SELECT COUNT(*) FROM group_members m JOIN groups g ON g.gid = m.gid WHERE m.gid = ? "
                        "AND g.kind = 'room' AND m.uid IN (?, ?)"),
                      0, {qint64(gid), qint64(a), qint64(b)})
             .value_or(0) == (a == b ? 1 : 2);
}

int64_t SqliteStore::insertReport(int64_t uid, int64_t cts) {
  const int64_t rid = *db_.queryInt(q("SELECT COALESCE(MAX(rid), 0) + 1 FROM reports"), 0);
  db_.execute(q("INSERT INTO reports (rid, uid, cts) VALUES (?, ?, ?)"),
              {qint64(rid), qint64(uid), qint64(cts)});
  return rid;
}

void SqliteStore::insertPublication(const PublicationRow &p) {
  db_.execute(q("INSERT INTO publications (key, uid, cts, mts, attr, content, ser_attr, enabled, pw_hash) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '') ON CONFLICT (key) DO NOTHING"),
              {q(p.key), q(p.uid), qint64(p.cts), qint64(p.mts), q(p.attr), q(p.content), q(p.serAttr),
               int(p.enabled)});
}

std::optional<PublicationRow> SqliteStore::publication(const std::string &key) {
  return first<PublicationRow>(
      db_.query(q("SELECT * FROM publications WHERE key = ?"), {q(key)}), [](const SqlRow &r) {
        return PublicationRow{str(r, "key"),  str(r, "uid"),     num(r, "cts"),      num(r, "mts"),
                              str(r, "attr"), str(r, "content"), str(r, "ser_attr"), num(r, "enabled") != 0};
      });
}

}  // namespace vxserver
