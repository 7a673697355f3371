#include "vxnote/note_root.h"

#include <algorithm>

#include "vxnote/note.h"
#include "vxnote/note_rows.h"
#include "vxnote/note_tree.h"

namespace {

RecordNote rootRecord(qint64 groupUid) {
  RecordNote r;
  r.groupUid = groupUid;
  r.id = 0;
  r.pid = -1;
  r.cts = r.mts = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
  r.ktype = NoteType::kg;
  return r;
}

const ClLogger &myNoteLog() {
  static const ClLogger log(QStringLiteral("myNote"));
  return log;
}

/// Whether `item` lies directly under the personal group's memo tag or memo line tag root.
bool inTagTree(const NoteItem &item) {
  NoteRoot *personal = Note::g() ? Note::g()->env().root(0) : nullptr;
  if (!personal) return false;
  for (const NoteItem *tags : {personal->memoTag, personal->memoLineTag})
    if (tags && item.rec.pid == tags->rec.id) return true;
  return false;
}

}  // namespace

NoteRoot::NoteRoot(qint64 groupUid) : NoteItem(rootRecord(groupUid)) {
  // Like every item the root holds a content map, so that what reads an item's content never
  // meets a root without one.
  data = Json::object();
}

QCoro::Task<> NoteRoot::reload(Txn txn, qint64 syncId, std::optional<QDateTime> syncTime) {
  if (children && syncIdLoaded == syncId && syncTimeLoaded == syncTime) co_return;
  co_await childLoad(txn);
  syncIdLoaded = syncId;
  syncTimeLoaded = syncTime;
}

void NoteRoot::dataMngPut(qint64 id, Ptr item) {
  idMap[id] = std::move(item);
}

NoteItem *NoteRoot::registered(qint64 id) const {
  auto it = idMap.find(id);
  return it == idMap.end() ? nullptr : it->second.get();
}

QCoro::Task<> NoteRoot::initBase(Txn txn) {
  Note *store = Note::g();
  if (store->env().ownerUid(groupUid()) == 1) co_return;
  co_await childLoad(txn);
  note = co_await packageNote(txn);
  if (!note) {
    QString name = QStringLiteral("note");
    Json content = Json::object();
    const Ptr added = co_await packageAdd(txn, std::move(name), std::move(content));
    note = added.get();
  }
  co_await note->childLoad(txn);
  memo = packageMemo();
  if (!memo) {
    QString name = QStringLiteral("memo");
    Json content = Json::object();
    const Ptr added = co_await packageAdd(txn, std::move(name), std::move(content));
    memo = added.get();
  }
  co_await memo->childLoad(txn);
  dayData = packageDayData();
  if (!dayData) {
    QString name = QStringLiteral("dayData");
    Json content = Json::object();
    const Ptr added = co_await packageAdd(txn, std::move(name), std::move(content));
    dayData = added.get();
  }
  co_await dayData->childLoad(txn);
  noteSp = packageNoteSp();
  if (!noteSp) {
    const Ptr added = co_await packageSpAdd(txn);
    noteSp = added.get();
  }
  co_await noteSp->childLoad(txn);
  if (groupUid() == 0) {
    QString binName = QStringLiteral("bin");
    memoBin = co_await memoChildForce(txn, memo, std::move(binName), NoteClass::mb);
    QString tagName = QStringLiteral("class");
    memoTag = co_await memoChildForce(txn, memo, std::move(tagName), NoteClass::mtg);
    QString lineTagName = QStringLiteral("lineClass");
    memoLineTag = co_await memoChildForce(txn, memo, std::move(lineTagName), NoteClass::mltg);
    noteBin = co_await noteBinForce(txn);
    co_await memoBin->childLoad(txn);
    co_await noteBin->childLoad(txn);
    markingGroup({note, memo, dayData, noteSp, memoBin, memoTag, memoLineTag, noteBin});
  } else {
    markingGroup({note, memo, dayData, noteSp});
  }
}

