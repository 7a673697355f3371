#pragma once
// What the server keeps of clubs: the clubs, their members with their levels, the boards of a
// club, the posts of a board and the comments of a post. A separate interface from Store so the
// clubs' tables have one adapter of their own; it runs inside Store's transactions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxserver {

struct ClubRow {
  int64_t uid = 0;
  std::string name;
  int64_t owner = 0;
  std::string attr;  // JSON text
  int64_t cts = 0, mts = 0;
};

/// A member's level ("admin", "user", "guest", "pending", "block") and club nickname; the
/// e-mail and the account's nickname are read with the member list.
struct ClubMemberRow {
  int64_t clubUid = 0, userUid = 0;
  std::string status;
  std::string nick;
  std::string email;     // filled by members()
  std::string userNick;  // filled by members()
};

struct BoardRow {
  int64_t uid = 0, clubUid = 0;
  std::string name;
  std::string attr;  // JSON text with "readLevel" and "writeLevel"
  int64_t cts = 0, mts = 0;
};

struct PostRow {
  int64_t nid = 0, boardUid = 0, pid = 0;
  std::string name;
  int64_t owner = 0;
  std::string attr, data;  // JSON texts
  int64_t cts = 0, mts = 0;
  bool deleted = false;
  std::string ownerNick;  // filled by posts()
  int64_t cmtCnt = 0;     // live comments, filled by posts()
};

struct CommentRow {
  int64_t nid = 0, boardUid = 0, postNid = 0, pid = 0, owner = 0;
  std::string attr, data;  // JSON texts
  int64_t cts = 0, mts = 0;
  bool deleted = false;
  std::string ownerNick;  // filled by comments()
};

class ClubStore {
 public:
  virtual ~ClubStore() = default;

  /// Inserts with the next free uid and returns it.
  virtual int64_t insertClub(const ClubRow &c) = 0;
  /// Sets name, attributes and change time.
  virtual void updateClub(const ClubRow &c) = 0;
  virtual std::optional<ClubRow> club(int64_t uid) = 0;
  /// The clubs `userUid` has a member row in, in uid order.
  virtual std::vector<ClubRow> memberClubs(int64_t userUid) = 0;
  /// The newest `maxRows` of the other clubs, newest first.
  virtual std::vector<ClubRow> otherClubs(int64_t userUid, int64_t maxRows) = 0;

  /// Inserts or replaces the member row (status and nick).
  virtual void putMember(const ClubMemberRow &m) = 0;
  virtual std::optional<ClubMemberRow> member(int64_t clubUid, int64_t userUid) = 0;
  /// In the order they joined.
  virtual std::vector<ClubMemberRow> members(int64_t clubUid) = 0;

  virtual int64_t insertBoard(const BoardRow &b) = 0;
  /// Sets name, attributes and change time.
  virtual void updateBoard(const BoardRow &b) = 0;
  virtual std::optional<BoardRow> board(int64_t uid) = 0;
  /// In uid order.
  virtual std::vector<BoardRow> boards(int64_t clubUid) = 0;

  virtual int64_t insertPost(const PostRow &p) = 0;
  /// Sets name, attributes, data, change time and the deleted mark.
  virtual void updatePost(const PostRow &p) = 0;
  /// A post of the board, deleted or not.
  virtual std::optional<PostRow> post(int64_t boardUid, int64_t nid) = 0;
  /// The board's live posts, newest first, `count` of them from `offset`.
  virtual std::vector<PostRow> posts(int64_t boardUid, int64_t offset, int64_t count) = 0;
  virtual int64_t postCount(int64_t boardUid) = 0;

  virtual int64_t insertComment(const CommentRow &c) = 0;
  /// Sets attributes, data, change time and the deleted mark.
  virtual void updateComment(const CommentRow &c) = 0;
  /// A comment of the post, deleted or not.
  virtual std::optional<CommentRow> comment(int64_t postNid, int64_t nid) = 0;
  /// The post's live comments, oldest first.
  virtual std::vector<CommentRow> comments(int64_t postNid) = 0;
  /// The post's live comments.
  virtual int64_t commentCount(int64_t postNid) = 0;
};

}  // namespace vxserver
