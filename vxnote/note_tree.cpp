#include "vxnote/note_tree.h"

#include <algorithm>

#include "cobase/errormsg.h"
#include "cobase/log_bool.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxproto/msg_util.h"
#include "vxproto/wire_time.h"

namespace {

// Takes the first pool item with that id out of the pool.
NoteItem::Ptr poolTake(NoteItem::List &pool, qint64 id) {
  auto it = std::find_if(pool.begin(), pool.end(), [id](const NoteItem::Ptr &p) { return p->rec.id == id; });
  if (it == pool.end()) return nullptr;
  NoteItem::Ptr out = *it;
  pool.erase(it);
  return out;
}

void skipped(const NoteItem &parent, const QString &what) {
  parent.logger.e(QStringLiteral("knowChildLoad: childrenOrderType - unknown node type %1 in %2")
                      .arg(what, parent.strId()));
}

// The children in the stored order, then the rest of the pool in row order.
NoteItem::List ordered(NoteItem &parent, NoteItem::List pool, const QString &order) {
  NoteItem::List out;
  if (order.startsWith('[')) {
    Json list;
    try {
      list = Json::parse(order.toStdString());
    } catch (const Json::exception &) {
      skipped(parent, QStringLiteral("(not JSON)"));
    }
    if (list.is_array())
      for (const Json &e : list) {
        if (e.is_number_integer()) {
          if (NoteItem::Ptr c = poolTake(pool, e.get<qint64>())) out.push_back(c);
        } else if (e.is_object() && e.value("t", Json()).is_string()) {
          if (e["t"] != "sep") continue;
          const Json isGroup = e.value("isGroup", Json());
          if (isGroup.is_boolean())
            out.push_back(parent.sepMake(isGroup.get<bool>()));
          else
            skipped(parent, QString::fromStdString(e.dump()));
        } else {
          skipped(parent, QString::fromStdString(e.dump()));
        }
      }
  } else {
    for (const QString &part : order.split(',')) {
      if (part.isEmpty()) continue;
      if (part == QLatin1String("G") || part == QLatin1String("N")) {
        out.push_back(parent.sepMake(part == QLatin1String("G")));
        continue;
      }
      bool ok = false;
      const qint64 id = part.toLongLong(&ok);
      const bool digits = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
      if (!ok || !digits) {
        skipped(parent, part);
        continue;
      }
      if (NoteItem::Ptr c = poolTake(pool, id)) out.push_back(c);
    }
  }
  out.insert(out.end(), pool.begin(), pool.end());
  return out;
}

}  // namespace

QCoro::Task<NoteItem::List> noteChildLoad(Txn txn, qint64 groupUid, qint64 id, NoteItem *parent) {
  NoteItem::List list = co_await Note::g()->childrenRows(txn, groupUid, id);
  if (parent) {
    const QString order = parent->attrGetStr(FieldDefStr::childOrder).value_or(QString());
    if (!order.isEmpty()) list = ordered(*parent, std::move(list), order);
  }
  noteSortGroup(list);
  if (parent)
    for (const NoteItem::Ptr &c : list) c->parent = parent;
  co_return list;
}

void noteSortGroup(NoteItem::List &list) {
  std::stable_partition(list.begin(), list.end(), [](const NoteItem::Ptr &i) { return i->noteIsGroup(); });
}

NoteItem::Ptr noteItemGen(qint64 groupUid, qint64 pid, const QString &puid, const NoteType &kind,
                          std::optional<NoteClass> cls, const QString &name, bool isGroup) {
  RecordNote r;
  r.id = -1;
  r.groupUid = groupUid;
  r.pid = pid;
  r.puid = puid;
  r.uid = dataUidGen();
  r.setType(kind.code());
  Note *store = Note::g();
  r.owner = store->exMeStrId();
  // Stored times are whole seconds: the item in memory says what its row will.
  r.cts = r.mts = timeFromEpochSec(CoClock::nowSec());
  NoteItem::Ptr item = store->genItem(r);
  item->recLoad();
  item->attrSetInt(FieldDefInt::ver, 5);
  item->attrSetBool(FieldDefBool::grp, isGroup);
  item->attrSetStr(FieldDefStr::name, name);
  if (cls) item->attrSetStr(FieldDefStr::mcls, cls->code());
  return item;
}

// ---- NoteItem: parents ----

