// The lists of the login loop: groups and chat rooms.
#include "vxserver/handlers.h"

namespace vxserver {

namespace {

// The keys a group and a chat room share.
Json groupHead(const GroupRow &g) {
  return Json{{"uid", g.gid},   {"cts", g.cts},        {"mts", g.mts},        {"rev", g.rev},
              {"name", g.name}, {"ownerUid", g.owner}, {"friends", g.friends}};
}

}  // namespace

Json cmdChatRoomReq(Env &env, const CmdArgs &a, Ctx &ctx) {
  a.integer("ts");
  // The personal group is left out: the client knows it as 0, and a listed 0 would become a
  // shared group.
  std::vector<GroupRow> groups = env.s.store.memberGroups(ctx.uid(), GroupKind::room);
  for (GroupRow &g : env.s.store.memberGroups(ctx.uid(), GroupKind::global)) groups.push_back(std::move(g));
  Json lst = Json::array();
  for (const GroupRow &g : groups) {
    Json j = groupHead(g);
    // Both spellings of the uid and of the last message id, for every reader of the list.
    j["groupUid"] = g.gid;
    j["syncId"] = g.lastSyncId;
    j["readMsgId"] = g.readMsgId;
    j["lastMsgId"] = g.readMsgId;
    lst.push_back(std::move(j));
  }
  return Json{{"d_lst", lst}};
}

Json cmdChatListReq(Env &env, const CmdArgs &a, Ctx &ctx) {
  a.integer("ts");
  Json lst = Json::array();
  for (const GroupRow &g : env.s.store.memberGroups(ctx.uid(), GroupKind::room)) {
    Json j = groupHead(g);
    j["readMsgId"] = g.readMsgId;
    lst.push_back(std::move(j));
  }
  return Json{{"lst", lst}};
}

}  // namespace vxserver
