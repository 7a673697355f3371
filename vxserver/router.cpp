#include "vxserver/router.h"

#include <unordered_map>

namespace vxserver {

namespace {

enum class Access { open, signedIn };

struct Route {
  Handler fn;
  Access access;
  DeferredHandler deferred = nullptr;  // instead of `fn`
};

const std::unordered_map<std::string, Route> &routes() {
  static const std::unordered_map<std::string, Route> r{
      {"httpInit", {cmdHttpInit, Access::open}},
      {"reg", {nullptr, Access::open, cmdReg}},
      {"login", {nullptr, Access::open, cmdLogin}},
      {"loginCookie", {cmdLoginCookie, Access::open}},
      {"oauthStart2", {cmdOauth, Access::open}},
      {"oauthCheck", {cmdOauth, Access::open}},
      {"oauthRegister", {cmdOauth, Access::open}},
      {"report", {cmdReport, Access::open}},
      {"changePw", {nullptr, Access::signedIn, cmdChangePw}},
      {"userModify", {cmdUserModify, Access::signedIn}},
      {"friendQuery", {cmdFriendQuery, Access::signedIn}},
      {"dataSync", {cmdDataSync, Access::signedIn}},
      {"actAd", {cmdActAd, Access::signedIn}},
      {"actMd", {cmdActMd, Access::signedIn}},
      {"actDt", {cmdActDt, Access::signedIn}},
      {"historyFind", {cmdHistoryFind, Access::signedIn}},
      {"chatRoomReq", {cmdChatRoomReq, Access::signedIn}},
      {"chatListReq", {cmdChatListReq, Access::signedIn}},
      {"friendReq", {cmdFriendReq, Access::signedIn}},
      // Publications are web pages: the login page's editor demo reads one before any sign-in.
      {"pubReq", {nullptr, Access::open, cmdPubReq}},
      {"fileUpload2", {cmdFileUpload, Access::signedIn}},
      {"fileDownload", {cmdFileDownload, Access::signedIn}},
      {"chatRoomMake", {cmdChatRoomMake, Access::signedIn}},
      {"chatRoomInvite", {cmdChatRoomInvite, Access::signedIn}},
      {"chatRoomUpdate", {cmdChatRoomUpdate, Access::signedIn}},
      {"chatSync", {cmdChatSync, Access::signedIn}},
      {"actChatAd", {cmdActChatAd, Access::signedIn}},
      {"joint", {cmdJoint, Access::signedIn}},
      {"jointOp", {cmdJointOp, Access::signedIn}},
      {"shareStatus", {cmdShareStatus, Access::signedIn}},
      {"shareSet", {cmdShareSet, Access::signedIn}},
      {"pubStatus", {cmdPubStatus, Access::signedIn}},
      {"pubSet", {nullptr, Access::signedIn, cmdPubSet}},
      {"pubPut", {nullptr, Access::open, cmdPubPut}},  // signed in unless it is the editor demo
      {"pubImg", {cmdPubImg, Access::signedIn}},
      {"pubDocName", {cmdPubDocName, Access::signedIn}},
      {"pubRegNoti", {cmdPubRegNoti, Access::signedIn}},
      {"friendAdd", {cmdFriendAdd, Access::signedIn}},
      {"friendRemove", {cmdFriendRemove, Access::signedIn}},
      {"clubList", {cmdClubList, Access::signedIn}},
      {"clubGet", {cmdClubGet, Access::signedIn}},
      {"clubPut", {cmdClubPut, Access::signedIn}},
      {"clubMemberList", {cmdClubMemberList, Access::signedIn}},
      {"clubMemberPut", {cmdClubMemberPut, Access::signedIn}},
      {"clubBoardPut", {cmdClubBoardPut, Access::signedIn}},
      {"boardPostList", {cmdBoardPostList, Access::signedIn}},
      {"postGet", {cmdPostGet, Access::signedIn}},
      {"boardPostPut", {cmdBoardPostPut, Access::signedIn}},
      {"boardPostSet", {cmdBoardPostSet, Access::signedIn}},
      {"boardCmtList2", {cmdBoardCmtList, Access::signedIn}},
      {"boardCmtPut2", {cmdBoardCmtPut, Access::signedIn}},
      {"boardCmtSet", {cmdBoardCmtSet, Access::signedIn}},
  };
  return r;
}

std::string errorReply(const std::string &key, const std::string &text) {
  return Json{{"err", text}, {"key", key}}.dump();
}

// The seeded publications: a welcome note per language, the editor demo and the pages the main
// window's drawer opens.
struct SeedPub {
  const char *key, *title, *text;
  bool demo;
};
const SeedPub kSeedPubs[] = {
    {"app.welcome.en", "Welcome to Vellumix",
     "Your notes stay on this machine and sync with the local server.", false},
    {"app.welcome.ko", "Vellumix에 오신 것을 환영합니다",
     "노트는 이 컴퓨터에 저장되고 로컬 서버와 동기화됩니다.", false},
    {"app.demo.editor", "Editor demo", "Type here to try the editor.", true},
    {"app.history", "Version history", "The changes of each Vellumix version are listed here.", false},
    {"app.privacy_policy", "Privacy policy",
     "Your notes and your account stay on this machine and on the local server; nothing is sent elsewhere.",
     false},
};

// The note format whose content is a "root" line tree, the one the app writes.
constexpr int kSeedNoteVersion = 5;

Json twoLineRoot(const std::string &title, const std::string &text) {
  return Json{{"u", 1},
              {"a", {{"p", 1}}},
              {"c", Json::array({title})},
              {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({text})}}})}};
}

}  // namespace