QCoro::Task<NoteItem *> NoteItem::retrieveParent(Txn txn) {
  if (parent) co_return parentItem();
  if (rec.id == 0 && rec.pid == -1) co_return nullptr;  // the group root
  if (rec.pid == 0 || rec.ktype == NoteType::kg || rec.ktype == NoteType::pr) {
    parent = &getRoom();
    co_return parentItem();
  }
  NoteItem::Ptr p = co_await Note::g()->load(txn, rec.groupUid, rec.pid);
  parent = p.get();
  if (!p) logger.w(QStringLiteral("no piditem[%1.%2]").arg(rec.groupUid).arg(rec.pid));
  co_return parentItem();
}

QCoro::Task<NoteItem *> NoteItem::retrieveParentAll(Txn txn) {
  if (this == noteItemDaily()) co_return {};
  NoteItem *cur = this;
  while (cur && cur->rec.pid != 0) {
    NoteItem *parent = co_await cur->retrieveParent(txn);
    cur = parent;
  }
  co_return parentItem();
}

QCoro::Task<bool> NoteItem::parentCheck(Txn txn, NoteItem *target) {
  NoteItem *cur = this;
  while (cur) {
    if (cur == target) co_return true;
    NoteItem *parent = co_await cur->retrieveParent(txn);
    cur = parent;
  }
  co_return false;
}

// ---- NoteItem: new children ----

QCoro::Task<NoteItem::Ptr> NoteItem::noteAdd(Txn txn, const NoteType &kind, std::optional<NoteClass> cls,
                                             QString name, Json data, bool isGroup) {
  logger.w(QStringLiteral("noteAdd - ktype:%1 kcls:%2 name:%3 grp:%4 pid:%5")
               .arg(kind.code(), cls ? cls->code() : QStringLiteral("null"), name, logBool(isGroup))
               .arg(rec.id));
  checkValidContent(data);
  Ptr item = noteItemGen(rec.groupUid, rec.id, rec.uid, kind, cls, name, isGroup);
  item->parent = this;
  item->extraSetInt(ExtraType::up, 1);
  co_await childLoad(txn);
  item->data = std::move(data);
  co_return item;
}

QCoro::Task<> NoteItem::doAdd(Txn txn) {
  logger.d([&] {
    return QStringLiteral("doAdd - %1(cls:%2)").arg(getName(), attrGetStr(FieldDefStr::mcls).value_or(""));
  });
  if (rec.type.isEmpty()) throw std::logic_error("doAdd without a kind");
  NoteItem *p = co_await retrieveParent(txn);
  if (!p) throw std::runtime_error("doAdd without a parent");
  if (const std::optional<QString> key = uniqueueGet()) {
    co_await p->childLoad(txn, true);
    for (size_t i = 0; i < p->children->size(); ++i)
      if (p->childAt(i) != this && p->childAt(i)->uniqueueGet() == key)
        throw std::runtime_error(("Already unique item[" + *key + "] exists").toStdString());
  }
  Ptr me = self();
  rec.id = noteUidGen(txn);
  getRoom().dataMngPut(rec.id, me);
  co_await p->childAdd(txn, me, -1);
  if (noteIsGroup()) {
    NoteItem::List list;
    for (const auto &c : *p->children) list.push_back(std::static_pointer_cast<NoteItem>(c));
    noteSortGroup(list);
    p->children->assign(list.begin(), list.end());
  }
  co_await Note::g()->dbNoteAdd(txn, *this, false);
  Note::g()->env().markNeedsSync(rec.groupUid);
  co_await onUpdate(txn, false, HistoryAct::ad);
}

QCoro::Task<> NoteItem::childAdd(Txn txn, Ptr child, int index) {
  co_await childLoad(txn);
  if (children->holds(child.get())) co_return;
  if (index < 0 || index >= int(children->size()))
    children->push_back(child);
  else
    children->insert(children->begin() + index, child);
}

NoteItem::Ptr NoteItem::sepMake(bool isGroup) {
  RecordNote r;
  r.id = -1;
  r.groupUid = rec.groupUid;
  r.setType(NoteType::sp.code());
  r.cts = r.mts = nowLocal();
  auto sep = std::make_shared<NoteItem>(r);
  sep->attrSetStr(FieldDefStr::name, QString());
  sep->attrSetBool(FieldDefBool::grp, isGroup);
  sep->parent = this;
  return sep;
}

QCoro::Task<NoteItem::Ptr> NoteItem::sepAdd(Txn txn, int index, bool isGroup) {
  Ptr sep = sepMake(isGroup);
  if (index != kSepDetached) {
    co_await childLoad(txn);
    if (index < 0 || index >= int(children->size()))
      children->push_back(sep);
    else
      children->insert(children->begin() + index, sep);
  }
  co_return sep;
}

