// Sharing a note by e-mail as linked copies: the recipient gets a copy of the note in its
// personal group, under its note package, with the original's uid (joint editing keys on it). A
// `shares` row links the two; every stored modification of either is copied to the others, and
// the original's deletion, or the end of the share, deletes the copy.
//
// Only notes of the owner's personal group are shared: their owner is the group's, so the copy
// names one person as owner whoever stores the change.
#include <string_view>

#include "vxserver/handlers.h"
#include "vxserver/share_store.h"

namespace vxserver {

namespace {

// Attribute keys that belong to each linked item rather than to the shared note: where it sits
// (its class, the trash and the parent to restore it to, its children's order), its own
// revisions, how its user files it and whose share it is. A client repairs the placement keys
// of a pulled item to match where it is; copied, each repair would come back from the others.
constexpr std::string_view kOwnKeys[] = {"mcls", "binItem", "bp",  "childOrder", "srev",      "srev2",
                                         "pin",  "flag",    "pub", "shareGsId",  "ownerEmail"};

Json objectOf(const std::string &text) {
  Json j = readJson(text);
  return j.is_object() ? j : Json::object();
}

// `from`'s attributes with the item keys of `own` in place of its own.
std::string linkedAttr(const std::string &from, const Json &own) {
  Json a = objectOf(from);
  for (std::string_view k : kOwnKeys) {
    const std::string key(k);
    a.erase(key);
    if (const auto it = own.find(key); it != own.end()) a[key] = *it;
  }
  return a.dump();
}

// What a recipient's edit carries to the original and the other copies: the document with the
// attributes that describe it (its name, format version and line count). The rest says what
// the note is (encrypted, a folder, its class and filing) and stays the owner's.
constexpr std::string_view kRecipientKeys[] = {"name", "ver", "chCnt"};

// `target`'s attributes with the document's keys of `from` in place of its own.
std::string recipientAttr(const std::string &from, const std::string &target) {
  const Json edited = objectOf(from);
  Json a = objectOf(target);
  for (std::string_view k : kRecipientKeys) {
    const std::string key(k);
    if (const auto it = edited.find(key); it != edited.end()) a[key] = *it;
  }
  return a.dump();
}

// Whether two JSON texts hold the same value whatever the order of their keys (an item's own
// keys land at the end of a copied map).
bool sameJson(const std::string &a, const std::string &b) {
  return a == b || nlohmann::json::parse(a, nullptr, false) == nlohmann::json::parse(b, nullptr, false);
}

struct Note {
  GroupRow g;
  ItemRow item;
};

// The caller's live note of "u.<groupUid>.<itemId>".
Note noteOf(Env &env, Ctx &ctx, const std::string &gsId) {
  int64_t groupUid = 0, itemId = 0;
  size_t used = 0;
  if (gsId.rfind("u.", 0) != 0) throw ApiError("badCmd", "\"gsId\" is not a note's id");
  try {
    const std::string rest = gsId.substr(2);
    groupUid = std::stoll(rest, &used);
    if (used >= rest.size() || rest[used] != '.') throw std::invalid_argument("gsId");
    const std::string idText = rest.substr(used + 1);
    itemId = std::stoll(idText, &used);
    if (used != idText.size()) throw std::invalid_argument("gsId");
  } catch (const std::logic_error &) {
    throw ApiError("badCmd", "\"gsId\" is not a note's id");
  }
  const GroupRow g = resolveGroup(env, ctx, groupUid);
  const std::optional<ItemRow> item = env.s.store.item(g.gid, itemId);
  if (!item || item->deleted || item->type != "ki") throw ApiError("noNote", "no such note");
  return {g, *item};
}

std::optional<UserRow> groupOwner(Env &env, int64_t gid) {
  const std::optional<GroupRow> g = env.s.store.group(gid);
  return g ? env.s.store.user(g->owner) : std::nullopt;
}

// The note package of a personal group (the first one when a merge is still to come).
std::optional<ItemRow> notePackage(Env &env, int64_t gid) {
  for (const auto &[id, attrText] : env.s.store.shares().liveTopItems(gid)) {
    const Json a = objectOf(attrText);
    if (a.value("type", Json()) == "kg" && a.value("name", Json()) == "note")
      return env.s.store.item(gid, id);
  }
  return std::nullopt;
}

// Writes the recipient's copy of a share that has none yet, when its note package exists.
void makeCopy(Env &env, Ctx &ctx, ShareRow s) {
  const std::optional<ItemRow> pkg = notePackage(env, s.dstGid);
  const std::optional<GroupRow> dst = env.s.store.group(s.dstGid);
  if (!pkg || !dst) return;  // waits for the package
  const std::optional<ItemRow> src = env.s.store.item(s.srcGid, s.srcItem);
  const std::optional<UserRow> owner = groupOwner(env, s.srcGid);
  if (!src || src->deleted || !owner) {
    env.s.store.shares().deleteShare(s.srcGid, s.srcItem, s.dstGid);
    return;
  }
  const Json own{{"mcls", "n"},
                 {"shareGsId", userRef(owner->uid) + "." + std::to_string(src->itemId)},
                 {"ownerEmail", owner->email}};
  ItemRow copy{dst->gid, env.s.store.nextItemId(dst->gid), "ki",      src->uid,     pkg->itemId, pkg->uid,
               1,        linkedAttr(src->attr, own),       src->data, std::nullopt, owner->uid,  src->cts,
               src->mts};
  commitChange(env, ctx, *dst, copy, "ad");
  s.dstItem = copy.itemId;
  env.s.store.shares().setShareCopy(s);
}

// Ends a share: its copy, when there is one, is deleted.
void endShare(Env &env, Ctx &ctx, const ShareRow &s) {
  std::optional<ItemRow> copy = s.dstItem ? env.s.store.item(s.dstGid, s.dstItem) : std::nullopt;
  const std::optional<GroupRow> dst = env.s.store.group(s.dstGid);
  if (copy && !copy->deleted && dst) {
    copy->deleted = true;
    copy->mts = env.s.clock.nowSec();
    commitChange(env, ctx, *dst, *copy, "dt");
  }
  env.s.store.shares().deleteShare(s.srcGid, s.srcItem, s.dstGid);
}

// Copies the stored version of `changed` to the items linked with it.
void copyToLinked(Env &env, Ctx &ctx, const ItemRow &changed) {
  ShareStore &shares = env.s.store.shares();
  std::vector<std::pair<int64_t, int64_t>> targets;
  int64_t srcGid = changed.gid, srcItem = changed.itemId;
  const std::optional<ShareRow> of = shares.shareOfCopy(changed.gid, changed.itemId);
  if (of) {
    srcGid = of->srcGid;
    srcItem = of->srcItem;
    targets.emplace_back(srcGid, srcItem);
  }
  for (const ShareRow &s : shares.sharesOf(srcGid, srcItem))
    if (s.dstItem != 0 && !(s.dstGid == changed.gid && s.dstItem == changed.itemId))
      targets.emplace_back(s.dstGid, s.dstItem);
  for (const auto &[gid, id] : targets) {
    std::optional<ItemRow> item = env.s.store.item(gid, id);
    const std::optional<GroupRow> g = env.s.store.group(gid);
    if (!item || item->deleted || !g) continue;
    const std::string attr =
        of ? recipientAttr(changed.attr, item->attr) : linkedAttr(changed.attr, objectOf(item->attr));
    // The data travels as the text it came as, so only the attributes need a closer look.
    if (sameJson(attr, item->attr) && changed.data == item->data) continue;
    item->attr = attr;
    item->data = changed.data;
    item->mts = changed.mts;
    item->rev += 1;
    item->owner = changed.owner;
    commitChange(env, ctx, *g, *item, "md");
  }
}

}  // namespace

void shareFollow(Env &env, Ctx &ctx, const GroupRow &g, const ItemRow &item, const std::string &act) {
  if (item.type != "ki") return;
  ShareStore &shares = env.s.store.shares();
  if (act == "md") {
    copyToLinked(env, ctx, item);
  } else if (act == "dt") {
    // A recipient that deletes its copy leaves the share; the owner's deletion ends every one.
    if (const std::optional<ShareRow> of = shares.shareOfCopy(item.gid, item.itemId))
      shares.deleteShare(of->srcGid, of->srcItem, of->dstGid);
    else
      for (const ShareRow &s : shares.sharesOf(item.gid, item.itemId)) endShare(env, ctx, s);
  } else if (act == "ad" && g.kind == GroupKind::personal && item.pid == 0) {
    const Json a = objectOf(item.attr);
    if (a.value("type", Json()) == "kg" && a.value("name", Json()) == "note")
      for (const ShareRow &s : shares.waitingShares(item.gid)) makeCopy(env, ctx, s);
  }
}

Json cmdShareStatus(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string gsId = a.text("gsId");
  const Note n = noteOf(env, ctx, gsId);
  // A copy's list is its owner's to see.
  if (env.s.store.shares().shareOfCopy(n.g.gid, n.item.itemId)) return Json{{"attr", Json::object()}};
  Json lst = Json::array();
  for (const ShareRow &s : env.s.store.shares().sharesOf(n.g.gid, n.item.itemId))
    if (const std::optional<UserRow> u = groupOwner(env, s.dstGid)) lst.push_back(Json{{"email", u->email}});
  return Json{{"attr", {{"shareSet", lst}}}};
}

Json cmdShareSet(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string gsId = a.text("gsId");
  const std::string act = a.text("act");
  const std::string emailText = a.text("email");
  if (act != "ad" && act != "dt") throw ApiError("badCmd", "\"act\" is neither \"ad\" nor \"dt\"");
  std::string email;
  try {
    email = normalEmail(emailText);
  } catch (const ApiError &) {
    throw ApiError("invalidEmailToShare", "not an e-mail address");
  }
  env.s.store.transaction([&] {
    const Note n = noteOf(env, ctx, gsId);
    if (n.g.kind != GroupKind::personal || env.s.store.shares().shareOfCopy(n.g.gid, n.item.itemId))
      throw ApiError("noRight", "only notes of your own group can be shared");
    const std::optional<UserRow> me = env.s.store.user(ctx.uid());
    if (me && me->email == email) throw ApiError("cantShareNoteSelf", "the note is yours");
    const std::optional<UserRow> to = env.s.store.userByEmail(email);
    const std::optional<int64_t> dstGid =
        to && to->uid >= kFirstUserId ? env.s.store.personalGroup(to->uid) : std::nullopt;
    if (!dstGid) throw ApiError("invalidEmailToShare", "no user has that address");
    std::optional<ShareRow> current;
    const std::vector<ShareRow> shares = env.s.store.shares().sharesOf(n.g.gid, n.item.itemId);
    for (const ShareRow &s : shares)
      if (s.dstGid == *dstGid) current = s;
    if (act == "ad") {
      if (current) throw ApiError("alreadyShared", "the note is already shared with that address");
      // Every stored change of the note is copied to each recipient in the same command.
      if (int64_t(shares.size()) >= env.limits().maxSharesPerNote)
        throw ApiError("tooManyRequests", "the note is shared with as many users as it may be");
      const ShareRow s{n.g.gid, n.item.itemId, *dstGid, 0};
      env.s.store.shares().insertShare(s);
      makeCopy(env, ctx, s);
    } else if (current) {
      endShare(env, ctx, *current);
    }
  });
  return Json::object();
}

}  // namespace vxserver
