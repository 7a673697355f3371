#pragma once
// Everything the server keeps, behind one interface: the only place that speaks SQL is its
// adapter (SqliteStore), so a deployment that outgrows one machine adds a PostgreSQL adapter and
// changes nothing else. The rows are plain structs without Qt types.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vxserver/club_store.h"

namespace vxserver {

class ShareStore;
class PubStore;

/// Users below this id are reserved; 1 is the system user that owns the global group.
constexpr int64_t kFirstUserId = 1000;
constexpr int64_t kSystemUid = 1;
/// Group ids start here; item ids of every group start at kFirstItemId.
constexpr int64_t kFirstGroupId = 1000;
constexpr int64_t kFirstItemId = 10000;

struct UserRow {
  int64_t uid = 0;
  std::string email;  // normalised: trimmed, lower case
  std::string pwHash;
  std::string nick;
  std::string memo;
  std::string dbTs;  // fixed at sign-up: a change would empty every client
  bool testDev = false;
  int64_t mts = 0;
};

struct SessionRow {
  std::string tokenHash;
  int64_t uid = 0;         // 0 while anonymous
  std::string cookieHash;  // the cookie that signed the session in, empty otherwise
  std::string device;
  int64_t used = 0;  // when a command last came with it (epoch seconds)
};

enum class GroupKind { personal, room, global };

struct GroupRow {
  int64_t gid = 0;
  GroupKind kind = GroupKind::personal;
  int64_t owner = 0;
  std::string name;
  int64_t cts = 0, mts = 0, rev = 1;
  int64_t lastSyncId = 0;
  std::string friends;    // "u.<uid>" of the members joined by ",", filled by memberGroups
  int64_t readMsgId = 0;  // the asking member's, filled by memberGroups
};

/// One item of a group at its latest version (a tombstone when `deleted`).
struct ItemRow {
  int64_t gid = 0, itemId = 0;
  std::string type;  // "ki", "cfg"
  std::string uid;
  int64_t pid = 0;
  std::string puid;
  int64_t rev = 0;
  std::string attr;  // JSON text
  std::string data;  // JSON text
  std::optional<std::string> dKey;
  int64_t owner = 0;
  int64_t cts = 0, mts = 0;
  bool deleted = false;
  int64_t lastSync = 0;  // the sync id of the item's latest change
};

/// One row of a group's change log: the act and the full version it produced.
struct ChangeRow {
  int64_t syncId = 0;
  std::string act;  // "ad", "md", "dt"
  ItemRow item;
  std::string name;   // the attribute "name" at that version, for the pull's "d_name"
  int64_t bytes = 0;  // attr + data, for the page and gap caps
};

struct GapSize {
  int64_t rows = 0;
  int64_t bytes = 0;
};

struct FileRow {
  int64_t fid = 0;
  int64_t owner = 0;
  std::string grpT;
  int64_t scope = 0;  // the group whose members may read it (0: the owner alone; "b": the board)
  std::string name;
  int64_t size = 0, w = 0, h = 0;
  std::string sha256;
  bool complete = false;
  int64_t cts = 0;
};

struct TransferToken {
  int64_t fid = 0;
  std::string kind;  // "up", "dl"
  int64_t expires = 0;
};

/// One chat message of a room; its id comes from the room's item counter.
struct ChatMsgRow {
  int64_t gid = 0, msgId = 0;
  int64_t owner = 0;
  int64_t cts = 0, mts = 0;
  std::string attr;  // JSON text
  std::string data;  // JSON text
};

/// A page of a room's messages; `last` when no message follows it.
struct ChatPage {
  std::vector<ChatMsgRow> msgs;
  bool last = true;
};

struct PublicationRow {
  std::string key;
  std::string uid;
  int64_t cts = 0, mts = 0;
  std::string attr;     // JSON text with "type"
  std::string content;  // JSON text with "root"
  std::string serAttr;  // JSON text of the publication's settings
  bool enabled = true;
};

class Store {
 public:
  virtual ~Store() = default;