Router::Router(Services services)
    : services_(std::move(services)),
      hashes_(services_.config.limits.maxHashJobs),
      env_{services_, rates_, joint_, hashes_} {}

void Router::socketClosed(const std::string &sessionHash) {
  Ctx ctx;
  ctx.sessionHash = sessionHash;
  try {
    jointSocketClosed(env_, ctx);
  } catch (const std::exception &) {
    // The edits it left are gone from memory whatever the store said; nothing to answer.
  }
  for (const Notice &n : ctx.notices) services_.bus.publish(n);
}

void Router::jointStore() {
  Ctx ctx;
  try {
    jointStoreChanged(env_, ctx);
  } catch (const std::exception &) {
    // The store is as it was; the next change's interval or the last leave writes the edit again.
  }
  for (const Notice &n : ctx.notices) services_.bus.publish(n);
}

void Router::seed() {
  Store &st = services_.store;
  const int64_t now = services_.clock.nowSec();
  st.transaction([&] {
    // A publication added to the seeds later reaches the stores seeded before it, too.
    for (const SeedPub &p : kSeedPubs) {
      // The format version tells the app how to read the content: without it the note is taken
      // for the oldest format, which has no root, and opens empty.
      const std::string attr = Json{{"type", "kn"}, {"name", p.title}, {"ver", kSeedNoteVersion}}.dump();
      if (const std::optional<PublicationRow> had = st.publication(p.key)) {
        // Older servers seeded the pages without it.
        if (!readJson(had->attr).contains("ver")) st.setPublicationAttr(p.key, attr, now);
        continue;
      }
      const Json serAttr{{"pw", ""}, {"isDemo", p.demo}, {"isWebPage", false}, {"isEdit", p.demo}};
      st.insertPublication({p.key, randomAlnum(21), now, now, attr,
                            Json{{"root", twoLineRoot(p.title, p.text)}}.dump(), serAttr.dump(), true});
    }
    if (st.meta("seeded")) return;
    st.insertUser({kSystemUid, "system@vellumix.invalid", "!", "Vellumix", "", "0", false, now});
    const int64_t gid = st.insertGroup({kFirstGroupId, GroupKind::global, kSystemUid, "Vellumix", now, now});
    ItemRow tags{gid,        st.nextItemId(gid),
                 "ki",       randomAlnum(21),
                 0,          "",
                 1,          Json{{"type", "tg"}, {"name", "tag"}}.dump(),
                 "{}",       std::nullopt,
                 kSystemUid, now,
                 now};
    writeChange(st, gid, tags, "ad");
    ItemRow star{gid,         st.nextItemId(gid), "ki",       randomAlnum(21),
                 tags.itemId, tags.uid,           1,          Json{{"type", "kn"}, {"name", "m.star"}}.dump(),
                 "{}",        std::nullopt,       kSystemUid, now,
                 now};
    writeChange(st, gid, star, "ad");
    st.setMeta("seeded", std::to_string(now));
  });
}

