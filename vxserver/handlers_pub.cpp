// Publishing notes: the owner's settings of a note's publication (pubStatus, pubSet), the
// published note for whoever has its key and password (pubReq), visitors' edits of it (pubPut),
// and the names and files that the published note links to (pubDocName, pubImg).
//
// A publication names its item by ids, so the page always shows the note as it is now. Its
// password is kept only as an Argon2id hash; pubStatus shows a fixed placeholder instead, and
// pubSet keeps the hash when that placeholder comes back (the client resends what it loaded).
#include <charconv>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "vxserver/files.h"
#include "vxserver/handlers.h"
#include "vxserver/pub_store.h"
#include "vxserver/share_store.h"

namespace vxserver {

namespace {

constexpr int64_t kPwFailWindowMs = 15 * 60'000;
constexpr int kPwFailsPerKeyAndIp = 10;
constexpr size_t kKeyLength = 21;

// "<group>.<item>", both decimal; group 0 is the personal group of whoever wrote the id.
struct ItemRef {
  int64_t gid = 0;
  int64_t itemId = 0;
};

// A decimal of at most 18 digits, nothing else.
std::optional<int64_t> decimal(std::string_view t) {
  int64_t v = 0;
  if (t.empty() || t.size() > 18 || t[0] < '0' || t[0] > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<ItemRef> parseRef(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> gid = decimal(text.substr(0, dot)), id = decimal(text.substr(dot + 1));
  if (!gid || !id) return std::nullopt;
  return ItemRef{*gid, *id};
}

ItemRef needRef(const std::string &text, const char *key) {
  const std::optional<ItemRef> ref = parseRef(text);
  if (!ref) throw ApiError("badCmd", std::string("\"") + key + "\" is not a note id");
  return *ref;
}

Json attrOf(const ItemRow &item) {
  Json a = readJson(item.attr);
  return a.is_object() ? a : Json::object();
}

// A note that another user shared into the caller's group: the share id names its owner.
bool sharedByOther(const ItemRow &item, int64_t uid) {
  const Json a = attrOf(item);
  const auto it = a.find("shareGsId");
  if (it == a.end() || !it->is_string() || it->get<std::string>().empty()) return false;
  return it->get<std::string>().rfind(userRef(uid) + ".", 0) != 0;
}

struct OwnedNote {
  GroupRow g;
  ItemRow item;
  std::optional<NotePubRow> pub;
};

// Who owns a note's publication: the owner of a personal group, the note's creator in a room
// (whoever wrote it last does not: a member could otherwise publish a co-member's note, and
// the author no longer withdraw it).
int64_t pubOwner(Env &env, const GroupRow &g, const ItemRow &item) {
  if (g.kind == GroupKind::personal) return g.owner;
  return env.s.store.itemCreator(g.gid, item.itemId).value_or(item.owner);
}

// The note `strId` with its publication, when the caller owns it.
OwnedNote ownedNote(Env &env, Ctx &ctx, const std::string &strId) {
  const ItemRef ref = needRef(strId, "strId");
  const GroupRow g = resolveGroup(env, ctx, ref.gid);
  const std::optional<ItemRow> item = env.s.store.item(g.gid, ref.itemId);
  if (!item || item->deleted || item->type != "ki") throw ApiError("noItem", "no such note");
  std::optional<NotePubRow> pub = env.s.store.pubs().pubOfItem(g.gid, item->itemId);
  const int64_t owner = pubOwner(env, g, *item);
  // A recipient's copy is known by its share link: its attributes are the recipient's to write.
  if (g.kind == GroupKind::global || owner != ctx.uid() || sharedByOther(*item, ctx.uid()) ||
      env.s.store.shares().shareOfCopy(g.gid, item->itemId))
    throw ApiError("noRight", "only the note's owner publishes it");
  return {g, *item, std::move(pub)};
}

constexpr const char *kPwPlaceholder =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

// The settings as the client reads them; the password only as the placeholder (or "" for none).
Json serAttrOf(const NotePubRow &p, bool showPw) {
  return Json{{"pw", showPw && !p.pwHash.empty() ? kPwPlaceholder : ""},
              {"isDemo", p.isDemo},
              {"isWebPage", p.isWebPage},
              {"isEdit", p.isEdit}};
}

// The enabled publication of `key`.
NotePubRow livePub(Env &env, Ctx &ctx, const std::string &key) {
  std::optional<NotePubRow> p = env.s.store.pubs().pubByKey(key);
  if (!p || !p->enabled) throw ApiError("noPublication", "no such publication");
  ctx.gid = p->gid;
  return *p;
}

ItemRow pubItem(Env &env, const NotePubRow &p) {
  std::optional<ItemRow> item = env.s.store.item(p.gid, p.itemId);
  if (!item || item->deleted) throw ApiError("noPublication", "no such publication");
  return *item;
}

// The password check of a publication, on a worker thread: nothing to do without a password,
// "inputPw" when none was given, "invalidPw" (counted against the key and the caller's address)
// when it does not match. A check counts as failed from its start until it passed, so that
// guesses sent at once count as they would one after the other.
struct PwCheck {
  std::string hash;
  std::string given;
  int64_t maxBytes = 0;
  bool ok = true;
  std::string rateKey;  // where the attempt is counted; empty when nothing was checked
  int64_t atMs = 0;
  HashQueue::Place place;
  void run() {
    if (!hash.empty()) ok = int64_t(given.size()) <= maxBytes && pwVerify(hash, given);
  }
};

std::shared_ptr<PwCheck> pwCheck(Env &env, Ctx &ctx, const NotePubRow &p, const std::string &given) {
  auto check = std::make_shared<PwCheck>();
  if (p.pwHash.empty()) return check;
  if (given.empty()) throw ApiError("inputPw", "the publication is locked with a password");
  check->place = hashPlace(env, ctx);
  check->rateKey = "pubPwFail:" + p.key + ":" + ctx.ip;
  check->atMs = env.s.clock.nowMs();
  if (!env.rates.take(check->rateKey, kPwFailsPerKeyAndIp, kPwFailWindowMs, check->atMs))
    throw ApiError("tooManyAttempts", "too many wrong passwords; try again later");
  check->hash = p.pwHash;
  check->given = given;
  check->maxBytes = env.limits().maxPasswordBytes;
  return check;
}

// `p` is the publication as it is now: its password may have changed while the check ran, and a
// check against another hash proves nothing.
void pwCheckPassed(Env &env, const NotePubRow &p, const PwCheck &check) {
  if (p.pwHash.empty() || (check.hash == p.pwHash && check.ok)) {
    if (!check.rateKey.empty()) env.rates.drop(check.rateKey, check.atMs);
    return;
  }
  if (check.hash != p.pwHash && check.given.empty())
    throw ApiError("inputPw", "the publication is locked with a password");
  throw ApiError("invalidPw", "the password does not match");
}

// Whether a text of the note may name an item: "<group>.<item>" or "u.<group>.<item>".
bool looksLikeId(std::string_view t) {
  if (t.rfind("u.", 0) == 0) t.remove_prefix(2);
  return parseRef(t).has_value();
}

// Whether the published note links to `id`: it held `id` as a text (in its document or its
// attributes) when its owner last saved it. What visitors wrote since counts for nothing, or
// an editable page would answer for every item of the owner's group.
bool pubLinks(Env &env, const NotePubRow &p, const std::string &id) {
  const Json links = readJson(p.links ? *p.links : noteLinks(pubItem(env, p)));
  return links.is_array() && std::find(links.begin(), links.end(), Json(id)) != links.end();
}

// The item `id` names, when the published note links to it as `link`: in the publication's
// group (group 0 is the publisher's personal group) and named in the note, else "noRight".
ItemRow linkedItem(Env &env, const NotePubRow &p, const std::string &id, const std::string &link) {
  const ItemRef ref = needRef(id, "id");
  const std::optional<GroupRow> g = env.s.store.group(p.gid);
  const int64_t gid = ref.gid == 0 && g && g->kind == GroupKind::personal ? p.gid : ref.gid;
  if (gid != p.gid || !pubLinks(env, p, link))
    throw ApiError("noRight", "the publication does not link to it");
  std::optional<ItemRow> item = env.s.store.item(p.gid, ref.itemId);
  if (!item || item->deleted) throw ApiError("noItem", "no such item");
  return *item;
}

// The attributes a published page is shown with (and "pub", the page's own address): who wrote
// the note, whom it is shared with and how it is filed stay the owner's.
constexpr std::string_view kPageAttrs[] = {"type",     "name",       "ver",   "mcls",   "enc",  "editMode",
                                           "docWidth", "docPadding", "icon",  "iconCr", "ntcr", "ntstyle",
                                           "ml",       "non",        "chCnt", "dsc",    "pub"};

std::string pageAttr(const ItemRow &item) {
  const Json all = attrOf(item);
  Json shown = Json::object();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (std::find(std::begin(kPageAttrs), std::end(kPageAttrs), it.key()) != std::end(kPageAttrs))
      shown[it.key()] = it.value();
  return shown.dump();
}

Json seededReply(const PublicationRow &p) {
  Json serAttr = readJson(p.serAttr);
  if (!serAttr.is_object()) serAttr = Json::object();
  return Json{{"uid", p.uid},   {"cts", p.cts},         {"mts", p.mts},
              {"attr", p.attr}, {"content", p.content}, {"serAttr", serAttr}};
}

}  // namespace

std::string noteLinks(const ItemRow &item) {
  Json ids = Json::array();
  std::unordered_set<std::string> seen;
  for (const std::string *text : {&item.data, &item.attr}) {
    // The texts of a JSON text are found between unescaped quotes; an id holds no escape.
    const std::string &t = *text;
    for (size_t at = t.find('"'); at != std::string::npos;) {
      size_t end = at + 1;
      bool escaped = false;
      while (end < t.size() && (t[end] != '"' || escaped)) {
        escaped = !escaped && t[end] == '\\';
        ++end;
      }
      if (end >= t.size()) break;
      const std::string_view s(t.data() + at + 1, end - at - 1);
      if (s.size() <= 40 && looksLikeId(s) && seen.emplace(s).second) ids.push_back(std::string(s));
      at = t.find('"', end + 1);
    }
  }
  return ids.dump();
}

void pubNoteSaved(Env &env, Ctx &ctx, const GroupRow &g, const ItemRow &item) {
  std::optional<NotePubRow> p = env.s.store.pubs().pubOfItem(g.gid, item.itemId);
  if (!p || ctx.uid() != pubOwner(env, g, item)) return;
  p->links = noteLinks(item);
  env.s.store.pubs().putPub(*p);
}

Json cmdPubStatus(Env &env, const CmdArgs &a, Ctx &ctx) {
  const OwnedNote n = ownedNote(env, ctx, a.text("strId"));
  const NotePubRow none;
  const NotePubRow &p = n.pub ? *n.pub : none;
  return Json{{"pubKey", p.enabled ? p.key : ""}, {"serAttr", serAttrOf(p, true)}};
}

Deferred cmdPubSet(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string strId = a.text("strId");
  const bool enable = a.boolean("enable");
  const std::string pw = a.text("pw");
  const bool isDemo = a.boolean("isDemo"), isWebPage = a.boolean("isWebPage"), isEdit = a.boolean("isEdit");
  if (int64_t(pw.size()) > env.limits().maxPasswordBytes)
    throw ApiError("badCmd", "the password is too long");
  ownedNote(env, ctx, strId);
  const bool keepPw = pw == kPwPlaceholder;
  HashQueue::Place place;
  if (!keepPw && !pw.empty()) place = hashPlace(env, ctx);
  auto hash = std::make_shared<std::string>();
  return {[hash, pw, keepPw, place, cost = env.s.config.pwCost] {
            if (!keepPw && !pw.empty()) *hash = pwHash(pw, cost);
          },
          [&env, hash, strId, enable, keepPw, isDemo, isWebPage, isEdit](Ctx &ctx) {
            std::string key;
            env.s.store.transaction([&] {
              // Read again: the note or its publication may have changed while the hash was made.
              const OwnedNote n = ownedNote(env, ctx, strId);
              const int64_t now = env.s.clock.nowSec();
              NotePubRow p;
              if (n.pub) {
                p = *n.pub;
              } else {
                do p.key = randomAlnum(kKeyLength);
                while (env.s.store.pubs().pubByKey(p.key) || env.s.store.publication(p.key));
                p.gid = n.g.gid;
                p.itemId = n.item.itemId;
                p.owner = ctx.uid();
                p.cts = now;
              }
              p.enabled = enable;
              if (!keepPw) p.pwHash = *hash;
              p.isDemo = isDemo;
              p.isWebPage = isWebPage;
              p.isEdit = isEdit;
              p.mts = now;
              p.owner = ctx.uid();
              p.links = noteLinks(n.item);
              env.s.store.pubs().putPub(p);
              if (enable) key = p.key;
            });
            return Json{{"pubKey", key}};
          }};
}

Deferred cmdPubReq(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string key = a.text("key");
  const std::string pw = a.optText("pw").value_or("");
  if (const std::optional<PublicationRow> seeded = env.s.store.publication(key); seeded && seeded->enabled) {
    Json reply = seededReply(*seeded);
    return {[] {}, [reply](Ctx &) { return reply; }};
  }
  const NotePubRow p = livePub(env, ctx, key);
  std::shared_ptr<PwCheck> check = pwCheck(env, ctx, p, pw);
  return {[check] { check->run(); },
          [&env, check, key](Ctx &ctx) {
            const NotePubRow p = livePub(env, ctx, key);
            pwCheckPassed(env, p, *check);
            const ItemRow item = pubItem(env, p);
            return Json{{"uid", item.uid},        {"cts", item.cts},      {"mts", item.mts},
                        {"attr", pageAttr(item)}, {"content", item.data}, {"serAttr", serAttrOf(p, false)}};
          }};
}

Deferred cmdPubPut(Env &env, const CmdArgs &a, Ctx &ctx) {
  const std::string key = a.text("key");
  const std::string pw = a.text("pw");
  a.integer("cts");
  a.integer("mts");
  const Json attr = readJson(a.objectOrText("attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth));
  const std::string content = a.objectOrText("content", env.limits().maxDataBytes, env.limits().maxJsonDepth);
  // The seeded publications belong to no one: the editor demo drops what visitors did.
  if (const std::optional<PublicationRow> seeded = env.s.store.publication(key); seeded && seeded->enabled) {
    if (!seededReply(*seeded)["serAttr"].value("isDemo", false))
      throw ApiError("noRight", "the publication does not allow editing");
    return {[] {}, [](Ctx &) { return Json::object(); }};
  }
  // The demo is the one page a visitor without an account saves to (the sign-in page offers it).
  if (ctx.uid() == 0) throw ApiError("invalidSession", "the session is not signed in");
  const NotePubRow p = livePub(env, ctx, key);
  std::shared_ptr<PwCheck> check = pwCheck(env, ctx, p, pw);
  return {[check] { check->run(); },
          [&env, check, key, attr, content](Ctx &ctx) {
            Json reply = Json::object();
            env.s.store.transaction([&] {
              const NotePubRow p = livePub(env, ctx, key);
              pwCheckPassed(env, p, *check);
              // Demo mode lets visitors change the page without keeping what they did.
              if (p.isDemo) return;
              if (!p.isEdit) throw ApiError("noRight", "the publication does not allow editing");
              ItemRow item = pubItem(env, p);
              const std::optional<GroupRow> g = env.s.store.group(p.gid);
              if (!g) throw ApiError("noPublication", "no such publication");
              // A visitor changes the document and its title, never the owner's other
              // attributes (sharing, publication, encryption).
              Json stored = attrOf(item);
              if (const auto name = attr.find("name"); name != attr.end() && name->is_string())
                stored["name"] = *name;
              item.attr = stored.dump();
              item.data = content;
              item.rev += 1;
              item.mts = env.s.clock.nowSec();
              commitChange(env, ctx, *g, item, "md");
              // A shared note's copies take the visitor's edit as they take the owner's.
              shareFollow(env, ctx, *g, item, "md");
            });
            return reply;
          }};
}

Json cmdPubImg(Env &env, const CmdArgs &a, Ctx &ctx) {
  const NotePubRow p = livePub(env, ctx, a.text("pubKey"));
  const std::string strId = a.text("strId");
  const ItemRow file = linkedItem(env, p, strId, strId);
  const Json fileAttr = attrOf(file);
  const auto fkey = fileAttr.find("fkey");
  const std::optional<FileRow> f = fkey != fileAttr.end() && fkey->is_string()
                                       ? fileOfKey(env, readJson(fkey->get<std::string>()))
                                       : std::nullopt;
  if (!f) throw ApiError("fileNotFound", "no such file");
  return Json{{"name", f->name}, {"url", fileDownloadUrl(env, f->fid)}};
}

Json cmdPubDocName(Env &env, const CmdArgs &a, Ctx &ctx) {
  const NotePubRow p = livePub(env, ctx, a.text("pubKey"));
  const std::string gsId = a.text("gsId");
  if (gsId.rfind("u.", 0) != 0) throw ApiError("badCmd", "\"gsId\" is not a note id");
  const ItemRow linked = linkedItem(env, p, gsId.substr(2), gsId);
  const Json linkedAttr = attrOf(linked);
  const auto name = linkedAttr.find("name");
  return Json{{"name", name != linkedAttr.end() && name->is_string() ? name->get<std::string>() : ""}};
}

Json cmdPubRegNoti(Env &env, const CmdArgs &a, Ctx &ctx) {
  // No notice of a publication exists yet: the key is only checked.
  livePub(env, ctx, a.text("pubKey"));
  return Json::object();
}

}  // namespace vxserver