  /// Runs `work` as one write transaction: committed when it returns, rolled back when it throws
  /// (the error propagates). Work must not call transaction itself.
  virtual void transaction(const std::function<void()> &work) = 0;

  virtual std::optional<std::string> meta(const std::string &key) = 0;
  virtual void setMeta(const std::string &key, const std::string &value) = 0;

  // ---- accounts ----
  virtual std::optional<UserRow> userByEmail(const std::string &email) = 0;
  virtual std::optional<UserRow> user(int64_t uid) = 0;
  /// Inserts the user with the next free id from kFirstUserId (or `u.uid` when it is set).
  virtual int64_t insertUser(const UserRow &u) = 0;
  virtual void setPwHash(int64_t uid, const std::string &hash) = 0;
  virtual void setNick(int64_t uid, const std::string &nick, int64_t mts) = 0;

  virtual void insertCookie(const std::string &hash, int64_t uid, int64_t cts) = 0;
  /// The user of a stored cookie last used at `usedSince` or later.
  virtual std::optional<int64_t> cookieUser(const std::string &hash, int64_t usedSince) = 0;
  /// Removes the cookies last used before `usedBefore`.
  virtual void dropIdleCookies(int64_t usedBefore) = 0;
  /// Removes every cookie of `uid` except `keepHash`.
  virtual void revokeCookies(int64_t uid, const std::string &keepHash) = 0;

  virtual void insertSession(const SessionRow &s, int64_t now) = 0;
  virtual std::optional<SessionRow> session(const std::string &hash) = 0;
  virtual void bindSession(const std::string &hash, int64_t uid, const std::string &cookieHash) = 0;
  /// Signs out every session of `uid` that was signed in with a cookie other than `keepHash`.
  virtual void unbindSessions(int64_t uid, const std::string &keepCookieHash) = 0;
  /// Marks the session, and the cookie that signed it in, as used at `now`.
  virtual void touchSession(const std::string &hash, int64_t now) = 0;
  /// Removes the sessions last used before `usedBefore`.
  virtual void dropIdleSessions(int64_t usedBefore) = 0;

  // ---- groups ----
  /// Inserts a group with the next free id from kFirstGroupId (or `g.gid` when it is set).
  virtual int64_t insertGroup(const GroupRow &g) = 0;
  virtual void addMember(int64_t gid, int64_t uid, const std::string &role) = 0;
  virtual std::optional<GroupRow> group(int64_t gid) = 0;
  virtual std::optional<int64_t> personalGroup(int64_t uid) = 0;
  virtual std::optional<int64_t> globalGroup() = 0;
  virtual bool isMember(int64_t gid, int64_t uid) = 0;
  /// The groups `uid` belongs to of `kind` (rooms; the global group for every user).
  virtual std::vector<GroupRow> memberGroups(int64_t uid, GroupKind kind) = 0;
  /// The members of a group in uid order.
  virtual std::vector<int64_t> members(int64_t gid) = 0;
  /// Sets a group's name, change time and revision.
  virtual void updateGroupHead(int64_t gid, const std::string &name, int64_t mts, int64_t rev) = 0;

