#pragma once
// The Store on one SQLite file (WAL, a busy time-out, bound statements only). The SQL keeps to
// what PostgreSQL also runs: counters with RETURNING, ON CONFLICT, partial indexes.
#include <memory>

#include "vxserver/sql_conn.h"
#include "vxserver/sqlite_club_store.h"
#include "vxserver/sqlite_pub_store.h"
#include "vxserver/sqlite_share_store.h"
#include "vxserver/store.h"

namespace vxserver {

class SqliteStore : public Store {
 public:
  /// Opens (creating) the database file at `path` and brings its schema up to date.
  explicit SqliteStore(const std::string &path);

  void transaction(const std::function<void()> &work) override;
  std::optional<std::string> meta(const std::string &key) override;
  void setMeta(const std::string &key, const std::string &value) override;

  std::optional<UserRow> userByEmail(const std::string &email) override;
  std::optional<UserRow> user(int64_t uid) override;
  int64_t insertUser(const UserRow &u) override;
  void setPwHash(int64_t uid, const std::string &hash) override;
  void setNick(int64_t uid, const std::string &nick, int64_t mts) override;
  void insertCookie(const std::string &hash, int64_t uid, int64_t cts) override;
  std::optional<int64_t> cookieUser(const std::string &hash, int64_t usedSince) override;
  void dropIdleCookies(int64_t usedBefore) override;
  void revokeCookies(int64_t uid, const std::string &keepHash) override;
  void insertSession(const SessionRow &s, int64_t now) override;
  std::optional<SessionRow> session(const std::string &hash) override;
  void bindSession(const std::string &hash, int64_t uid, const std::string &cookieHash) override;
  void unbindSessions(int64_t uid, const std::string &keepCookieHash) override;
  void touchSession(const std::string &hash, int64_t now) override;
  void dropIdleSessions(int64_t usedBefore) override;

  int64_t insertGroup(const GroupRow &g) override;
  void addMember(int64_t gid, int64_t uid, const std::string &role) override;
  std::optional<GroupRow> group(int64_t gid) override;
  std::optional<int64_t> personalGroup(int64_t uid) override;
  std::optional<int64_t> globalGroup() override;
  bool isMember(int64_t gid, int64_t uid) override;
  std::vector<GroupRow> memberGroups(int64_t uid, GroupKind kind) override;
  std::vector<int64_t> members(int64_t gid) override;
  void updateGroupHead(int64_t gid, const std::string &name, int64_t mts, int64_t rev) override;

  int64_t nextSyncId(int64_t gid) override;
  int64_t nextItemId(int64_t gid) override;
  std::optional<ItemRow> item(int64_t gid, int64_t itemId) override;
  std::optional<ItemRow> liveItemByKey(int64_t gid, const std::string &dKey) override;
  std::optional<ItemRow> liveItemByUid(int64_t gid, const std::string &uid) override;
  void upsertItem(const ItemRow &item) override;
  void insertChange(const ChangeRow &c) override;
  std::vector<ChangeRow> changesAfter(int64_t gid, int64_t afterSyncId, int64_t maxRows,
                                      int64_t maxBytes) override;
  GapSize gapAfter(int64_t gid, int64_t afterSyncId, int64_t rowCap) override;
  std::vector<ChangeRow> history(int64_t gid, int64_t itemId, int64_t rev, int64_t maxRows,
                                 int64_t maxBytes) override;
  std::optional<int64_t> itemCreator(int64_t gid, int64_t itemId) override;

  int64_t insertFile(const FileRow &f) override;
  std::optional<FileRow> file(int64_t fid) override;
  void completeFile(int64_t fid, int64_t size, const std::string &sha256) override;
  int64_t usedBytes(int64_t owner) override;
  void dropExpiredTransferTokens(int64_t now) override;
  void abandonPendingFiles(int64_t askedBefore) override;
  void insertTransferToken(const std::string &hash, const TransferToken &t) override;
  std::optional<TransferToken> takeTransferToken(const std::string &hash) override;
  std::optional<TransferToken> transferToken(const std::string &hash) override;

  std::vector<UserRow> friends(int64_t uid) override;
  void insertChatMsg(const ChatMsgRow &m) override;
  ChatPage chatMsgsAfter(int64_t gid, int64_t afterId, int64_t maxRows, int64_t maxBytes) override;
  bool areFriends(int64_t a, int64_t b) override;
  void setFriends(int64_t a, int64_t b, int64_t cts) override;
  void unsetFriends(int64_t a, int64_t b) override;
  bool shareRoom(int64_t gid, int64_t a, int64_t b) override;
  int64_t insertReport(int64_t uid, int64_t cts) override;
  void insertPublication(const PublicationRow &p) override;
  void setPublicationAttr(const std::string &key, const std::string &attr, int64_t mts) override;
  std::optional<PublicationRow> publication(const std::string &key) override;
  ShareStore &shares() override { return shares_; }
  PubStore &pubs() override { return *pubs_; }

  ClubStore &clubs() override { return clubs_; }

  SqlConn &db() { return db_; }

 private:
  void migrate();
  SqlConn db_;
  SqliteShareStore shares_{db_};
  std::unique_ptr<SqlitePubStore> pubs_;
  SqliteClubStore clubs_{db_};
};

}  // namespace vxserver
