#include "vxnote/note.h"

#include <QFile>

#include "cobase/single.h"
#include "vxdoc/interchange/note_merge.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxnote/note_tree.h"
#include "vxproto/wire.h"
#include "vxproto/wire_time.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

Note *g_note = nullptr;

qint64 idPart(const QString &text) {
  const bool digits =
      !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
  if (!digits || text.size() > 18) throw std::invalid_argument(("not an id: " + text).toStdString());
  return text.toLongLong();
}

// The kind code travels in the attribute "type": it becomes the record's kind.
void kindFromAttr(NoteItem &item) {
  auto t = item.attr.find("type");
  if (t == item.attr.end()) return;
  if (t->is_string()) item.rec.setType(QString::fromStdString(t->get<std::string>()));
  item.attr.erase(t);
}

Json parsedOrEmpty(const QString &text) {
  try {
    Json j = Json::parse(text.toStdString());
    if (j.is_object()) return j;
  } catch (const Json::exception &) {
  }
  return Json::object();
}

}  // namespace

std::pair<qint64, qint64> strIdParse(const QString &strId) {
  const QStringList parts = strId.split('.');
  if (parts.size() != 2) throw std::invalid_argument(("not a strId: " + strId).toStdString());
  return {idPart(parts[0]), idPart(parts[1])};
}

std::pair<qint64, qint64> gsIdParse(const QString &gsId) {
  const QStringList parts = gsId.split('.');
  if (parts.size() != 3) throw std::invalid_argument(("not a gsId: " + gsId).toStdString());
  return {idPart(parts[1]), idPart(parts[2])};
}

Note::Note(NoteEnv &env) : env_(env) {
  g_note = this;
  if (Data *data = Data::g()) data->kinds().reg(*this);
  if (Config *config = Config::g()) config->onPinListPulled = [this](Txn txn) { return pinLoad(txn); };
  ComNoteItem::ifChildLoad = [](Txn txn, qint64 groupUid, qint64 id,
                                ComNoteItem *item) -> QCoro::Task<ComNoteItem::Children> {
    auto *parent = static_cast<NoteItem *>(item);
    NoteItem::List list = co_await noteChildLoad(txn, groupUid, id, parent);
    co_return ComNoteItem::Children(list.begin(), list.end());
  };
  ComNoteItem::ifLoadSafeByStrId = [](Txn txn, QString strId) -> QCoro::Task<std::shared_ptr<ComNoteItem>> {
    auto result = co_await g_note->loadSafeByStrId(txn, strId);
    co_return result;
  };
}

Note::~Note() {
  if (Data *data = Data::g()) data->kinds().unreg(*this);
  if (Config *config = Config::g()) config->onPinListPulled = nullptr;
  if (g_note == this) {
    g_note = nullptr;
    ComNoteItem::ifChildLoad = nullptr;
    ComNoteItem::ifLoadSafeByStrId = nullptr;
  }
}

Note *Note::g() {
  return g_note;
}

NoteRoot &Note::rootOf(qint64 groupUid) const {
  NoteRoot *root = env_.root(groupUid);
  if (!root) throw std::runtime_error("no group " + std::to_string(groupUid));
  return *root;
}

NoteItem::Ptr Note::genItem(RecordNote record) const {
  return std::make_shared<NoteItem>(std::move(record));
}

NoteItem::Ptr Note::itemFromRecord(RecordNote record) {
  NoteRoot &root = rootOf(record.groupUid);
  if (auto it = root.idMap.find(record.id); it != root.idMap.end()) return it->second;
  NoteItem::Ptr item = genItem(std::move(record));
  item->recLoad();
  // The maps now hold what the texts said: kept, every loaded row would hold its texts twice
  // until its first save. The item is left as a save leaves it (a locked note keeps its
  // content text, the only copy of its content).
  item->recSaveCleanup();
  item->rec.downLinks.reset();
  root.dataMngPut(item->rec.id, item);
  return item;
}