Router::Outcome Router::handle(std::string_view body, const std::string &ip) {
  auto started = begin(body, ip);
  if (Outcome *done = std::get_if<Outcome>(&started)) return std::move(*done);
  Pending &p = *std::get<std::shared_ptr<Pending>>(started);
  p.runWork();
  return complete(p);
}

void Router::Pending::runWork() {
  try {
    deferred.work();
  } catch (...) {
    error = std::current_exception();
  }
}

std::variant<Router::Outcome, std::shared_ptr<Router::Pending>> Router::begin(std::string_view body,
                                                                              const std::string &ip) {
  // Routed and its session checked before the command is built: a large body from no one
  // costs one scan of its text.
  auto admitted = admit([&] { return readCommandHead(body, services_.config.limits.maxJsonDepth); }, ip);
  if (Outcome *refused = std::get_if<Outcome>(&admitted)) return std::move(*refused);
  return run(std::get<std::shared_ptr<Pending>>(admitted), [&] { return parseCommand(body); });
}

std::variant<Router::Outcome, std::shared_ptr<Router::Pending>> Router::admit(
    const std::function<CommandHead()> &readHead, const std::string &ip) {
  auto p = std::make_shared<Pending>();
  p->out.type = "unknown";
  p->ctx.ip = ip;
  bool admitted = false;
  finish(p->out, p->ctx, [&]() -> Json {
    const CommandHead head = readHead();
    if (!head.type) throw ApiError("badCmd", "\"type\" is missing");
    const auto route = routes().find(*head.type);
    if (route == routes().end()) throw ApiError("unknownCmd", "unknown command");
    p->out.type = route->first;

    if (head.sessionNotText) throw ApiError("badCmd", "\"session\" is not a text");
    if (head.session) {
      p->ctx.sessionHash = sha256Hex(*head.session);
      p->ctx.session = liveSession(env_, p->ctx.sessionHash);
    }
    if (route->second.access == Access::signedIn && p->ctx.uid() == 0)
      throw ApiError("invalidSession", "the session is not signed in");
    admitted = true;
    return Json();  // nothing to answer yet
  });
  if (admitted) return p;
  return std::move(p->out);
}

std::variant<Router::Outcome, std::shared_ptr<Router::Pending>> Router::run(
    std::shared_ptr<Pending> p, const std::function<Json()> &parse) {
  bool deferred = false;
  finish(p->out, p->ctx, [&]() -> Json {
    const Json cmd = parse();
    const Route &route = routes().at(p->out.type);
    const CmdArgs args(cmd);
    if (route.deferred) {
      p->deferred = route.deferred(env_, args, p->ctx);
      deferred = true;
      return Json();
    }
    return route.fn(env_, args, p->ctx);
  });
  if (deferred) return p;
  return std::move(p->out);
}

Router::Outcome Router::complete(Pending &p) {
  finish(p.out, p.ctx, [&] {
    if (p.error) std::rethrow_exception(p.error);
    return p.deferred.finish(p.ctx);
  });
  return std::move(p.out);
}

void Router::finish(Outcome &out, Ctx &ctx, const std::function<Json()> &run) {
  try {
    const Json reply = run();
    if (ctx.rawReply) {
      out.body = std::move(*ctx.rawReply);
      out.code = ctx.logCode.empty() ? "ok" : ctx.logCode;
    } else if (reply.is_null()) {
      return;  // deferred: the rest comes later
    } else {
      out.body = reply.dump();
      const auto code = reply.find("syncId");
      out.code =
          code != reply.end() && code->is_number_integer() ? std::to_string(code->get<int64_t>()) : "ok";
    }
    for (const Notice &n : ctx.notices) services_.bus.publish(n);
    if (ctx.revokedUid) services_.bus.sessionsChanged(*ctx.revokedUid);
  } catch (const ApiError &e) {
    out.body = errorReply(e.key, e.what());
    out.code = e.key;
  } catch (const std::exception &) {
    // The text may name internals; the client gets a fixed one and the log the code.
    out.body = errorReply("serverError", "the server failed to run the command");
    out.code = "serverError";
  }
  out.uid = ctx.uid();
  out.gid = ctx.gid;
}

}  // namespace vxserver