void NoteItem::childOrderSave() {
  if (!children) throw std::logic_error("childOrderSave without loaded children");
  const bool anySep = std::any_of(children->begin(), children->end(),
                                  [](const auto &c) { return c->rec.ktype == NoteType::sp; });
  if (anySep) {
    Json list = Json::array();
    for (const auto &c : *children)
      if (c->rec.ktype == NoteType::sp)
        list.push_back(Json{{"t", "sep"}, {"isGroup", c->noteIsGroup()}});
      else
        list.push_back(c->rec.id);
    attrSetStr(FieldDefStr::childOrder, QString::fromStdString(list.dump()));
  } else {
    QString text;
    for (const auto &c : *children) text += QString::number(c->rec.id) + ',';
    attrSetStr(FieldDefStr::childOrder, text);
  }
}

// ---- NoteItem: moves ----

QCoro::Task<> NoteItem::changeParentCross(Txn txn, NoteItem *newParent, int index) {
  if (newParent == noParent()) {
    if (!attrGetStr(FieldDefStr::shareGsId).value_or("").isEmpty())
      throw ErrorMsg(ml("If you want to set no parent, turn off sharing of note first."));
    const QDate today = nowLocal().date();
    newParent = co_await getRoom().memoMonthForce(txn, today);
    attrSetStr(FieldDefStr::mcls, NoteClass::m.code());
    index = -1;
  } else {
    attrSetStr(FieldDefStr::mcls, NoteClass::n.code());
  }
  co_await changeParent(txn, newParent, index);
}

QCoro::Task<> NoteItem::changeParent(Txn txn, NoteItem *newParent, int index) {
  NoteRoot *personal = Note::g()->env().root(0);
  const bool memo = co_await isMemo(txn);
  NoteItem *bin = memo ? personal->memoBin : personal->noteBin;
  NoteItem *oldParent = co_await retrieveParent(txn);
  if (newParent == bin) {
    co_await moveToBin(txn, true);
  } else if (oldParent == bin) {
    co_await moveToBin(txn, false, newParent);
  } else {
    co_await _changeParent(txn, newParent, index);
    co_await newParent->doUpdate(txn);
  }
}

QCoro::Task<> NoteItem::_changeParent(Txn txn, NoteItem *newParent, int index) {
  NoteItem *old = co_await retrieveParent(txn);
  if (!old) throw std::runtime_error("move without a parent");
  co_await old->childLoad(txn);
  Ptr me = self();
  if (old == newParent) {
    const int p = parentIndex();
    old->children->erase(old->children->begin() + p);
    if (index > p) --index;
    if (index < 0 || index > int(old->children->size()))
      old->children->push_back(me);
    else
      old->children->insert(old->children->begin() + index, me);
  } else {
    const bool loops = co_await newParent->parentCheck(txn, this);
    if (loops) throw std::runtime_error("Invalid parent");
    old->childRemove(this);
    co_await newParent->retrieveParent(txn);
    co_await newParent->childAdd(txn, me, index);
    parent = newParent;
    rec.pid = newParent->rec.id;
    rec.puid = newParent->rec.uid;
    co_await doUpdate(txn);
  }
  newParent->childOrderSave();
  co_await newParent->doUpdate(txn);
}

// ---- NoteItem: path and counts ----

QString NoteItem::notePath() const {
  NoteRoot *personal = Note::g()->env().root(0);
  QString path;
  for (const NoteItem *cur = this; cur && cur->rec.ktype != NoteType::kg && cur->rec.ktype != NoteType::ks;
       cur = cur->parentItem()) {
    if (personal && (cur == personal->memoBin || cur == personal->noteBin)) return "(Trash)/" + path;
    path = path.isEmpty() ? cur->getName() : cur->getName() + '/' + path;
  }
  return path;
}

int NoteItem::parentIndex() const {
  NoteItem *p = parentItem();
  if (!p || !p->children) return -1;
  for (size_t i = 0; i < p->children->size(); ++i)
    if ((*p->children)[i].get() == this) return int(i);
  return -1;
}

int NoteItem::childNoteCount(bool includeGroup) const {
  if (!children) return 0;
  return int(std::count_if(children->begin(), children->end(), [&](const auto &c) {
    return c->rec.ktype != NoteType::sp && (includeGroup || !c->noteIsGroup());
  }));
}

int NoteItem::childNoteGroupCount() const {
  if (!children) return 0;
  return int(
      std::count_if(children->begin(), children->end(), [](const auto &c) { return c->noteIsGroup(); }));
}