QCoro::Task<NoteItem::List> Note::childrenRows(Txn txn, qint64 groupUid, qint64 pid) {
  NoteItem::List out;
  for (RecordNote &r : noteRowChildren(txn, groupUid, pid)) out.push_back(itemFromRecord(std::move(r)));
  co_return out;
}

QCoro::Task<std::shared_ptr<DataItem>> Note::loadSafe(Txn txn, qint64 groupUid, qint64 itemId) {
  auto result = co_await load(txn, groupUid, itemId);
  co_return result;
}

QCoro::Task<NoteItem::Ptr> Note::load(Txn txn, qint64 groupUid, qint64 itemId) {
  NoteRoot &root = rootOf(groupUid);
  NoteItem::Ptr item;
  if (auto found = root.idMap.find(itemId); found != root.idMap.end()) item = found->second;
  if (!item) {
    std::optional<RecordNote> r = noteRowLoad(txn, groupUid, itemId);
    if (!r) co_return NoteItem::Ptr();
    item = itemFromRecord(std::move(*r));
    if (!item) throw std::logic_error("itemFromRecord gave none for " + std::to_string(itemId));
    co_await item->retrieveParent(txn);
  }
  co_return item;
}

QCoro::Task<NoteItem::Ptr> Note::loadSafeByStrId(Txn txn, QString strId) {
  QString gsId = "u." + strId;
  NoteItem::Ptr item = co_await loadSafeByGsId(txn, std::move(gsId));
  co_return item;
}

QCoro::Task<NoteItem::Ptr> Note::loadSafeByGsId(Txn txn, QString gsId) {
  const auto [groupUid, id] = gsIdParse(gsId);
  auto result = co_await load(txn, groupUid, id);
  co_return result;
}

NoteItem *Note::getByGsId(const QString &gsId) const {
  const auto [groupUid, id] = gsIdParse(gsId);
  return rootOf(groupUid).registered(id);
}

// ---- rows ----

void Note::historyAdd(Txn txn, qint64 groupUid, qint64 itemId, const QString &uid, const HistoryAct &act) {
  Db::g()->historyAdd(txn, DataType::ki, env_.historyGroup(groupUid), itemId, uid, act);
  env_.localChanged(groupUid, itemId);
}

QCoro::Task<> Note::dbNoteAdd(Txn txn, NoteItem &item, bool fromServer, std::optional<qint64> version) {
  item.recSave();
  const std::optional<QString> content = item.rec.content;
  try {
    noteRowInsert(txn, item.rec);
  } catch (...) {
    item.recSaveCleanup();
    throw;
  }
  item.recSaveCleanup();
  if (version) oldLeaveText(txn, item, *version, *content);
  if (!fromServer) historyAdd(txn, item.rec.groupUid, item.rec.id, item.rec.uid, HistoryAct::ad);
  Db::g()->linkSyncUpdate(txn, item.rec.groupUid, item.rec.id, DataType::ki, item.itemLink.links());
  co_return;
}

QCoro::Task<> Note::dbNoteUpdate(Txn txn, NoteItem &item, std::optional<qint64> version,
                                 const std::string *contentText) {
  item.recSave(contentText);
  const std::optional<QString> content = item.rec.content;
  try {
    noteRowUpdate(txn, item.rec);
  } catch (...) {
    item.recSaveCleanup();
    throw;
  }
  item.recSaveCleanup();
  if (item.rec.ktype == NoteType::kn && !item.attrGetStr(FieldDefStr::mcls)) co_await item.getNoteClass(txn);
  if (version) oldLeaveText(txn, item, *version, *content);
  Db::g()->linkSyncUpdate(txn, item.rec.groupUid, item.rec.id, DataType::ki, item.itemLink.links());
}

QCoro::Task<> Note::dbUploadedUpdate(Txn txn, NoteItem &item, qint64 rev, Json sent, std::string sentText) {
  // The version kept for the reply's revision is the one the server got, a later merge's base:
  // an edit made while the upload travelled is this device's own, still to be sent.
  const bool sentAsItIs = !item.attrGetBool(FieldDefBool::enc) && item.data && *item.data == sent;
  const std::optional<qint64> version = sentAsItIs ? std::optional(rev) : std::nullopt;
  co_await dbNoteUpdate(txn, item, version, sentAsItIs && !sentText.empty() ? &sentText : nullptr);
  if (!sentAsItIs)
    oldLeave(txn, item.rec.groupUid, item.rec.id, item.rec.pid, item.rec.type, rev, item.attr,
             std::move(sent));
}

