// Group data sync: pulls in pages, the three pushes with their reply codes, an item's history.
//
// Every change is one transaction: the group's sync id counter, the change row, the item,
// commit; the "roomDataNoti" notices go out only after that (the router publishes them). So sync
// ids start at 1, only grow and have no gaps.
#include <cstdio>

#include "vxserver/handlers.h"

namespace vxserver {

namespace {

// Reply codes of a push besides a new sync id.
constexpr int64_t kAccepted = 0;    // nothing to store (no change, or already deleted)
constexpr int64_t kPullFirst = -1;  // the item changed since the client's sync id
constexpr int64_t kDuplicate = -2;  // an add whose key a live item holds
constexpr int64_t kDropped = -3;    // unknown kind or item, or a read-only group

bool knownType(const std::string &type) {
  return type == "ki" || type == "cfg";
}

// The JSON text of a string (the texts come from parsed JSON, so they are valid UTF-8).
void appendQuoted(std::string &out, std::string_view t) {
  out += '"';
  size_t from = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(t, from, i - from);
    from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        out += u;
      }
    }
  }
  out.append(t, from, t.size() - from);
  out += '"';
}

void appendKey(std::string &out, const char *key) {
  out += '"';
  out += key;
  out += "\":";
}
void appendInt(std::string &out, const char *key, int64_t v) {
  appendKey(out, key);
  out += std::to_string(v);
  out += ',';
}
void appendText(std::string &out, const char *key, std::string_view v) {
  appendKey(out, key);
  appendQuoted(out, v);
  out += ',';
}

// One pulled change as the client reads it. Written as text: a page is up to 4 MiB, and building
// a JSON tree of it first costs more than reading it from the database.
void appendChange(std::string &out, const ChangeRow &c) {
  const ItemRow &i = c.item;
  out += '{';
  appendInt(out, "h_syncId", c.syncId);
  appendInt(out, "h_dataId", i.itemId);
  appendText(out, "h_uid", i.uid);
  appendText(out, "h_act", c.act);
  appendText(out, "d_type", i.type);
  if (c.act != "dt") {
    appendInt(out, "d_conId", 0);
    appendInt(out, "d_binId", 0);
    appendText(out, "d_name", c.name);
    appendInt(out, "d_pid", i.pid);
    appendText(out, "d_puid", i.puid);
    appendInt(out, "d_rev", i.rev);
    appendText(out, "d_attr", i.attr);
    appendText(out, "d_data", i.data);
    appendInt(out, "d_cts", i.cts);
    appendInt(out, "d_mts", i.mts);
    appendText(out, "d_sender", userRef(i.owner));
  }
  out.back() = '}';
}

// `head` (a JSON object) with "lstData" added last: the changes, then the end item when `end`.
std::string withChanges(const Json &head, const std::vector<ChangeRow> &rows, bool end) {
  std::string out = head.dump();
  out.pop_back();
  if (out.size() > 1) out += ',';
  out += "\"lstData\":[";
  size_t bytes = 0;
  for (const ChangeRow &c : rows) bytes += size_t(c.bytes) + 300;
  out.reserve(out.size() + bytes + 32);
  for (const ChangeRow &c : rows) {
    appendChange(out, c);
    out += ',';
  }
  if (end)
    out += "{\"h_syncId\":0}";
  else if (!rows.empty())
    out.pop_back();
  out += "]}";
  return out;
}

bool gapTooLarge(Env &env, int64_t gid, int64_t lastSyncId) {
  const GapSize gap = env.s.store.gapAfter(gid, lastSyncId, env.limits().gapRows);
  return gap.rows > env.limits().gapRows || gap.bytes > env.limits().gapBytes;
}

// Answers a stored push: `head` with the changes of others between the client's sync id and
// the push's own.
Json storedReply(Env &env, Ctx &ctx, const Json &head, int64_t gid, int64_t lastSyncId, int64_t ownSyncId) {
  std::vector<ChangeRow> rows =
      env.s.store.changesAfter(gid, lastSyncId, env.limits().gapRows + 1, INT64_MAX);
  std::erase_if(rows, [&](const ChangeRow &c) { return c.syncId >= ownSyncId; });
  ctx.rawReply = withChanges(head, rows, false);
  ctx.logCode = std::to_string(ownSyncId);
  return Json();
}

}  // namespace

int64_t commitChange(Env &env, Ctx &ctx, const GroupRow &g, ItemRow &item, const std::string &act) {
  writeChange(env.s.store, g.gid, item, act);
  if (item.type == "ki" && act != "dt") pubNoteSaved(env, ctx, g, item);
  std::vector<int64_t> to =
      g.kind == GroupKind::personal ? std::vector<int64_t>{g.owner} : env.s.store.members(g.gid);
  // The receiver knows its personal group as 0.
  const int64_t gid = g.kind == GroupKind::personal ? 0 : g.gid;
  const Json noti{{"gid", gid},      {"syncId", item.lastSync}, {"dataId", item.itemId},
                  {"uid", item.uid}, {"groupUid", gid},         {"type", "roomDataNoti"}};
  ctx.notices.push_back({std::move(to), ctx.sessionHash, noti.dump()});
  return item.lastSync;
}

