#pragma once
// The command handlers: (command, context) -> reply, over the Store and the other services.
// Each runs its writes in one transaction and leaves its notices in the context; the router
// publishes them after the handler returned.
#include <functional>

#include "vxserver/cmd_args.h"
#include "vxserver/hash_queue.h"
#include "vxserver/joint_sessions.h"
#include "vxserver/rate_limit.h"
#include "vxserver/services.h"

namespace vxserver {

struct Env {
  Services &s;
  RateLimiter &rates;
  JointSessions &joint;
  HashQueue &hashes;
  const Limits &limits() const { return s.config.limits; }
};

using Handler = Json (*)(Env &, const CmdArgs &, Ctx &);

/// A command with a slow part (password hashing) that must not hold up the event loop: its
/// handler checks what it can and returns the two remaining steps. `work` runs on a worker
/// thread and touches nothing but what it captured; `finish` runs afterwards on the loop, with
/// the store, and gives the reply.
struct Deferred {
  std::function<void()> work;
  std::function<Json(Ctx &)> finish;
};
using DeferredHandler = Deferred (*)(Env &, const CmdArgs &, Ctx &);
/// A place in the hash queue for the caller (its user, or its address before a sign-in), or the
/// error "serverBusy"; the work that hashes holds it.
HashQueue::Place hashPlace(Env &env, const Ctx &ctx);
/// The session of `hash`, unless it lay unused for longer than sessions may. A use marks it, and
/// the cookie that signed it in, as used (in a transaction of its own, at most every few
/// minutes): a cookie lasts while its sessions are in use.
std::optional<SessionRow> liveSession(Env &env, const std::string &hash);

/// The group a command names: 0 is the caller's personal group; any other must be one the caller
/// belongs to (every user reads the global group). Others answer "noRight".
GroupRow resolveGroup(Env &env, Ctx &ctx, int64_t groupUid);
/// Stores one change of `item` in group `gid` under the group's next sync id and returns that
/// id: the counter, the change row, the item. The caller holds the transaction.
int64_t writeChange(Store &store, int64_t gid, ItemRow &item, const std::string &act);
/// writeChange, and the change's "roomDataNoti" queued for the group's members (the owner of a
/// personal group), the causing session left out. The caller holds the transaction.
int64_t commitChange(Env &env, Ctx &ctx, const GroupRow &g, ItemRow &item, const std::string &act);
/// "u.<uid>".
std::string userRef(int64_t uid);
/// Normalises an e-mail address (trimmed, lower case); an address without "@" answers "badCmd".
std::string normalEmail(const std::string &email);
/// The name of a room, club, board or post at `key`: a text of at most the name limit, else
/// "badCmd". Names are listed to every member and sent in every notice of their room or club.
std::string nameArg(Env &env, const CmdArgs &a, const char *key);

// Account and session.
Json cmdHttpInit(Env &, const CmdArgs &, Ctx &);
Deferred cmdReg(Env &, const CmdArgs &, Ctx &);
Deferred cmdLogin(Env &, const CmdArgs &, Ctx &);
Json cmdLoginCookie(Env &, const CmdArgs &, Ctx &);
Deferred cmdChangePw(Env &, const CmdArgs &, Ctx &);
Json cmdUserModify(Env &, const CmdArgs &, Ctx &);
Json cmdOauth(Env &, const CmdArgs &, Ctx &);
Json cmdFriendQuery(Env &, const CmdArgs &, Ctx &);
Json cmdReport(Env &, const CmdArgs &, Ctx &);

// Data sync.
Json cmdDataSync(Env &, const CmdArgs &, Ctx &);
Json cmdActAd(Env &, const CmdArgs &, Ctx &);
Json cmdActMd(Env &, const CmdArgs &, Ctx &);
Json cmdActDt(Env &, const CmdArgs &, Ctx &);
Json cmdHistoryFind(Env &, const CmdArgs &, Ctx &);

// Groups, chat rooms, friends.
Json cmdChatRoomReq(Env &, const CmdArgs &, Ctx &);
Json cmdChatListReq(Env &, const CmdArgs &, Ctx &);
Json cmdFriendReq(Env &, const CmdArgs &, Ctx &);

// Chat rooms and messages.
Json cmdChatRoomMake(Env &, const CmdArgs &, Ctx &);
Json cmdChatRoomInvite(Env &, const CmdArgs &, Ctx &);
Json cmdChatRoomUpdate(Env &, const CmdArgs &, Ctx &);
Json cmdChatSync(Env &, const CmdArgs &, Ctx &);
Json cmdActChatAd(Env &, const CmdArgs &, Ctx &);

// Friends.
Json cmdFriendAdd(Env &, const CmdArgs &, Ctx &);
Json cmdFriendRemove(Env &, const CmdArgs &, Ctx &);

// Joint editing.
Json cmdJoint(Env &, const CmdArgs &, Ctx &);
Json cmdJointOp(Env &, const CmdArgs &, Ctx &);
/// The session's socket closed: it leaves every joint edit, the others are told, and an edit
/// it was the last one of is written back. Its notices go into `ctx`.
void jointSocketClosed(Env &env, Ctx &ctx);
/// Writes back every joint edit changed since the last call (the edit goes on); the notices of
/// the changes go into `ctx`.
void jointStoreChanged(Env &env, Ctx &ctx);

// Files.
Json cmdFileUpload(Env &, const CmdArgs &, Ctx &);
Json cmdFileDownload(Env &, const CmdArgs &, Ctx &);

// Note sharing.
Json cmdShareStatus(Env &, const CmdArgs &, Ctx &);
Json cmdShareSet(Env &, const CmdArgs &, Ctx &);
/// Follows a stored change `act` of `item` in group `g` through the shares, in the caller's
/// transaction: an "md" is copied to the linked items; the original's "dt" deletes its copies
/// and a copy's "dt" leaves its share; a new note package receives the copies that waited for it.
void shareFollow(Env &env, Ctx &ctx, const GroupRow &g, const ItemRow &item, const std::string &act);
// Publications of notes.
/// The texts of a note that may name items (ids), as a JSON list: what its publication may
/// answer names and files for.
std::string noteLinks(const ItemRow &item);
/// A change of `item` was stored by the caller: when the caller owns the note's publication,
/// the ids it names now are the ones the page answers for.
void pubNoteSaved(Env &env, Ctx &ctx, const GroupRow &g, const ItemRow &item);
Json cmdPubStatus(Env &, const CmdArgs &, Ctx &);
Deferred cmdPubSet(Env &, const CmdArgs &, Ctx &);
Deferred cmdPubReq(Env &, const CmdArgs &, Ctx &);
Deferred cmdPubPut(Env &, const CmdArgs &, Ctx &);
Json cmdPubImg(Env &, const CmdArgs &, Ctx &);
Json cmdPubDocName(Env &, const CmdArgs &, Ctx &);
Json cmdPubRegNoti(Env &, const CmdArgs &, Ctx &);
// Clubs, boards, posts and comments.
Json cmdClubList(Env &, const CmdArgs &, Ctx &);
Json cmdClubGet(Env &, const CmdArgs &, Ctx &);
Json cmdClubPut(Env &, const CmdArgs &, Ctx &);
Json cmdClubMemberList(Env &, const CmdArgs &, Ctx &);
Json cmdClubMemberPut(Env &, const CmdArgs &, Ctx &);
Json cmdClubBoardPut(Env &, const CmdArgs &, Ctx &);
Json cmdBoardPostList(Env &, const CmdArgs &, Ctx &);
Json cmdPostGet(Env &, const CmdArgs &, Ctx &);
Json cmdBoardPostPut(Env &, const CmdArgs &, Ctx &);
Json cmdBoardPostSet(Env &, const CmdArgs &, Ctx &);
Json cmdBoardCmtList(Env &, const CmdArgs &, Ctx &);
Json cmdBoardCmtPut(Env &, const CmdArgs &, Ctx &);
Json cmdBoardCmtSet(Env &, const CmdArgs &, Ctx &);
/// Refuses a caller who may not write on board `boardUid` ("noData" when there is no such board,
/// "noRight" when its write level is above the caller's level in its club).
void needBoardWriter(Env &env, Ctx &ctx, int64_t boardUid);
/// Whether the caller may read board `boardUid` (false when there is no such board).
bool mayReadBoard(Env &env, Ctx &ctx, int64_t boardUid);

}  // namespace vxserver