QCoro::Task<NoteItem *> NoteRoot::memoChildForce(Txn txn, NoteItem *parent, QString name, NoteClass cls) {
  if (NoteItem *found = static_cast<NoteItem *>(parent->childGetByNameSafe(name))) co_return found;
  const Ptr added = co_await parent->memoMonthAdd(txn, name, cls);
  co_return added.get();
}

// The bin is found by its kind and name, as every device names it: two devices' bins then
// share the unique name and merge, instead of one device making a second bin.
QCoro::Task<NoteItem *> NoteRoot::noteBinForce(Txn txn) {
  if (NoteItem *found =
          static_cast<NoteItem *>(noteSp->childGetByTypeNameSafe(NoteType::kn, QStringLiteral("bin"))))
    co_return found;
  QString binName = QStringLiteral("bin");
  Json content = Json::object();
  Ptr bin = co_await noteSp->noteAdd(txn, NoteType::kn, NoteClass::nb, std::move(binName), std::move(content),
                                     true);
  bin->attrSetStr(FieldDefStr::unique, QString());
  co_await bin->doAdd(txn);
  co_return bin.get();
}

void NoteRoot::markingGroup(const std::vector<NoteItem *> &items) {
  for (NoteItem *i : items)
    if (i && !i->noteIsGroup()) i->attrSetBool(FieldDefBool::grp, true);
}

NoteItem *NoteRoot::lastChild(const NoteType &kind, const QString &name) const {
  if (!children) throw std::logic_error("root children not loaded");
  for (auto it = children->rbegin(); it != children->rend(); ++it)
    if ((*it)->rec.ktype == kind && (name.isEmpty() || (*it)->getName() == name))
      return static_cast<NoteItem *>(it->get());
  return nullptr;
}

QCoro::Task<NoteItem *> NoteRoot::packageNote(Txn txn) {
  if (!children) throw std::logic_error("root children not loaded");
  NoteItem *candidate = nullptr;
  const Children list = *children;  // merges change the list
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto *cur = static_cast<NoteItem *>(it->get());
    if (cur->rec.ktype != NoteType::kg || !cur->noteIsPackage()) continue;
    if (!candidate) {
      candidate = cur;
      continue;
    }
    const bool candidateStays = cur->isServerId() && cur->rec.id > candidate->rec.id;
    NoteItem *kept = candidateStays ? candidate : cur;
    NoteItem *other = candidateStays ? cur : candidate;
    // Awaited here, in the caller's transaction: a merge left running past its end could fail
    // half-way with children moved and the duplicate kept.
    co_await Note::g()->merge2(txn, *kept, *other);
    Note::g()->env().markNeedsSync(kept->rec.groupUid);
    candidate = kept;
  }
  co_return candidate;
}

NoteItem *NoteRoot::packageMemo() const {
  if (!children) throw std::logic_error("root children not loaded");
  for (const auto &c : *children)
    if (c->rec.ktype == NoteType::kg && c->getName() == QLatin1String("memo"))
      return static_cast<NoteItem *>(c.get());
  return nullptr;
}

NoteItem *NoteRoot::packageDayData() const {
  return lastChild(NoteType::kg, QStringLiteral("dayData"));
}
NoteItem *NoteRoot::packageNoteSp() const {
  return lastChild(NoteType::ks, QStringLiteral("noteSp"));
}
NoteItem *NoteRoot::tagGroup() const {
  return lastChild(NoteType::tg, QString());
}

QCoro::Task<NoteItem::Ptr> NoteRoot::packageAdd(Txn txn, QString name, Json content) {
  Ptr item = noteItemGen(groupUid(), 0, QStringLiteral("#0"), NoteType::kg, std::nullopt, name, true);
  item->attrSetStr(FieldDefStr::unique, QString());
  item->data = std::move(content);
  myNoteLog().w("packageAdd - name:" + name);
  co_await item->doAdd(txn);
  co_return item;
}