void Note::dbNoteUpdateExtra(Txn txn, NoteItem &item) {
  noteRowUpdateExtra(
      txn, item.rec.groupUid, item.rec.id,
      item.extra ? std::optional<QString>(QString::fromStdString(item.extra->dump())) : std::nullopt);
}

// ---- pulled changes ----

QCoro::Task<> Note::serverAdd(Txn txn, qint64 groupUid, const ResSyncItem &pulled) {
  // The synchroniser hands the note kind its pulled data items.
  const auto &res = static_cast<const ResDataSyncItem &>(pulled);
  NoteItem::Ptr item = genItem(RecordNote::fromRes(groupUid, res));
  item->recLoad();
  item->itemLink.setByNode(item->attr);
  rootOf(groupUid).dataMngPut(item->rec.id, item);
  repairOnRollback(txn, groupUid, item->rec.id, {item->rec.pid});
  kindFromAttr(*item);
  // The revision it arrived at is the base a later merge of both sides' edits starts from.
  item->revUpdate(res.d_rev);
  co_await dbNoteAdd(txn, *item, true, res.d_rev);
  if (item->rec.pid != 0)
    co_await itemUpdateSafe(txn, *item, HistoryAct::ad);
  else
    co_await item->onUpdate(txn, true, HistoryAct::ad);
}

QCoro::Task<> Note::serverUpdate(Txn txn, DataItem &stored, const ResSyncItem &pulled) {
  const auto &res = static_cast<const ResDataSyncItem &>(pulled);
  auto &item = static_cast<NoteItem &>(stored);
  NoteItem::Ptr keep = item.self();
  repairOnRollback(txn, item.rec.groupUid, item.rec.id, {item.rec.pid, res.d_pid});
  const std::optional<Json> extra = item.extra;
  item.attr = Json::object();
  item.data.reset();
  RecordNote r = RecordNote::fromRes(item.rec.groupUid, res);
  // Device-local values (window place, caret, scroll) survive a pulled modification.
  if (extra) r.extra = QString::fromStdString(extra->dump());
  item.rec = std::move(r);
  item.extra.reset();
  item.recLoad();
  kindFromAttr(item);
  item.revUpdate(res.d_rev);
  item.itemLink.setByNode(item.attr);
  // A version merged here is none of the server's: the server's own, kept beside it, stays the
  // revision's version, the base of the next merge, which would otherwise take the local edit
  // for the other side's and drop it.
  const std::optional<qint64> version = res.mergedHere ? std::nullopt : std::optional(res.d_rev);
  co_await dbNoteUpdate(txn, item, version);
  if (NoteItem *p = item.parentItem(); p && p->rec.id != item.rec.pid) {
    p->childRemove(&item);
    item.parent = nullptr;
  }
  co_await itemUpdateSafe(txn, item, HistoryAct::md);
}

QCoro::Task<> Note::serverDelete(Txn txn, qint64 groupUid, qint64 itemId) {
  NoteItem::Ptr item = co_await load(txn, groupUid, itemId);
  if (!item) co_return;
  repairOnRollback(txn, groupUid, itemId, {item->rec.pid});
  co_await item->dataDelete(txn, false, false);
  co_await item->onUpdate(txn, true, HistoryAct::dt);
}

QCoro::Task<> Note::oldLeaveRes(Txn txn, qint64 groupUid, const ResDataSyncItem &item) {
  oldLeave(txn, groupUid, item.h_dataId, item.d_pid, item.d_type.code(), item.d_rev,
           parsedOrEmpty(item.d_attr), parsedOrEmpty(item.d_data));
  co_return;
}

