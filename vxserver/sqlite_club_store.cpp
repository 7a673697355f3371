#include "vxserver/sqlite_club_store.h"

namespace vxserver {

namespace {

#define CLUB_COLS "uid, name, owner, attr, cts, mts"
#define BOARD_COLS "uid, club_uid, name, attr, cts, mts"
#define POST_COLS "p.nid, p.board_uid, p.pid, p.name, p.owner, p.attr, p.data, p.cts, p.mts, p.deleted"
#define COMMENT_COLS "c.nid, c.board_uid, c.post_nid, c.pid, c.owner, c.attr, c.data, c.cts, c.mts, c.deleted"

ClubRow clubFromRow(const SqlRowView &r) {
  return {r.i(0), r.t(1), r.i(2), r.t(3), r.i(4), r.i(5)};
}
BoardRow boardFromRow(const SqlRowView &r) {
  return {r.i(0), r.i(1), r.t(2), r.t(3), r.i(4), r.i(5)};
}
PostRow postOf(const SqlRowView &r) {
  PostRow p{r.i(0), r.i(1), r.i(2), r.t(3), r.i(4), r.t(5), r.t(6), r.i(7), r.i(8), r.i(9) != 0};
  return p;
}
CommentRow commentOf(const SqlRowView &r) {
  return {r.i(0), r.i(1), r.i(2), r.i(3), r.i(4), r.t(5), r.t(6), r.i(7), r.i(8), r.i(9) != 0};
}

template <class T, class F>
std::optional<T> firstRow(SqlConn &db, const char *sql, std::initializer_list<SqlValue> args, F make) {
  std::optional<T> out;
  db.run(sql, args, [&](const SqlRowView &r) {
    if (!out) out = make(r);
  });
  return out;
}

template <class T, class F>
std::vector<T> allRows(SqlConn &db, const char *sql, std::initializer_list<SqlValue> args, F make) {
  std::vector<T> out;
  db.run(sql, args, [&](const SqlRowView &r) { out.push_back(make(r)); });
  return out;
}

// The next uid of a table: ids are chosen by the program, as everywhere in the schema.
int64_t nextId(SqlConn &db, const char *sql) {
  return *db.queryInt(sql);
}

}  // namespace

const std::vector<const char *> &SqliteClubStore::schema() {
  static const std::vector<const char *> s{
      "CREATE TABLE clubs (uid INTEGER PRIMARY KEY, name TEXT NOT NULL, owner INTEGER NOT NULL,"
      " attr TEXT NOT NULL, cts INTEGER NOT NULL, mts INTEGER NOT NULL)",
      "CREATE TABLE club_members (club_uid INTEGER NOT NULL, user_uid INTEGER NOT NULL, status TEXT NOT NULL,"
      " nick TEXT NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (club_uid, user_uid))",
      "CREATE INDEX club_members_user ON club_members (user_uid)",
      "CREATE TABLE boards (uid INTEGER PRIMARY KEY, club_uid INTEGER NOT NULL, name TEXT NOT NULL,"
      " attr TEXT NOT NULL, cts INTEGER NOT NULL, mts INTEGER NOT NULL)",
      "CREATE INDEX boards_club ON boards (club_uid)",
      "CREATE TABLE posts (nid INTEGER PRIMARY KEY, board_uid INTEGER NOT NULL, pid INTEGER NOT NULL,"
      " name TEXT NOT NULL, owner INTEGER NOT NULL, attr TEXT NOT NULL, data TEXT NOT NULL,"
      " cts INTEGER NOT NULL, mts INTEGER NOT NULL, deleted INTEGER NOT NULL)",
      "CREATE INDEX posts_board ON posts (board_uid, deleted, nid)",
      "CREATE TABLE comments (nid INTEGER PRIMARY KEY, board_uid INTEGER NOT NULL, post_nid INTEGER NOT NULL,"
      " pid INTEGER NOT NULL, owner INTEGER NOT NULL, attr TEXT NOT NULL, data TEXT NOT NULL,"
      " cts INTEGER NOT NULL, mts INTEGER NOT NULL, deleted INTEGER NOT NULL)",
      "CREATE INDEX comments_post ON comments (post_nid, deleted, nid)",
  };
  return s;
}

int64_t SqliteClubStore::insertClub(const ClubRow &c) {
  const int64_t uid = nextId(db_, "SELECT COALESCE(MAX(uid), 0) + 1 FROM clubs");
  db_.run("INSERT INTO clubs (" CLUB_COLS ") VALUES (?, ?, ?, ?, ?, ?)",
          {uid, c.name, c.owner, c.attr, c.cts, c.mts});
  return uid;
}

void SqliteClubStore::updateClub(const ClubRow &c) {
  db_.run("UPDATE clubs SET name = ?, attr = ?, mts = ? WHERE uid = ?", {c.name, c.attr, c.mts, c.uid});
}

std::optional<ClubRow> SqliteClubStore::club(int64_t uid) {
  return firstRow<ClubRow>(db_, "SELECT " CLUB_COLS " FROM clubs WHERE uid = ?", {uid}, clubFromRow);
}

std::vector<ClubRow> SqliteClubStore::memberClubs(int64_t userUid) {
  return allRows<ClubRow>(
      db_,
      "SELECT " CLUB_COLS
      " FROM clubs WHERE uid IN (SELECT club_uid FROM club_members WHERE user_uid = ?) ORDER BY uid",
      {userUid}, clubFromRow);
}

std::vector<ClubRow> SqliteClubStore::otherClubs(int64_t userUid, int64_t maxRows) {
  return allRows<ClubRow>(
      db_,
      "SELECT " CLUB_COLS
      " FROM clubs WHERE uid NOT IN (SELECT club_uid FROM club_members WHERE user_uid = ?)"
      " ORDER BY uid DESC LIMIT ?",
      {userUid, maxRows}, clubFromRow);
}

void SqliteClubStore::putMember(const ClubMemberRow &m) {
  db_.run(
      "INSERT INTO club_members (club_uid, user_uid, status, nick, seq) "
      "VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM club_members WHERE club_uid = ?)) "
      "ON CONFLICT (club_uid, user_uid) DO UPDATE SET status = excluded.status, nick = excluded.nick",
      {m.clubUid, m.userUid, m.status, m.nick, m.clubUid});
}

std::optional<ClubMemberRow> SqliteClubStore::member(int64_t clubUid, int64_t userUid) {
  return firstRow<ClubMemberRow>(
      db_, "SELECT club_uid, user_uid, status, nick FROM club_members WHERE club_uid = ? AND user_uid = ?",
      {clubUid, userUid}, [](const SqlRowView &r) {
        return ClubMemberRow{r.i(0), r.i(1), r.t(2), r.t(3)};
      });
}

std::vector<ClubMemberRow> SqliteClubStore::members(int64_t clubUid) {
  return allRows<ClubMemberRow>(
      db_,
      "SELECT m.club_uid, m.user_uid, m.status, m.nick, u.email, u.nick FROM club_members m "
      "JOIN users u ON u.uid = m.user_uid WHERE m.club_uid = ? ORDER BY m.seq",
      {clubUid},
      [](const SqlRowView &r) { return ClubMemberRow{r.i(0), r.i(1), r.t(2), r.t(3), r.t(4), r.t(5)}; });
}

int64_t SqliteClubStore::insertBoard(const BoardRow &b) {
  const int64_t uid = nextId(db_, "SELECT COALESCE(MAX(uid), 0) + 1 FROM boards");
  db_.run("INSERT INTO boards (" BOARD_COLS ") VALUES (?, ?, ?, ?, ?, ?)",
          {uid, b.clubUid, b.name, b.attr, b.cts, b.mts});
  return uid;
}

void SqliteClubStore::updateBoard(const BoardRow &b) {
  db_.run("UPDATE boards SET name = ?, attr = ?, mts = ? WHERE uid = ?", {b.name, b.attr, b.mts, b.uid});
}

std::optional<BoardRow> SqliteClubStore::board(int64_t uid) {
  return firstRow<BoardRow>(db_, "SELECT " BOARD_COLS " FROM boards WHERE uid = ?", {uid}, boardFromRow);
}

std::vector<BoardRow> SqliteClubStore::boards(int64_t clubUid) {
  return allRows<BoardRow>(db_, "SELECT " BOARD_COLS " FROM boards WHERE club_uid = ? ORDER BY uid",
                           {clubUid}, boardFromRow);
}

int64_t SqliteClubStore::insertPost(const PostRow &p) {
  const int64_t nid = nextId(db_, "SELECT COALESCE(MAX(nid), 0) + 1 FROM posts");
  db_.run(
      "INSERT INTO posts (nid, board_uid, pid, name, owner, attr, data, cts, mts, deleted) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
      {nid, p.boardUid, p.pid, p.name, p.owner, p.attr, p.data, p.cts, p.mts});
  return nid;
}

void SqliteClubStore::updatePost(const PostRow &p) {
  db_.run("UPDATE posts SET name = ?, attr = ?, data = ?, mts = ?, deleted = ? WHERE nid = ?",
          {p.name, p.attr, p.data, p.mts, int64_t(p.deleted), p.nid});
}

std::optional<PostRow> SqliteClubStore::post(int64_t boardUid, int64_t nid) {
  return firstRow<PostRow>(db_, "SELECT " POST_COLS " FROM posts p WHERE p.board_uid = ? AND p.nid = ?",
                           {boardUid, nid}, postOf);
}

std::vector<PostRow> SqliteClubStore::posts(int64_t boardUid, int64_t offset, int64_t count) {
  return allRows<PostRow>(
      db_,
      "SELECT " POST_COLS
      ", COALESCE(u.nick, ''), (SELECT COUNT(*) FROM comments c WHERE c.post_nid = p.nid AND c.deleted = 0) "
      "FROM posts p LEFT JOIN users u ON u.uid = p.owner WHERE p.board_uid = ? AND p.deleted = 0 "
      "ORDER BY p.nid DESC LIMIT ? OFFSET ?",
      {boardUid, count, offset}, [](const SqlRowView &r) {
        PostRow p = postOf(r);
        p.ownerNick = r.t(10);
        p.cmtCnt = r.i(11);
        return p;
      });
}

int64_t SqliteClubStore::postCount(int64_t boardUid) {
  return db_.queryInt("SELECT COUNT(*) FROM posts WHERE board_uid = ? AND deleted = 0", {boardUid})
      .value_or(0);
}

int64_t SqliteClubStore::insertComment(const CommentRow &c) {
  const int64_t nid = nextId(db_, "SELECT COALESCE(MAX(nid), 0) + 1 FROM comments");
  db_.run(
      "INSERT INTO comments (nid, board_uid, post_nid, pid, owner, attr, data, cts, mts, deleted) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
      {nid, c.boardUid, c.postNid, c.pid, c.owner, c.attr, c.data, c.cts, c.mts});
  return nid;
}

void SqliteClubStore::updateComment(const CommentRow &c) {
  db_.run("UPDATE comments SET attr = ?, data = ?, mts = ?, deleted = ? WHERE nid = ?",
          {c.attr, c.data, c.mts, int64_t(c.deleted), c.nid});
}

std::optional<CommentRow> SqliteClubStore::comment(int64_t postNid, int64_t nid) {
  return firstRow<CommentRow>(db_,
                              "SELECT " COMMENT_COLS " FROM comments c WHERE c.post_nid = ? AND c.nid = ?",
                              {postNid, nid}, commentOf);
}

int64_t SqliteClubStore::commentCount(int64_t postNid) {
  return db_.queryInt("SELECT COUNT(*) FROM comments WHERE post_nid = ? AND deleted = 0", {postNid})
      .value_or(0);
}

std::vector<CommentRow> SqliteClubStore::comments(int64_t postNid) {
  return allRows<CommentRow>(db_,
                             "SELECT " COMMENT_COLS
                             ", COALESCE(u.nick, '') FROM comments c LEFT JOIN users u ON u.uid = c.owner "
                             "WHERE c.post_nid = ? AND c.deleted = 0 ORDER BY c.nid",
                             {postNid}, [](const SqlRowView &r) {
                               CommentRow c = commentOf(r);
                               c.ownerNick = r.t(10);
                               return c;
                             });
}

}  // namespace vxserver