QCoro::Task<NoteItem::Ptr> NoteRoot::packageSpAdd(Txn txn) {
  Ptr item = noteItemGen(groupUid(), 0, QStringLiteral("#0"), NoteType::ks, std::nullopt,
                         QStringLiteral("noteSp"), true);
  item->attrSetStr(FieldDefStr::unique, QString());
  item->data = Json::object();
  myNoteLog().w(QStringLiteral("packageSpAdd - name:noteSp"));
  co_await item->doAdd(txn);
  co_return item;
}

// ---- memo folders ----

QString NoteRoot::memoMonthName(QDate date) {
  return QStringLiteral("%1.%2").arg(date.year(), 4, 10, QChar('0')).arg(date.month(), 2, 10, QChar('0'));
}

QString NoteRoot::dayMemoYearName(QDate date) {
  return QStringLiteral("day.%1").arg(date.year(), 4, 10, QChar('0'));
}

NoteItem *NoteRoot::memoMonth(QDate date) const {
  NoteItem *m = packageMemo();
  return m ? static_cast<NoteItem *>(m->childGetByNameSafe(memoMonthName(date))) : nullptr;
}

QCoro::Task<NoteItem *> NoteRoot::memoMonthForce(Txn txn, QDate date) {
  if (NoteItem *found = memoMonth(date)) co_return found;
  NoteItem *memoPackage = packageMemo();
  QString name = memoMonthName(date);
  const Ptr added = co_await memoPackage->memoMonthAdd(txn, std::move(name), NoteClass::mg);
  co_return added.get();
}

QCoro::Task<NoteItem *> NoteRoot::dayMemoYear(Txn txn, QDate date) {
  NoteItem *m = packageMemo();
  co_await m->childLoad(txn);
  QString yearName = dayMemoYearName(date);
  NoteItem *year = co_await memoChildForce(txn, m, std::move(yearName), NoteClass::mg);
  co_await year->childLoad(txn);
  co_return year;
}

QCoro::Task<NoteItem::Ptr> NoteRoot::dayMemoToday(Txn txn, bool create) {
  const QDate today = nowLocal().date();
  NoteItem *year = co_await dayMemoYear(txn, today);
  dayMemoCur = co_await year->memoDayGetSafe(txn, today, create);
  Ptr found = dayMemoCur;  // co_return of a member would move it out
  co_return found;
}

NoteItem *NoteRoot::dayMemoTodaySafe() {
  if (dayMemoCur && dayMemoCur->getName() != dayMemoName(nowLocal().date())) dayMemoCur.reset();
  return dayMemoCur.get();
}

// ---- group-wide queries ----

QCoro::Task<NoteItem::List> NoteRoot::memoLoadBin(Txn txn) {
  co_await memoBin->childLoad(txn);
  memoBin->children->stableSort([](const auto &a, const auto &b) { return a->rec.mts > b->rec.mts; });
  List out;
  for (const auto &c : *memoBin->children) {
    if (int(out.size()) >= kBinListMax) break;
    if (c->rec.ktype == NoteType::kn || c->rec.ktype == NoteType::memoSub)
      out.push_back(std::static_pointer_cast<NoteItem>(c));
  }
  co_return out;
}