QCoro::Task<> Note::keepServerVersion(Txn txn, DataItem &stored, const ResDataSyncItem &pulled) {
  logger.w(QStringLiteral("Data conflict %1").arg(static_cast<NoteItem &>(stored).strId()));
  const qint64 storedGroupUid = static_cast<NoteItem &>(stored).rec.groupUid;
  co_await oldLeaveRes(txn, storedGroupUid, pulled);
}

QCoro::Task<SyncKind::Merge> Note::mergeModify(Txn txn, DataItem &stored, const ResDataSyncItem &pulled) {
  auto &item = static_cast<NoteItem &>(stored);
  const qint64 base = item.attrGetInt(FieldDefInt::srev);
  Merge out;
  out.tried = true;
  if (base == 0 || item.attrGetBool(FieldDefBool::enc)) {
    // No common base to merge from (or enciphered content): this device's version is kept and
    // the other one waits in the history, which the user is told.
    logger.w(QStringLiteral("3 ways merge - no base: ") + item.strId());
    env_.information(QStringLiteral("Merge"),
                     QStringLiteral("3 ways merge is failed. remote document is saved on history"));
    co_return out;
  }
  try {
    const std::optional<RecordComOld> old = Db::g()->old1(txn, item.rec.groupUid, item.rec.id, base);
    if (!old) throw std::runtime_error("no stored version of revision " + std::to_string(base));
    const Json orig = wireParse(old->data.toStdString()).value("data", Json::object());
    const Json theirs = wireParse(pulled.d_data.toStdString());
    const Json mine = item.data.value_or(Json::object());
    out.merged = QString::fromStdString(noteMerge3ways(orig, mine, theirs).dump());
  } catch (const std::exception &e) {
    logger.ex(QStringLiteral("3 ways merge - ") + item.strId(), e);
    env_.information(QStringLiteral("Merge"),
                     QStringLiteral("3 ways merge is failed. remote document is saved on history"));
  }
  co_return out;
}

QCoro::Task<> Note::keepDeletedLocal(Txn txn, qint64, DataItem &stored) {
  auto &item = static_cast<NoteItem &>(stored);
  oldLeaveItem(txn, item, item.attrGetInt(FieldDefInt::srev));
  co_return;
}

QCoro::Task<> Note::groupInit(Group &group) {
  NoteRoot &root = env_.rootAdd(group.uid());
  const qint64 syncId = group.record.syncId;
  const QDateTime syncTime = group.lastSyncIdUpdate;
  auto work = [&](Txn txn) { return root.reload(txn, syncId, syncTime); };
  co_await Db::g()->trans(work);
}

void Note::groupDropped(qint64 groupUid) {
  env_.rootDrop(groupUid);
}

void Note::syncDone(Group &) {
  changeNoti();
}

void Note::oldLeaveItem(Txn txn, NoteItem &item, qint64 rev) {
  oldLeave(txn, item.rec.groupUid, item.rec.id, item.rec.pid, item.rec.type, rev, item.attr,
           item.contentNodeEnc());
}

void Note::oldLeaveText(Txn txn, NoteItem &item, qint64 rev, const QString &content) {
  // The attributes with the kind last, as oldLeave writes them: spliced into their own text
  // when they name no kind, which every pulled note's do, rather than copied to be changed.
  const Json kind = item.rec.type.toStdString();
  std::string attrText;
  if (item.attr.is_object() && !item.attr.contains("type")) {
    attrText = item.attr.dump();
    attrText.insert(attrText.size() - 1, (item.attr.empty() ? "\"type\":" : ",\"type\":") + kind.dump());
  } else {
    Json attr = item.attr;
    attr["type"] = kind;
    attrText = attr.dump();
  }
  // The map oldLeave writes, {"attr": ..., "data": ...}, around the content's own text.
  const QString attrPart = QString::fromStdString(attrText);
  QString text;
  text.reserve(attrPart.size() + content.size() + 17);
  text.append(u"{\"attr\":").append(attrPart).append(u",\"data\":").append(content).append(u'}');
  Db::g()->oldAddText(txn, item.rec.groupUid, item.rec.id, item.rec.pid, rev, text);
}

