// Joint editing of a note: joining and leaving, the participants' operations relayed to the
// others, and the document written back as a change of the note while the edit goes on and when
// the last one leaves.
#include "vxserver/handlers.h"

#include <algorithm>

#include "vxserver/share_store.h"

namespace vxserver {

namespace {

constexpr int kJointOpsPerSecond = 100;
// Each edit holds its document in memory, from the note its first participant sent. Counted by
// user: sessions cost nothing to open, and one whose socket never opens never leaves its edits.
constexpr int kJointEditsPerUser = 32;

// The group holding the caller's live note `nid`: its personal group or a room it belongs to.
std::optional<JointSessions::Home> noteHome(Env &env, Ctx &ctx, const std::string &nid) {
  std::vector<int64_t> gids;
  if (const auto personal = env.s.store.personalGroup(ctx.uid())) gids.push_back(*personal);
  for (const GroupRow &g : env.s.store.memberGroups(ctx.uid(), GroupKind::room)) gids.push_back(g.gid);
  for (int64_t gid : gids)
    if (const std::optional<ItemRow> item = env.s.store.liveItemByUid(gid, nid); item && item->type == "ki")
      return JointSessions::Home{gid, item->itemId};
  return std::nullopt;
}

// The note a home stands for: the original of a recipient's copy of a shared note, else itself.
std::pair<int64_t, int64_t> jointNoteOf(Env &env, const JointSessions::Home &home) {
  if (const std::optional<ShareRow> s = env.s.store.shares().shareOfCopy(home.gid, home.itemId))
    return {s->srcGid, s->srcItem};
  return {home.gid, home.itemId};
}

// Stores the final document of an ended edit as a modification of its note, when the note still
// lives, and queues its "roomDataNoti".
void writeBack(Env &env, Ctx &ctx, const JointSessions::Home &home, const Json &root) {
  env.s.store.transaction([&] {
    std::optional<ItemRow> item = env.s.store.item(home.gid, home.itemId);
    const std::optional<GroupRow> g = env.s.store.group(home.gid);
    if (!item || item->deleted || !g) return;
    Json data = readJson(item->data);
    if (!data.is_object()) data = Json::object();
    if (data.value("root", Json()) == root) return;  // nobody changed anything
    data["root"] = root;
    item->data = data.dump();
    item->mts = env.s.clock.nowSec();
    item->rev += 1;
    commitChange(env, ctx, *g, *item, "md");
    shareFollow(env, ctx, *g, *item, "md");
  });
  // Every device of the members pulls the stored version, the one that made it too.
  for (Notice &n : ctx.notices) n.exceptSessionHash.clear();
}

void queueInfo(Env &env, Ctx &ctx, const std::string &nid) {
  for (Notice &n : env.joint.infoNotices(nid)) ctx.notices.push_back(std::move(n));
}

}  // namespace

Json cmdJoint(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string nid = a.text("nid");
  const bool join = a.boolean("join");
  const std::optional<Json> note = a.optObject("note");
  if (!join) {
    std::optional<std::pair<JointSessions::Home, Json>> ended;
    if (env.joint.leave(nid, ctx.sessionHash, &ended)) {
      if (ended) writeBack(env, ctx, ended->first, ended->second);
      queueInfo(env, ctx, nid);
    }
    return Json{{"ok", true}};
  }
  const std::optional<JointSessions::Home> home = noteHome(env, ctx, nid);
  if (!home) throw ApiError("noRight", "no note of yours has that uid");
  // A uid is no secret (a publication shows it, a former recipient kept it): an item of one's
  // own under it joins only the edit of that same note or of a linked copy.
  if (const std::optional<JointSessions::Home> edited = env.joint.home(nid);
      edited && jointNoteOf(env, *edited) != jointNoteOf(env, *home))
    throw ApiError("noRight", "no note of yours has that uid");
  const std::vector<JointSessions::Participant> people = env.joint.participants(nid);
  const bool alreadyIn = std::any_of(people.begin(), people.end(),
                                     [&](const JointSessions::Participant &p) { return p.uid == ctx.uid(); });
  if (!alreadyIn && env.joint.editsOfUser(ctx.uid()) >= kJointEditsPerUser)
    throw ApiError("tooManyRequests", "too many joint edits open; leave one first");
  // The document is written back as the note's data: no larger than a note may be.
  if (note && !env.joint.home(nid) && int64_t(note->dump().size()) > env.limits().maxDataBytes)
    throw ApiError("badCmd", "\"note\" is larger than a note may be");
  const std::optional<UserRow> me = env.s.store.user(ctx.uid());
  JointSessions::Participant who{ctx.sessionHash, ctx.uid(), me ? me->email : std::string(), -1, -1};
  const JointSessions::JoinResult r = env.joint.join(nid, who, *home, note);
  if (!r.ok) return Json{{"ok", false}};
  queueInfo(env, ctx, nid);
  return Json{{"ok", true}, {"note", r.note}, {"charIdStart", r.charIdStart}, {"opSeq", r.opSeq}};
}

Json cmdJointOp(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string nid = a.text("nid");
  const Json &ops = a.list("ops");
  // Each operation counts, not each batch: applying one costs up to its line's length, so a
  // batch of many thousands held the server for seconds. The client sends one at a time.
  const std::string rateKey = "jointOp:" + std::to_string(ctx.uid());
  const int64_t now = env.s.clock.nowMs();
  const int64_t count = std::max<int64_t>(1, int64_t(ops.size()));
  if (env.rates.count(rateKey, 1000, now) + count > kJointOpsPerSecond)
    throw ApiError("tooManyRequests", "too many operations; try again later");
  for (int64_t i = 0; i < count; ++i) env.rates.add(rateKey, now);
  const int64_t seq = env.joint.apply(nid, ctx.sessionHash, ops, env.limits().maxDataBytes);
  std::vector<int64_t> to;
  for (const JointSessions::Participant &p : env.joint.participants(nid))
    if (std::find(to.begin(), to.end(), p.uid) == to.end()) to.push_back(p.uid);
  const Json noti{{"userId", ctx.uid()}, {"nid", nid}, {"ops", ops}, {"opSeq", seq}, {"type", "jointOp"}};
  ctx.notices.push_back({std::move(to), ctx.sessionHash, noti.dump()});
  return Json::object();
}

void jointSocketClosed(Env &env, Ctx &ctx) {
  std::vector<std::pair<JointSessions::Home, Json>> ended;
  const std::vector<std::string> left = env.joint.leaveAll(ctx.sessionHash, &ended);
  for (const auto &[home, root] : ended) writeBack(env, ctx, home, root);
  for (const std::string &nid : left) queueInfo(env, ctx, nid);
}

void jointStoreChanged(Env &env, Ctx &ctx) {
  for (const auto &[home, root] : env.joint.takeChanged()) writeBack(env, ctx, home, root);
}

}  // namespace vxserver