QCoro::Task<NoteItem::List> NoteRoot::changeLoad(Txn txn, std::optional<QString> tagId, bool archived,
                                                 QString sortMode) {
  List out;
  std::optional<NotePageBound> bound;
  const bool byCreation = sortMode.startsWith(QLatin1String("creation"));
  for (;;) {
    const NotePage page = noteRowAllList(txn, groupUid(), tagId, archived, sortMode, bound);
    if (!page.last) break;
    for (const RecordNote &r : page.rows) {
      Ptr item = Note::g()->itemFromRecord(r);
      if (bound && !byCreation) {
        // An item saved since its row was read may now lie beyond the page bound.
        if (sortMode == QLatin1String("modificationDesc") && item->rec.mts > bound->time) continue;
        if (sortMode == QLatin1String("modificationAsc") && item->rec.mts < bound->time) continue;
      }
      // The change list holds notes and memos: no folders, nothing of the bins or the tag trees,
      // none of the memo package's own month folders.
      if (item->noteIsGroup()) continue;
      co_await item->retrieveParentAll(txn);
      if (item->isBinItem()) continue;
      const std::optional<NoteClass> cls = co_await item->getNoteClassOld(txn);
      if (item->rec.ktype == NoteType::kn && cls != NoteClass::m && cls != NoteClass::n) continue;
      if (inTagTree(*item)) continue;
      if (item->parentItem() && item->parentItem() == packageMemo()) {
        myNoteLog().w(QStringLiteral("know parent - ") + QString::fromStdString(item->rec.toJson().dump()) +
                      QStringLiteral(" - ") +
                      QString::fromStdString(item->parentItem()->rec.toJson().dump()));
        myNoteLog().w(QStringLiteral("  ") + item->attrGetStr(FieldDefStr::mcls).value_or(QString()));
        continue;
      }
      out.push_back(item);
      if (int(out.size()) > kChangeListMax) co_return out;
    }
    bound = page.last;
    if (page.rows.size() < kNotePageRows) break;
  }
  co_return out;
}

QCoro::Task<NoteItem::List> NoteRoot::tagGetItems(Txn txn, const NoteItem &tag) {
  List out;
  for (qint64 id : noteRowTagOwners(txn, groupUid(), tag.rec.groupUid, tag.rec.id)) {
    const qint64 owner = groupUid();
    Ptr item = co_await Note::g()->load(txn, owner, id);
    if (item) out.push_back(item);
  }
  co_return out;
}

QCoro::Task<NoteItem::List> NoteRoot::memoLoadAllByTag(Txn txn, const NoteItem &tag) {
  NoteItem *m = packageMemo();
  co_await m->childLoad(txn);
  List out;
  const QString tagId = tag.strId();
  const Children folders = *m->children;
  for (const auto &f : folders) {
    co_await f->childLoad(txn);
    for (const auto &c : *f->children)
      if (c->flagTagHas(tagId)) out.push_back(std::static_pointer_cast<NoteItem>(c));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Ptr &a, const Ptr &b) { return a->rec.cts > b->rec.cts; });
  co_return out;
}

QCoro::Task<int> NoteRoot::memoTagDelete(Txn txn, NoteItem &tag) {
  int count = 0;
  const QString tagId = QStringLiteral("%1.%2").arg(tag.rec.groupUid).arg(tag.rec.id);
  const List tagged = co_await memoLoadAllByTag(txn, tag);
  for (const Ptr &memoItem : tagged)
    if (memoItem->flagTagRemove(tagId) >= 0) {
      co_await memoItem->doUpdate(txn);
      ++count;
    }
  co_await tag.doDelete(txn);
  co_return count;
}

// ---- personal project ----

QCoro::Task<NoteItem::Ptr> NoteRoot::projectAdd(Txn txn, Json content) {
  Ptr item = noteItemGen(groupUid(), 0, QStringLiteral("#0"), NoteType::pr, std::nullopt,
                         QStringLiteral("default"), true);
  item->attrSetStr(FieldDefStr::status, QStringLiteral("open"));
  item->attrSetStr(FieldDefStr::keyAttr, QStringLiteral("job.default"));
  item->data = std::move(content);
  myNoteLog().w(QStringLiteral("projectAdd - name:default"));
  co_await item->doAdd(txn);
  co_return item;
}

std::vector<NoteItem *> NoteRoot::projectList() const {
  std::vector<NoteItem *> out;
  if (children)
    for (const auto &c : *children)
      if (c->rec.ktype == NoteType::pr) out.push_back(static_cast<NoteItem *>(c.get()));
  return out;
}

NoteItem *NoteRoot::projectGetByNameSafe() const {
  for (NoteItem *p : projectList())
    if (p->getName() == QLatin1String("default")) return p;
  return nullptr;
}