Json actReply(int64_t code, int64_t rev) {
  return Json{{"syncId", code}, {"rev", rev}, {"lstData", Json::array()}};
}

int64_t writeChange(Store &store, int64_t gid, ItemRow &item, const std::string &act) {
  item.lastSync = store.nextSyncId(gid);
  ChangeRow c{item.lastSync, act, item, "", 0};
  if (act == "dt") {
    c.item.attr.clear();
    c.item.data.clear();
  } else {
    const Json a = readJson(item.attr);
    if (a.is_object())
      if (auto it = a.find("name"); it != a.end() && it->is_string()) c.name = it->get<std::string>();
  }
  c.bytes = int64_t(c.item.attr.size() + c.item.data.size());
  store.insertChange(c);
  store.upsertItem(item);
  return item.lastSync;
}

GroupRow resolveGroup(Env &env, Ctx &ctx, int64_t groupUid) {
  std::optional<GroupRow> g;
  if (groupUid == 0) {
    if (const auto gid = env.s.store.personalGroup(ctx.uid())) g = env.s.store.group(*gid);
  } else {
    g = env.s.store.group(groupUid);
    if (g && g->kind != GroupKind::global && !env.s.store.isMember(g->gid, ctx.uid())) g.reset();
  }
  if (!g) throw ApiError("noRight", "not a group of yours");
  ctx.gid = g->gid;
  return *g;
}

Json cmdDataSync(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t groupUid = a.integer("groupUid");
  const int64_t syncId = a.integer("syncId");
  a.integer("firstSyncId");
  const GroupRow g = resolveGroup(env, ctx, groupUid);
  const std::vector<ChangeRow> rows =
      env.s.store.changesAfter(g.gid, syncId, env.limits().pullRows, env.limits().pullBytes);
  // Without the end item the client asks again from the last sync id it applied.
  ctx.rawReply = withChanges(Json::object(), rows, rows.empty() || rows.back().syncId >= g.lastSyncId);
  return Json();
}

