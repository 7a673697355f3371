#pragma once
// The ClubStore on the server's SQLite connection; its tables are part of SqliteStore's schema.
#include "vxserver/club_store.h"
#include "vxserver/sql_conn.h"

namespace vxserver {

class SqliteClubStore : public ClubStore {
 public:
  explicit SqliteClubStore(SqlConn &db) : db_(db) {}
  /// The statements that make the clubs' tables, for the schema's migration.
  static const std::vector<const char *> &schema();

  int64_t insertClub(const ClubRow &c) override;
  void updateClub(const ClubRow &c) override;
  std::optional<ClubRow> club(int64_t uid) override;
  std::vector<ClubRow> memberClubs(int64_t userUid) override;
  std::vector<ClubRow> otherClubs(int64_t userUid, int64_t maxRows) override;
  void putMember(const ClubMemberRow &m) override;
  std::optional<ClubMemberRow> member(int64_t clubUid, int64_t userUid) override;
  std::vector<ClubMemberRow> members(int64_t clubUid) override;
  int64_t insertBoard(const BoardRow &b) override;
  void updateBoard(const BoardRow &b) override;
  std::optional<BoardRow> board(int64_t uid) override;
  std::vector<BoardRow> boards(int64_t clubUid) override;
  int64_t insertPost(const PostRow &p) override;
  void updatePost(const PostRow &p) override;
  std::optional<PostRow> post(int64_t boardUid, int64_t nid) override;
  std::vector<PostRow> posts(int64_t boardUid, int64_t offset, int64_t count) override;
  int64_t postCount(int64_t boardUid) override;
  int64_t insertComment(const CommentRow &c) override;
  void updateComment(const CommentRow &c) override;
  std::optional<CommentRow> comment(int64_t postNid, int64_t nid) override;
  std::vector<CommentRow> comments(int64_t postNid) override;
  int64_t commentCount(int64_t postNid) override;

 private:
  SqlConn &db_;
};

}  // namespace vxserver