  // ---- items and the change log ----
  /// Advances the group's sync id and returns it: the first step of every change.
  virtual int64_t nextSyncId(int64_t gid) = 0;
  /// Takes the group's next item id.
  virtual int64_t nextItemId(int64_t gid) = 0;
  virtual std::optional<ItemRow> item(int64_t gid, int64_t itemId) = 0;
  virtual std::optional<ItemRow> liveItemByKey(int64_t gid, const std::string &dKey) = 0;
  /// The live item of group `gid` whose uid is `uid`.
  virtual std::optional<ItemRow> liveItemByUid(int64_t gid, const std::string &uid) = 0;
  virtual void upsertItem(const ItemRow &item) = 0;
  virtual void insertChange(const ChangeRow &c) = 0;
  /// The changes after `afterSyncId` in order: at most `maxRows`, and no row past the one that
  /// reaches `maxBytes` (a page always holds at least one row when there is one).
  virtual std::vector<ChangeRow> changesAfter(int64_t gid, int64_t afterSyncId, int64_t maxRows,
                                              int64_t maxBytes) = 0;
  /// The changes after `afterSyncId`, counted up to `rowCap` + 1 rows.
  virtual GapSize gapAfter(int64_t gid, int64_t afterSyncId, int64_t rowCap) = 0;
  /// The "ad" and "md" versions of an item (only those of revision `rev` when it is not
  /// negative), newest first: at most `maxRows`, and no row past the one that reaches
  /// `maxBytes` (at least one row when there is one).
  virtual std::vector<ChangeRow> history(int64_t gid, int64_t itemId, int64_t rev, int64_t maxRows,
                                         int64_t maxBytes) = 0;
  /// Who stored the item's first version (its creator; `ItemRow::owner` is its last writer).
  virtual std::optional<int64_t> itemCreator(int64_t gid, int64_t itemId) = 0;

  // ---- files ----
  virtual int64_t insertFile(const FileRow &f) = 0;
  virtual std::optional<FileRow> file(int64_t fid) = 0;
  virtual void completeFile(int64_t fid, int64_t size, const std::string &sha256) = 0;
  /// The bytes of `owner`'s files, complete or pending.
  virtual int64_t usedBytes(int64_t owner) = 0;
  /// Removes the tokens that expired before `now`.
  virtual void dropExpiredTransferTokens(int64_t now) = 0;
  /// Gives up the files still pending that were asked for before `askedBefore`: they hold no
  /// quota and never complete (their rows stay, so that no file id is ever given twice).
  virtual void abandonPendingFiles(int64_t askedBefore) = 0;
  virtual void insertTransferToken(const std::string &hash, const TransferToken &t) = 0;
  /// Removes and returns a token (a token works once).
  virtual std::optional<TransferToken> takeTransferToken(const std::string &hash) = 0;
  /// The token of `hash`, left in place.
  virtual std::optional<TransferToken> transferToken(const std::string &hash) = 0;

  // ---- chat ----
  virtual void insertChatMsg(const ChatMsgRow &m) = 0;
  /// The messages of room `gid` after `afterId`, oldest first: at most `maxRows`, and no row
  /// past the one that reaches `maxBytes` (at least one when there is one).
  virtual ChatPage chatMsgsAfter(int64_t gid, int64_t afterId, int64_t maxRows, int64_t maxBytes) = 0;

  // ---- social, reports, publications ----
  virtual std::vector<UserRow> friends(int64_t uid) = 0;
  virtual bool areFriends(int64_t a, int64_t b) = 0;
  /// Makes `a` and `b` friends of each other (both rows); an existing side stays.
  virtual void setFriends(int64_t a, int64_t b, int64_t cts) = 0;
  /// Ends the friendship on both sides.
  virtual void unsetFriends(int64_t a, int64_t b) = 0;
  /// True when both users are members of room `gid`.
  virtual bool shareRoom(int64_t gid, int64_t a, int64_t b) = 0;
  virtual int64_t insertReport(int64_t uid, int64_t cts) = 0;
  virtual void insertPublication(const PublicationRow &p) = 0;
  virtual std::optional<PublicationRow> publication(const std::string &key) = 0;
  virtual void setPublicationAttr(const std::string &key, const std::string &attr, int64_t mts) = 0;

  // ---- note sharing (share_store.h) ----
  virtual ShareStore &shares() = 0;
  /// The publications of users' notes (a store of their own over the same database).
  virtual PubStore &pubs() = 0;
  // ---- clubs, boards, posts and comments ----
  virtual ClubStore &clubs() = 0;
};

}  // namespace vxserver
