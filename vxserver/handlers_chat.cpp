// Chat rooms and their messages. A room is a group of kind "room": its members read its data
// and its messages, and its messages take their ids from the group's item counter.
#include "vxserver/handlers.h"

namespace vxserver {

namespace {

constexpr int64_t kChatPageRows = 500;

// The room `gid` when the caller is one of its members; otherwise "noRight".
GroupRow roomOf(Env &env, Ctx &ctx, int64_t gid) {
  std::optional<GroupRow> g = env.s.store.group(gid);
  if (!g || g->kind != GroupKind::room || !env.s.store.isMember(gid, ctx.uid()))
    throw ApiError("noRight", "not a member of the room");
  ctx.gid = gid;
  return *g;
}

std::string membersText(Store &store, int64_t gid) {
  std::string out;
  for (int64_t m : store.members(gid)) out += (out.empty() ? "" : ",") + userRef(m);
  return out;
}

// "chatRoomNoti" to every member; the causing session is left out unless `senderToo`.
void roomNotice(Env &env, Ctx &ctx, const GroupRow &g, const char *reason, bool senderToo) {
  const Json noti{{"gid", g.gid},          {"mts", g.mts},
                  {"ownerUid", g.owner},   {"rev", g.rev},
                  {"reason", reason},      {"cts", g.cts},
                  {"name", g.name},        {"friends", membersText(env.s.store, g.gid)},
                  {"type", "chatRoomNoti"}};
  ctx.notices.push_back(
      {env.s.store.members(g.gid), senderToo ? std::string() : ctx.sessionHash, noti.dump()});
}

// Refuses a user who is in as many rooms as one may be: an invitation needs no consent, and
// every room is listed at each sign-in and searched by every joint edit's join.
void needRoomPlace(Env &env, int64_t uid) {
  if (int64_t(env.s.store.memberGroups(uid, GroupKind::room).size()) >= env.limits().maxRoomsPerUser)
    throw ApiError("tooManyRequests", "the user is in as many rooms as one may be");
}

}  // namespace

Json cmdChatRoomMake(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string name = nameArg(env, a, "name");
  a.optText("friends");  // members join by invitation only
  GroupRow g;
  g.kind = GroupKind::room;
  g.owner = ctx.uid();
  g.name = name;
  g.cts = g.mts = env.s.clock.nowSec();
  g.rev = 1;
  env.s.store.transaction([&] {
    needRoomPlace(env, ctx.uid());
    g.gid = env.s.store.insertGroup(g);
    env.s.store.addMember(g.gid, ctx.uid(), "owner");
  });
  ctx.gid = g.gid;
  roomNotice(env, ctx, g, "make", false);
  return Json{{"groupUid", g.gid}, {"cts", g.cts}, {"rev", g.rev}};
}

Json cmdChatRoomInvite(Env &env, const CmdArgs &a, Ctx &ctx) {
  GroupRow g = roomOf(env, ctx, a.integer("groupUid"));
  a.optText("userType");
  const std::optional<UserRow> invited = env.s.store.userByEmail(normalEmail(a.text("userEmail")));
  if (!invited) throw ApiError("noUser", "no user with that e-mail");
  g.mts = env.s.clock.nowSec();
  ++g.rev;
  env.s.store.transaction([&] {
    if (!env.s.store.isMember(g.gid, invited->uid)) needRoomPlace(env, invited->uid);
    env.s.store.addMember(g.gid, invited->uid, "member");
    env.s.store.updateGroupHead(g.gid, g.name, g.mts, g.rev);
  });
  roomNotice(env, ctx, g, "invite", true);  // the inviter's own list of members changes too
  return Json{{"userId", userRef(invited->uid)}};
}

Json cmdChatRoomUpdate(Env &env, const CmdArgs &a, Ctx &ctx) {
  GroupRow g = roomOf(env, ctx, a.integer("groupUid"));
  const std::string subType = a.optText("subType").value_or("name");
  if (subType != "name") throw ApiError("badCmd", "only the name of a room changes");
  g.name = nameArg(env, a, "name");
  g.mts = env.s.clock.nowSec();
  ++g.rev;
  env.s.store.transaction([&] { env.s.store.updateGroupHead(g.gid, g.name, g.mts, g.rev); });
  roomNotice(env, ctx, g, "rename", true);
  return Json{{"rev", g.rev}};
}

Json cmdChatSync(Env &env, const CmdArgs &a, Ctx &ctx) {
  const GroupRow g = roomOf(env, ctx, a.integer("groupUid"));
  const int64_t lastId = a.integer("lastId");
  // Cut by its size too: a message may be 16 MiB, and a page of 500 such would be gigabytes.
  const ChatPage page = env.s.store.chatMsgsAfter(g.gid, lastId, kChatPageRows, env.limits().pullBytes);
  Json lst = Json::array();
  for (const ChatMsgRow &m : page.msgs)
    lst.push_back({{"h_dataId", m.msgId},
                   {"d_rev", 1},
                   {"d_attr", m.attr},
                   {"d_data", m.data},
                   {"d_cts", m.cts},
                   {"d_mts", m.mts},
                   {"d_status", ""},
                   {"d_sender", userRef(m.owner)}});
  // The end item tells the client to stop asking; without it, it asks again after the page.
  if (page.last) lst.push_back({{"h_dataId", 0}});
  return Json{{"lstData", lst}};
}

Json cmdActChatAd(Env &env, const CmdArgs &a, Ctx &ctx) {
  const GroupRow g = roomOf(env, ctx, a.integer("roomUid"));
  a.integer("pid");
  ChatMsgRow m;
  m.gid = g.gid;
  m.owner = ctx.uid();
  m.cts = m.mts = env.s.clock.nowSec();
  m.attr = a.objectOrText("attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  m.data = a.objectOrText("data", env.limits().maxDataBytes, env.limits().maxJsonDepth);
  env.s.store.transaction([&] {
    m.msgId = env.s.store.nextItemId(g.gid);
    env.s.store.insertChatMsg(m);
  });
  const Json attr = readJson(m.attr);
  const Json msgT = attr.value("msgT", Json(""));
  const Json data{{"groupUid", g.gid}, {"id", m.msgId}, {"owner", userRef(m.owner)},
                  {"cts", m.cts},      {"mts", m.mts},  {"attr", m.attr},
                  {"data", m.data},    {"msgT", msgT}};
  const Json noti{{"data", data}, {"type", "chatMsgNoti"}};
  ctx.notices.push_back({env.s.store.members(g.gid), ctx.sessionHash, noti.dump()});
  return Json{{"cts", m.cts}, {"dataId", m.msgId}};
}

}  // namespace vxserver