void Note::oldLeave(Txn txn, qint64 groupUid, qint64 id, qint64 pid, const QString &kind, qint64 rev,
                    Json attr, Json content) {
  attr["type"] = kind.toStdString();
  // Moved in, not copied: a version kept beside a conflict carries the whole content.
  Json old = Json::object();
  old["attr"] = std::move(attr);
  old["data"] = std::move(content);
  Db::g()->oldAdd(txn, groupUid, id, pid, rev, old);
}

QCoro::Task<bool> Note::checkAllParent(Txn txn, NoteItem &item) {
  for (NoteItem *cur = &item; cur;) {
    if (cur->rec.pid == 0) co_return true;
    cur = co_await cur->retrieveParent(txn);
    if (cur && cur->rec.id == 0) co_return true;
  }
  co_return false;
}

QCoro::Task<> Note::itemUpdateSafe(Txn txn, NoteItem &item, HistoryAct act) {
  const bool attached = co_await checkAllParent(txn, item);
  if (attached) {
    co_await item.onUpdate(txn, true, act);
    co_return;
  }
  // Postponed once the item is stored: a pulled batch that rolls back leaves no task behind
  // for an item it never kept.
  txn.afterCommit([&env = env_, task = RecordPending(item.rec.groupUid, DataType::ki.code(), act, item.rec.id,
                                                     item.rec.pid)] { env.pendingAdd(task); });
  logger.w(QStringLiteral("serverAdd - ki[g:%1 pid:%2 id:%3 name:%4] is orphan")
               .arg(item.rec.groupUid)
               .arg(item.rec.pid)
               .arg(item.rec.id)
               .arg(item.getName()));
}

// ---- unique names ----

QCoro::Task<bool> Note::assureUnique(Txn txn, NoteItem &item) {
  const std::optional<QString> key = item.uniqueueGet();
  if (!key) co_return false;
  NoteItem *p = co_await item.retrieveParent(txn);
  if (!p) co_return false;
  co_await p->childLoad(txn);
  bool merged = false;
  NoteItem *kept = &item;
  const ComNoteItem::Children list = *p->children;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto *child = static_cast<NoteItem *>(it->get());
    if (child == kept || child->rec.id == kept->rec.id || child->uniqueueGet() != key) continue;
    NoteItem *keep = kept;
    if (child->isServerId() != kept->isServerId())
      keep = child->isServerId() ? child : kept;
    else if (child->isServerId())
      keep = child->rec.id < kept->rec.id ? child : kept;
    NoteItem *other = keep == child ? kept : child;
    logger.w("assureUnique: merge item - " + *key);
    co_await merge2(txn, *keep, *other);
    kept = keep;
    merged = true;
  }
  if (merged) co_await p->childLoad(txn, true);
  co_return merged;
}

QCoro::Task<> Note::merge2(Txn txn, NoteItem &kept, NoteItem &other) {
  NoteItem::Ptr hold = other.self();
  // The absorbed item goes when this merge ends; it must not be announced afterwards.
  changedItems.remove(&other);
  co_await other.childLoad(txn, true);
  NoteItem *const formerParent = co_await other.retrieveParent(txn);
  if (formerParent) formerParent->childRemove(&other);
  logger.w(QStringLiteral("remove unique note item %1 - %2").arg(other.strId(), other.getName()));
  Db::g()->linkUpdateId(txn, kept.rec.groupUid, other.rec.id, kept.rec.id);
  collectUpdateId(txn, kept.rec.groupUid, other.rec.id, kept.rec.id);
  const ComNoteItem::Children moving = *other.children;
  for (const auto &c : moving) {
    if (c->rec.ktype == NoteType::sp) continue;
    auto child = std::static_pointer_cast<NoteItem>(c);
    child->rec.pid = kept.rec.id;
    child->rec.puid = kept.rec.uid;
    child->parent = &kept;
    co_await kept.childAdd(txn, child, -1);
    co_await child->doUpdate(txn);
  }
  other.children->clear();
  if (other.isServerId())
    co_await other.doDelete(txn);
  else
    co_await other.dataDelete(txn, true, false);
}

// ---- uploads ----