Json cmdActAd(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t lastSyncId = a.integer("lastSyncId");
  const int64_t groupUid = a.integer("d_groupUid");
  ItemRow item;
  item.pid = a.integer("d_pid");
  item.uid = a.text("d_uid");
  item.puid = a.text("d_puid");
  item.type = a.text("d_type");
  item.cts = a.integer("d_cts");
  item.mts = a.integer("d_mts");
  item.dKey = a.optText("d_key");
  item.attr = a.jsonObjectText("d_attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  item.data = a.jsonObjectText("d_data", env.limits().maxDataBytes, env.limits().maxJsonDepth);
  item.owner = ctx.uid();
  item.rev = 1;
  if (item.uid.empty()) item.uid = randomAlnum(21);

  Json reply;
  // The group is read in the push's own transaction, as every other row it decides by.
  env.s.store.transaction([&] {
    const GroupRow g = resolveGroup(env, ctx, groupUid);
    item.gid = g.gid;
    // The client takes "dataId" before it reads the code, so even a dropped add gets a real id.
    if (!knownType(item.type) || g.kind == GroupKind::global) {
      reply = Json{
          {"cts", item.cts}, {"dataId", env.s.store.nextItemId(g.gid)}, {"syncId", kDropped}, {"rev", 0}};
      return;
    }
    if (gapTooLarge(env, g.gid, lastSyncId))
      throw ApiError("syncGapTooLarge", "too many changes to send along; pull first");
    if (item.dKey)
      if (const auto live = env.s.store.liveItemByKey(g.gid, *item.dKey)) {
        reply =
            Json{{"cts", live->cts}, {"dataId", live->itemId}, {"syncId", kDuplicate}, {"rev", live->rev}};
        return;
      }
    item.itemId = env.s.store.nextItemId(g.gid);
    const int64_t syncId = commitChange(env, ctx, g, item, "ad");
    shareFollow(env, ctx, g, item, "ad");
    reply = storedReply(
        env, ctx, Json{{"cts", item.cts}, {"dataId", item.itemId}, {"syncId", syncId}, {"rev", item.rev}},
        g.gid, lastSyncId, syncId);
  });
  return reply;
}

Json cmdActMd(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t lastSyncId = a.integer("lastSyncId");
  const int64_t groupUid = a.integer("d_groupUid");
  const std::string type = a.text("d_type");
  const int64_t dataId = a.integer("d_dataId");
  const int64_t pid = a.integer("d_pid");
  const std::string uid = a.text("d_uid");
  const std::string puid = a.text("d_puid");
  const int64_t mts = a.integer("d_mts");
  const std::string attr = a.jsonObjectText("d_attr", env.limits().maxAttrBytes, env.limits().maxJsonDepth);
  const std::string data = a.jsonObjectText("d_data", env.limits().maxDataBytes, env.limits().maxJsonDepth);
  Json reply;
  env.s.store.transaction([&] {
    const GroupRow g = resolveGroup(env, ctx, groupUid);
    std::optional<ItemRow> item = env.s.store.item(g.gid, dataId);
    if (!knownType(type) || g.kind == GroupKind::global || !item || item->type != type) {
      reply = actReply(kDropped, item ? item->rev : 0);
      return;
    }
    if (item->lastSync > lastSyncId || gapTooLarge(env, g.gid, lastSyncId)) {
      reply = actReply(kPullFirst, item->rev);
      return;
    }
    if (!item->deleted && item->attr == attr && item->data == data && item->pid == pid &&
        item->puid == puid) {
      reply = actReply(kAccepted, item->rev);
      return;
    }
    // A modification that follows the deletion it was told about brings the item back.
    if (item->deleted && item->dKey)
      if (const auto live = env.s.store.liveItemByKey(g.gid, *item->dKey)) {
        reply = actReply(kDuplicate, item->rev);
        return;
      }
    item->attr = attr;
    item->data = data;
    item->pid = pid;
    item->puid = puid;
    if (!uid.empty()) item->uid = uid;
    item->mts = mts;
    item->deleted = false;
    item->rev += 1;
    item->owner = ctx.uid();
    const int64_t syncId = commitChange(env, ctx, g, *item, "md");
    shareFollow(env, ctx, g, *item, "md");
    reply = storedReply(env, ctx, Json{{"syncId", syncId}, {"rev", item->rev}}, g.gid, lastSyncId, syncId);
  });
  return reply;
}

Json cmdActDt(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t lastSyncId = a.integer("lastSyncId");
  const int64_t groupUid = a.integer("d_groupUid");
  const std::string type = a.text("d_type");
  const int64_t dataId = a.integer("d_dataId");
  a.text("d_uid");
  Json reply;
  env.s.store.transaction([&] {
    const GroupRow g = resolveGroup(env, ctx, groupUid);
    std::optional<ItemRow> item = env.s.store.item(g.gid, dataId);
    if (!knownType(type) || g.kind == GroupKind::global) {
      reply = actReply(kDropped, 0);
      return;
    }
    if (!item || item->deleted) {
      reply = actReply(kAccepted, item ? item->rev : 0);
      return;
    }
    if (item->type != type) {
      reply = actReply(kDropped, item->rev);
      return;
    }
    if (item->lastSync > lastSyncId || gapTooLarge(env, g.gid, lastSyncId)) {
      reply = actReply(kPullFirst, item->rev);
      return;
    }
    item->deleted = true;
    item->mts = env.s.clock.nowSec();
    const int64_t syncId = commitChange(env, ctx, g, *item, "dt");
    shareFollow(env, ctx, g, *item, "dt");
    reply = storedReply(env, ctx, Json{{"syncId", syncId}, {"rev", item->rev}}, g.gid, lastSyncId, syncId);
  });
  return reply;
}

Json cmdHistoryFind(Env &env, const CmdArgs &a, Ctx &ctx) {
  const int64_t groupUid = a.integer("groupUid");
  const int64_t dataId = a.integer("dataId");
  const int64_t rev = a.integer("rev");
  const GroupRow g = resolveGroup(env, ctx, groupUid);
  Json lst = Json::array();
  // Newest first, as a client's own old copies are listed, and only the newest of a long
  // history: each version is a whole note. Each "data" holds the version whole (the attributes
  // as uploaded, the kind among them, and the content), so that a restore brings both back.
  const std::vector<ChangeRow> versions =
      env.s.store.history(g.gid, dataId, rev, env.limits().historyRows, env.limits().historyBytes);
  for (const ChangeRow &c : versions) {
    Json attr = readJson(c.item.attr);
    if (!attr.is_object()) attr = Json::object();
    Json content = readJson(c.item.data);
    if (content.is_discarded()) content = Json::object();
    lst.push_back(Json{{"rowid", c.syncId},
                       {"groupUid", groupUid},
                       {"dataId", dataId},
                       {"rev", c.item.rev},
                       {"date", c.item.mts},
                       {"sync", c.syncId},
                       {"pid", c.item.pid},
                       {"data", Json{{"attr", attr}, {"data", content}}.dump()}});
  }
  return Json{{"lst", lst}};
}

}  // namespace vxserver
