// Clubs, their members and boards, the boards' posts and the posts' comments. Every right is
// decided here from the caller's member level; the client uses the levels only to offer buttons.
// A signed-in user who is not a member counts as a guest, and the owner is always an admin.
#include <ctime>
#include <map>

#include "vxserver/handlers.h"

namespace vxserver {

namespace {

constexpr int64_t kMaxPostPage = 100;
constexpr int64_t kOtherClubsListed = 100;

// The levels in the order of their rights. "pending" reads and writes like a guest until it is
// approved; "block" has no right at all, and neither has a level text nobody knows.
int levelRank(const std::string &level) {
  if (level == "admin" || level == "a") return 3;
  if (level == "user" || level == "u") return 2;
  if (level == "guest" || level == "g" || level == "pending") return 1;
  return 0;
}

// The rank a board's level asks for. A level text other than admin, user and guest is read as
// the strictest, so a board with a mistyped level stays closed rather than open.
int neededRank(const Json &attr, const char *key) {
  const auto it = attr.find(key);
  if (it == attr.end() || !it->is_string()) return 2;  // "user" when missing
  const int r = levelRank(it->get<std::string>());
  return r == 0 || it->get<std::string>() == "pending" ? 3 : r;
}

std::string normalLevel(const std::string &level) {
  if (level == "a") return "admin";
  if (level == "u") return "user";
  if (level == "g") return "guest";
  if (level == "admin" || level == "user" || level == "guest" || level == "pending" || level == "block")
    return level;
  throw ApiError("badCmd", "\"status\" is not a member level");
}

std::string isoUtc(int64_t sec) {
  const std::time_t t = static_cast<std::time_t>(sec);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buf;
}

Json parsed(const std::string &text) {
  return readJson(text);
}

ClubStore &clubs(Env &env) {
  return env.s.store.clubs();
}

ClubRow clubOf(Env &env, int64_t uid) {
  std::optional<ClubRow> c = clubs(env).club(uid);
  if (!c) throw ApiError("noData", "no such club");
  return *c;
}

std::string levelOf(Env &env, int64_t clubUid, int64_t userUid) {
  const std::optional<ClubMemberRow> m = clubs(env).member(clubUid, userUid);
  return m ? m->status : "guest";
}

void needAdmin(Env &env, Ctx &ctx, int64_t clubUid) {
  if (levelOf(env, clubUid, ctx.uid()) != "admin") throw ApiError("noRight", "only the club's admins may");
}

std::string nonEmptyName(Env &env, const CmdArgs &a, const char *key) {
  std::string t = nameArg(env, a, key);
  if (t.empty()) throw ApiError("badCmd", std::string("\"") + key + "\" is empty");
  return t;
}

// A board with the caller's rank in its club.
struct BoardAccess {
  BoardRow board;
  Json attr;
  int rank = 0;
  bool admin() const { return rank == 3; }
  bool canRead() const { return rank > 0 && rank >= neededRank(attr, "readLevel"); }
  bool canWrite() const { return rank > 0 && rank >= neededRank(attr, "writeLevel"); }
};

BoardAccess boardOf(Env &env, Ctx &ctx, int64_t boardUid) {
  std::optional<BoardRow> b = clubs(env).board(boardUid);
  if (!b) throw ApiError("noData", "no such board");
  BoardAccess out{*b, parsed(b->attr), levelRank(levelOf(env, b->clubUid, ctx.uid()))};
  if (!out.attr.is_object()) out.attr = Json::object();
  return out;
}

BoardAccess readable(Env &env, Ctx &ctx, int64_t boardUid) {
  BoardAccess b = boardOf(env, ctx, boardUid);
  if (!b.canRead()) throw ApiError("noRight", "the board is not open to this member");
  return b;
}

BoardAccess writable(Env &env, Ctx &ctx, int64_t boardUid) {
  BoardAccess b = boardOf(env, ctx, boardUid);
  if (!b.canWrite()) throw ApiError("noRight", "the board does not take writing from this member");
  return b;
}

PostRow livePost(Env &env, int64_t boardUid, int64_t nid) {
  std::optional<PostRow> p = clubs(env).post(boardUid, nid);
  if (!p || p->deleted) throw ApiError("noData", "no such post");
  return *p;
}

CommentRow liveComment(Env &env, int64_t postNid, int64_t nid) {
  std::optional<CommentRow> c = clubs(env).comment(postNid, nid);
  if (!c || c->deleted) throw ApiError("noData", "no such comment");
  return *c;
}

Json clubJson(Env &env, const ClubRow &c) {
  Json boards = Json::array();
  for (const BoardRow &b : clubs(env).boards(c.uid))
    boards.push_back({{"attr", parsed(b.attr)}, {"uid", b.uid}, {"name", b.name}});
  return Json{{"attr", parsed(c.attr)},
              {"uid", c.uid},
              {"name", c.name},
              {"ownerUid", c.owner},
              {"boardList", boards}};
}

Json postContent(const PostRow &p) {
  return Json{{"nid", p.nid}, {"name", p.name}, {"attr", parsed(p.attr)}, {"data", parsed(p.data)}};
}

// "boardPostNoti" to the club's members who may read the board, the causing session left out.
void postNotice(Env &env, Ctx &ctx, const BoardAccess &b, const PostRow &p) {
  std::vector<int64_t> readers;
  const int needed = neededRank(b.attr, "readLevel");
  for (const ClubMemberRow &m : clubs(env).members(b.board.clubUid)) {
    const int r = levelRank(m.status);
    if (r > 0 && r >= needed) readers.push_back(m.userUid);
  }
  const Json noti{{"boardUid", b.board.uid}, {"post", postContent(p)}, {"type", "boardPostNoti"}};
  ctx.notices.push_back({readers, ctx.sessionHash, noti.dump()});
}

// Refuses a user who is in as many clubs as one may be: an invitation needs no consent, and
// every club of a member is listed whole, with its boards, in each of the member's club lists.
void needClubPlace(Env &env, int64_t uid) {
  if (int64_t(clubs(env).memberClubs(uid).size()) >= env.limits().maxClubsPerUser)
    throw ApiError("tooManyRequests", "the user is in as many clubs as one may be");
}

void needDeleteMark(const CmdArgs &a) {
  if (a.text("st") != "d") throw ApiError("badCmd", "\"st\" is not \"d\"");
}

// Replies under the comment they answer, each level oldest first; a comment whose parent is
// gone stands at the top level.
std::vector<const CommentRow *> threadOrder(const std::vector<CommentRow> &all) {
  std::map<int64_t, std::vector<const CommentRow *>> children;
  std::map<int64_t, bool> known;
  for (const CommentRow &c : all) known[c.nid] = true;
  for (const CommentRow &c : all) children[c.pid != 0 && known.count(c.pid) ? c.pid : 0].push_back(&c);
  std::vector<const CommentRow *> out;
  std::vector<const CommentRow *> stack(children[0].rbegin(), children[0].rend());
  while (!stack.empty()) {
    const CommentRow *c = stack.back();
    stack.pop_back();
    out.push_back(c);
    const auto &kids = children[c->nid];
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return out;
}

}  // namespace

void needBoardWriter(Env &env, Ctx &ctx, int64_t boardUid) {
  writable(env, ctx, boardUid);
}

bool mayReadBoard(Env &env, Ctx &ctx, int64_t boardUid) {
  return clubs(env).board(boardUid) && boardOf(env, ctx, boardUid).canRead();
}

Json cmdClubList(Env &env, const CmdArgs &, Ctx &ctx) {
  Json mine = Json::array(), others = Json::array();
  for (const ClubRow &c : clubs(env).memberClubs(ctx.uid())) mine.push_back(clubJson(env, c));
  // The other clubs are every club of the server, each with its boards: only the newest are
  // listed, up to a count and the size of a pulled page, oldest of them first as before.
  std::vector<Json> newest;
  size_t bytes = 0;
  for (const ClubRow &c : clubs(env).otherClubs(ctx.uid(), kOtherClubsListed)) {
    Json j = clubJson(env, c);
    bytes += j.dump().size();
    if (!newest.empty() && int64_t(bytes) > env.limits().pullBytes) break;
    newest.push_back(std::move(j));
  }
  for (auto it = newest.rbegin(); it != newest.rend(); ++it) others.push_back(std::move(*it));
  return Json{{"clubList", mine}, {"globalList", others}};
}

Json cmdClubGet(Env &env, const CmdArgs &a, Ctx &) {
  return Json{{"item", clubJson(env, clubOf(env, a.integer("uid")))}};
}

Json cmdClubPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t uid = a.integer("uid");
  ClubRow c;
  c.name = nonEmptyName(env, a, "name");
  c.attr = a.objectOrText("attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  c.mts = env.s.clock.nowSec();
  if (uid == 0) {
    c.owner = ctx.uid();
    c.cts = c.mts;
    env.s.store.transaction([&] {
      needClubPlace(env, ctx.uid());
      c.uid = clubs(env).insertClub(c);
      clubs(env).putMember({c.uid, ctx.uid(), "admin", ""});
    });
    return Json{{"uid", c.uid}};
  }
  const ClubRow old = clubOf(env, uid);
  needAdmin(env, ctx, uid);
  c.uid = old.uid;
  env.s.store.transaction([&] { clubs(env).updateClub(c); });
  return Json{{"uid", c.uid}};
}

Json cmdClubMemberList(Env &env, const CmdArgs &a, Ctx &ctx) {
  const ClubRow c = clubOf(env, a.integer("uid"));
  needAdmin(env, ctx, c.uid);  // the list holds the members' e-mail addresses
  Json members = Json::array();
  for (const ClubMemberRow &m : clubs(env).members(c.uid))
    members.push_back({{"uid", m.userUid},
                       {"email", m.email},
                       {"nick", m.nick.empty() ? m.userNick : m.nick},
                       {"status", m.status}});
  return Json{{"members", members}};
}

Json cmdClubMemberPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const ClubRow c = clubOf(env, a.integer("clubUid"));
  needAdmin(env, ctx, c.uid);
  std::string status = normalLevel(a.text("status"));
  std::string nick = a.text("nick");
  if (int64_t(nick.size()) > env.limits().maxNickBytes) throw ApiError("badCmd", "\"nick\" is too long");
  int64_t userUid = 0;
  std::optional<ClubMemberRow> old;
  if (const std::optional<int64_t> given = a.optInteger("userUid")) {
    old = clubs(env).member(c.uid, *given);
    if (!old) throw ApiError("noUser", "not a member of the club");
    userUid = *given;
  } else if (const std::optional<std::string> email = a.optText("email")) {
    const std::optional<UserRow> u = env.s.store.userByEmail(normalEmail(*email));
    if (!u) throw ApiError("noUser", "no user with that e-mail");
    userUid = u->uid;
    old = clubs(env).member(c.uid, userUid);
    // An invitation makes a member, and never lowers one who is more (an admin stays one).
    status = old && levelRank(old->status) > levelRank("user") ? old->status : "user";
    if (old && nick.empty()) nick = old->nick;
  } else {
    throw ApiError("badCmd", "neither \"userUid\" nor \"email\" is given");
  }
  if (userUid == c.owner && status != "admin") throw ApiError("noRight", "the club's owner stays an admin");
  env.s.store.transaction([&] {
    if (!old) needClubPlace(env, userUid);
    clubs(env).putMember({c.uid, userUid, status, nick});
  });
  return Json::object();
}

Json cmdClubBoardPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const ClubRow c = clubOf(env, a.integer("clubUid"));
  needAdmin(env, ctx, c.uid);
  BoardRow b;
  b.uid = a.integer("uid");
  b.clubUid = c.uid;
  b.name = nonEmptyName(env, a, "name");
  b.attr = a.objectOrText("attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  b.mts = env.s.clock.nowSec();
  if (b.uid != 0) {
    const std::optional<BoardRow> old = clubs(env).board(b.uid);
    if (!old || old->clubUid != c.uid) throw ApiError("noData", "no such board in the club");
  }
  env.s.store.transaction([&] {
    if (b.uid == 0) {
      if (int64_t(clubs(env).boards(c.uid).size()) >= env.limits().maxBoardsPerClub)
        throw ApiError("tooManyRequests", "the club has as many boards as it may");
      b.cts = b.mts;
      b.uid = clubs(env).insertBoard(b);
    } else {
      clubs(env).updateBoard(b);
    }
  });
  return Json{{"uid", b.uid}};
}

Json cmdBoardPostList(Env &env, const CmdArgs &a, Ctx &ctx) {
  const BoardAccess b = readable(env, ctx, a.integer("boardUid"));
  const int64_t target = a.integer("target");
  const int64_t cnt = a.integer("cnt");
  if (target < 0) throw ApiError("badCmd", "\"target\" is negative");
  if (cnt < 1 || cnt > kMaxPostPage) throw ApiError("badCmd", "\"cnt\" is out of range");
  Json lst = Json::array();
  for (const PostRow &p : clubs(env).posts(b.board.uid, target, cnt))
    lst.push_back({{"nid", p.nid},
                   {"pid", p.pid},
                   {"name", p.name},
                   {"ownerUid", p.owner},
                   {"ownerNick", p.ownerNick},
                   {"cmtCnt", p.cmtCnt},
                   {"cts", isoUtc(p.cts)}});
  return Json{{"start", 0}, {"postList", lst}, {"tot", clubs(env).postCount(b.board.uid)}};
}

Json cmdPostGet(Env &env, const CmdArgs &a, Ctx &ctx) {
  const BoardAccess b = readable(env, ctx, a.integer("boardUid"));
  return postContent(livePost(env, b.board.uid, a.integer("nid")));
}

Json cmdBoardPostPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const BoardAccess b = writable(env, ctx, a.integer("boardUid"));
  const int64_t nid = a.integer("nid");
  const int64_t pid = a.integer("pid");
  PostRow p;
  if (nid == 0) {
    if (pid != 0) livePost(env, b.board.uid, pid);
    p.boardUid = b.board.uid;
    p.pid = pid;
    p.owner = ctx.uid();
    p.cts = env.s.clock.nowSec();
  } else {
    p = livePost(env, b.board.uid, nid);
    if (p.owner != ctx.uid() && !b.admin()) throw ApiError("noRight", "only the author changes a post");
  }
  p.name = nameArg(env, a, "name");
  p.attr = a.objectOrText("attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  p.data = a.objectOrText("data", env.limits().maxDataBytes, env.limits().maxJsonDepth);
  p.mts = env.s.clock.nowSec();
  env.s.store.transaction([&] {
    if (nid == 0)
      p.nid = clubs(env).insertPost(p);
    else
      clubs(env).updatePost(p);
  });
  postNotice(env, ctx, b, p);
  return Json{{"nid", p.nid}};
}

Json cmdBoardPostSet(Env &env, const CmdArgs &a, Ctx &ctx) {
  needDeleteMark(a);
  const BoardAccess b = boardOf(env, ctx, a.integer("boardUid"));
  PostRow p = livePost(env, b.board.uid, a.integer("nid"));
  if (!b.admin() && !(p.owner == ctx.uid() && b.canWrite()))
    throw ApiError("noRight", "only the author or an admin deletes a post");
  p.deleted = true;
  p.mts = env.s.clock.nowSec();
  env.s.store.transaction([&] { clubs(env).updatePost(p); });
  postNotice(env, ctx, b, p);
  return Json::object();
}

Json cmdBoardCmtList(Env &env, const CmdArgs &a, Ctx &ctx) {
  const BoardAccess b = readable(env, ctx, a.integer("boardUid"));
  const PostRow p = livePost(env, b.board.uid, a.integer("postNid"));
  const std::vector<CommentRow> all = clubs(env).comments(p.nid);
  Json lst = Json::array();
  for (const CommentRow *c : threadOrder(all))
    lst.push_back({{"pid", c->pid},
                   {"nid", c->nid},
                   {"ownerUid", c->owner},
                   {"ownerNick", c->ownerNick},
                   {"attr", parsed(c->attr)},
                   {"data", parsed(c->data)}});
  return Json{{"lst", lst}};
}

Json cmdBoardCmtPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const BoardAccess b = writable(env, ctx, a.integer("boardUid"));
  const PostRow p = livePost(env, b.board.uid, a.integer("postNid"));
  const int64_t nid = a.integer("nid");
  const int64_t pid = a.integer("pid");
  CommentRow c;
  if (nid == 0) {
    if (pid != 0) liveComment(env, p.nid, pid);
    c.boardUid = b.board.uid;
    c.postNid = p.nid;
    c.pid = pid;
    c.owner = ctx.uid();
    c.cts = env.s.clock.nowSec();
  } else {
    c = liveComment(env, p.nid, nid);
    if (c.owner != ctx.uid() && !b.admin()) throw ApiError("noRight", "only the author changes a comment");
  }
  // A post's comments come in one list: each is a short text, and a post holds a few hundred.
  c.attr = a.objectOrText("attr", env.limits().maxCommentBytes, env.limits().maxJsonDepth);
  c.data = a.objectOrText("data", env.limits().maxCommentBytes, env.limits().maxJsonDepth);
  c.mts = env.s.clock.nowSec();
  env.s.store.transaction([&] {
    if (nid == 0 && clubs(env).commentCount(p.nid) >= env.limits().maxCommentsPerPost)
      throw ApiError("tooManyRequests", "the post has as many comments as it may hold");
    if (nid == 0)
      c.nid = clubs(env).insertComment(c);
    else
      clubs(env).updateComment(c);
  });
  return Json{{"nid", c.nid}};
}

Json cmdBoardCmtSet(Env &env, const CmdArgs &a, Ctx &ctx) {
  needDeleteMark(a);
  const BoardAccess b = boardOf(env, ctx, a.integer("boardUid"));
  const PostRow p = livePost(env, b.board.uid, a.integer("postNid"));
  CommentRow c = liveComment(env, p.nid, a.integer("nid"));
  if (!b.admin() && !(c.owner == ctx.uid() && b.canWrite()))
    throw ApiError("noRight", "only the author or an admin deletes a comment");
  c.deleted = true;
  c.mts = env.s.clock.nowSec();
  env.s.store.transaction([&] { clubs(env).updateComment(c); });
  return Json::object();
}

}  // namespace vxserver
