// Friends: a friendship is symmetric, stored as one row per side, and both users hear of each
// change ("friendNoti" with the other one's address), on every one of their sessions.
#include "vxserver/handlers.h"

namespace vxserver {

namespace {

// The other user of a friend command, by the e-mail address it names; never the caller.
UserRow otherOf(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::optional<UserRow> other = env.s.store.userByEmail(normalEmail(a.text("email")));
  if (!other) throw ApiError("noUser", "no user with that e-mail");
  if (other->uid == ctx.uid()) throw ApiError("badCmd", "you cannot be your own friend");
  return *other;
}

void friendNotices(Env &env, Ctx &ctx, const UserRow &other, const char *event) {
  const std::optional<UserRow> me = env.s.store.user(ctx.uid());
  const auto notice = [&](const std::string &email) {
    return Json{{"type", "friendNoti"}, {"email", email}, {"event", event}}.dump();
  };
  ctx.notices.push_back({{ctx.uid()}, std::string(), notice(other.email)});
  ctx.notices.push_back({{other.uid}, std::string(), notice(me ? me->email : std::string())});
}

}  // namespace

Json cmdFriendAdd(Env &env, const CmdArgs &a, Ctx &ctx) {
  const UserRow other = otherOf(env, a, ctx);
  if (!env.s.store.areFriends(ctx.uid(), other.uid)) {
    // A friendship needs no consent of the other, whose friend list comes whole at each sign-in:
    // without a cap anyone with many accounts could grow it without end.
    for (int64_t uid : {ctx.uid(), other.uid})
      if (int64_t(env.s.store.friends(uid).size()) >= env.limits().maxFriendsPerUser)
        throw ApiError("tooManyRequests", "the user has as many friends as one may have");
    const int64_t now = env.s.clock.nowSec();
    env.s.store.transaction([&] { env.s.store.setFriends(ctx.uid(), other.uid, now); });
    friendNotices(env, ctx, other, "add");
  }
  return Json::object();
}

Json cmdFriendRemove(Env &env, const CmdArgs &a, Ctx &ctx) {
  const UserRow other = otherOf(env, a, ctx);
  if (env.s.store.areFriends(ctx.uid(), other.uid)) {
    env.s.store.transaction([&] { env.s.store.unsetFriends(ctx.uid(), other.uid); });
    friendNotices(env, ctx, other, "remove");
  }
  return Json::object();
}

}  // namespace vxserver