namespace {

// The content's text in an upload command: written once, for the command, and stored as it is
// once the server has taken it.
std::string sentContentText(const Json &request) {
  const auto it = request.find("d_data");
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Json Note::uploadAttr(NoteItem &item) const {
  Json a = item.attr;
  a["type"] = item.rec.type.toStdString();
  if (std::optional<Json> links = item.itemLink.toJson()) a["links"] = *links;
  return a;
}

QCoro::Task<std::optional<ResActAdd>> Note::actAdd(qint64 syncId, qint64, DataItem &stored) {
  auto &item = static_cast<NoteItem &>(stored);
  NoteItem::Ptr keep = item.self();
  Db &db = *Db::g();
  auto work = [&](Txn txn) -> QCoro::Task<bool> {
    co_await Note::g()->assureUnique(txn, *keep);
    co_return Note::g()->rootOf(keep->rec.groupUid).registered(keep->rec.id) != keep.get();
  };
  // A sibling merged into this item leaves it to be sent; this item merged into a sibling is
  // gone and nothing is sent.
  const bool gone = co_await db.trans(work);
  if (gone) co_return std::nullopt;
  const std::optional<QString> localPath = item.extraGetStrSafe(ExtraType::localPath);
  if (localPath) {
    if (!QFile::exists(*localPath)) {
      logger.e("know.actAdd - no exist localPath[" + *localPath + "] for ActAdd. remove local item");
      auto work = [&](Txn txn) -> QCoro::Task<> { co_await keep->dataDelete(txn, true, false); };
      co_await db.trans(work);
      co_return std::nullopt;
    }
    QString path = *localPath;
    QString name = item.getName();
    co_await item.doSendFile(std::move(path), std::move(name));
  }
  CmdAdd cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = item.rec.groupUid;
  cmd.d_pid = item.rec.pid;
  cmd.d_uid = item.rec.uid;
  cmd.d_puid = item.rec.puid;
  cmd.d_type = DataType::ki;
  cmd.d_cts = item.rec.cts;
  cmd.d_mts = item.rec.mts;
  cmd.d_key = item.attrGetStr(FieldDefStr::keyAttr);
  cmd.d_attr = uploadAttr(item);
  cmd.d_data = item.contentNodeEnc();
  Json request = cmd.toJson();
  std::string sentText = sentContentText(request);
  const ResActAdd reply = CmdAdd::genRes(co_await env_.sendCmd(std::move(request)));
  // Stored with the server's id (`newUid`), with the version sent as a later merge's base.
  keep->revUpdate(reply.rev);
  keep->lastUpload = NoteItem::Upload{reply.rev, cmd.d_mts};
  keep->addSent = std::move(cmd.d_data);
  keep->addSentText = std::move(sentText);
  item.extraRemove(ExtraType::up);
  auto saveExtra = [&](Txn txn) -> QCoro::Task<> {
    dbNoteUpdateExtra(txn, *keep);
    co_return;
  };
  co_await db.trans(saveExtra);
  if (localPath) {
    const QString target =
        Setting::g()->attachPath(QStringLiteral("%1.%2").arg(item.rec.groupUid).arg(reply.dataId));
    QFile::remove(target);
    if (!QFile::rename(*localPath, target)) logger.e("cannot move the uploaded file to " + target);
  }
  co_return reply;
}

QCoro::Task<ResActModify> Note::actUpdate(qint64 syncId, qint64 groupUid, DataItem &stored) {
  auto &item = static_cast<NoteItem &>(stored);
  NoteItem::Ptr keep = item.self();
  CmdModify cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = groupUid;
  cmd.d_type = DataType::ki;
  cmd.d_dataId = item.rec.id;
  cmd.d_pid = item.rec.pid;
  cmd.d_mts = item.rec.mts;
  cmd.d_attr = uploadAttr(item);
  cmd.d_data = item.contentNodeEnc();
  Json request = cmd.toJson();
  std::string sentText = sentContentText(request);
  const ResActModify reply = CmdModify::genRes(co_await env_.sendCmd(std::move(request)));
  auto work = [&](Txn txn) -> QCoro::Task<> {
    keep->revUpdate(reply.rev);
    keep->lastUpload = NoteItem::Upload{reply.rev, cmd.d_mts};
    keep->extraRemove(ExtraType::up);
    co_await dbUploadedUpdate(txn, *keep, reply.rev, std::move(cmd.d_data), std::move(sentText));
  };
  // The revision goes into the row too: a restart must not forget which version was sent.
  co_await Db::g()->trans(work);
  co_return reply;
}

QCoro::Task<ResActDel> Note::actDelete(qint64 syncId, qint64 groupUid, qint64 itemId) {
  CmdDelete cmd;
  cmd.lastSyncId = syncId;
  cmd.d_groupUid = groupUid;
  cmd.d_dataId = itemId;
  cmd.d_type = DataType::ki;
  auto result = co_await sendCmdR(env_, cmd);
  co_return result;
}

QCoro::Task<> Note::newUid(Txn txn, qint64 groupUid, DataItem &stored, const NewUidItem &reply) {
  auto &item = static_cast<NoteItem &>(stored);
  NoteItem::Ptr keep = item.self();
  const qint64 oldId = item.rec.id;
  const qint64 newId = reply.dataId;
  NoteRoot &root = rootOf(groupUid);
  pidUpdate(txn, groupUid, oldId, newId);
  for (qint64 childId : pidChildIdList(txn, groupUid, newId))
    if (NoteItem *child = root.registered(childId)) child->rec.pid = newId;
  co_await workNewUid(txn, groupUid, oldId, newId);
  co_await helpNewUid(txn, groupUid, oldId, reply);
  item.rec.id = newId;
  if (reply.cts) item.rec.cts = *reply.cts;
  root.idMap.erase(oldId);
  root.dataMngPut(newId, keep);
  if (const qint64 rev = item.attrGetInt(FieldDefInt::srev); rev != 0) {
    Json sent = item.addSent ? std::move(*item.addSent) : item.contentNodeEnc();
    std::string sentText = item.addSent ? std::move(item.addSentText) : std::string();
    item.addSent.reset();
    item.addSentText.clear();
    co_await dbUploadedUpdate(txn, item, rev, std::move(sent), std::move(sentText));
  }
  // The stored pin list names its memos by id: a pinned memo that got the server's id is
  // listed under it, or the next load here and every load elsewhere would drop the pin.
  if (std::find(pinItems.begin(), pinItems.end(), keep) != pinItems.end()) co_await pinSave(txn);
}

QCoro::Task<> Note::dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) {
  co_await helpDbNewUid(txn, groupUid, localId, reply);
  // The item's links and collections name it by id too.
  Db::g()->linkUpdateId(txn, groupUid, localId, reply.dataId);
  collectUpdateId(txn, groupUid, localId, reply.dataId);
}

// ---- announcements ----

void Note::changeNoti() {
  if (changedItems.empty()) return;
  const NoteItem::List list = changedItems.take();
  if (onNoteChanged) onNoteChanged(list);
  for (const NoteItem::Ptr &item : list) item->notifier.noti(item.get());
  if (Single::runType != RunType::unittest && onTocRefresh) onTocRefresh();
}

// ---- user and names ----

QString Note::exMeStrId() const {
  return QStringLiteral("u.%1").arg(env_.meUid());
}

bool Note::myShareGsId(const QString &shareId) const {
  const QStringList parts = shareId.split('.');
  return parts.size() >= 2 && parts[0] == QLatin1String("u") && parts[1] == QString::number(env_.meUid());
}

QString Note::noteNameFromId(const QString &strId) const {
  const QStringList parts = strId.split('.');
  bool okGroup = false, okId = false;
  const qint64 groupUid = parts.value(0).toLongLong(&okGroup);
  NoteRoot *root = okGroup ? env_.root(groupUid) : nullptr;
  if (!root) return "!MissingRoom[" + parts.value(0) + "]";
  const qint64 id = parts.value(1).toLongLong(&okId);
  NoteItem *item = okId ? root->registered(id) : nullptr;
  if (!item) return "!MissingTag[" + strId + "]";
  return item->getName();
}
