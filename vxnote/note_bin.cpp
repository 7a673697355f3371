// Trash, archive and deletion of note items.
#include "cobase/log_bool.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"

namespace {

constexpr qint64 kBinKeepSec = 30 * 24 * 3600;

QCoro::Task<NoteItem *> binFor(Txn txn, NoteItem &item) {
  NoteRoot *personal = Note::g()->env().root(0);
  const bool memo = co_await item.isMemo(txn);
  NoteItem *bin = memo ? personal->memoBin : personal->noteBin;
  if (!bin) throw std::runtime_error("no bin");
  co_return bin;
}

}  // namespace

QCoro::Task<> NoteItem::moveToBin(Txn txn, bool toBin, NoteItem *restoreParent) {
  if (toBin) {
    co_await checkMyShareNote(txn);
    NoteItem *bin = co_await binFor(txn, *this);
    co_await changeBinItem(txn, true);
    attrSetInt(FieldDefInt::bp, rec.pid);
    co_await _changeParent(txn, bin, -1);
    // Purge what has lain in the bin longer than the keeping time, first entry included.
    const qint64 limit = CoClock::nowSec() - kBinKeepSec;
    co_await bin->childLoad(txn);
    for (int i = int(bin->children->size()) - 1; i >= 0; --i) {
      if (i >= int(bin->children->size())) continue;
      NoteItem *entry = bin->childAt(size_t(i));
      if (entry != this && entry->rec.mts.toSecsSinceEpoch() < limit) co_await entry->doDelete(txn);
    }
    co_await doUpdate(txn);
    co_return;
  }
  const bool memo = co_await isMemo(txn);
  co_await changeBinItem(txn, false);
  NoteItem *target = restoreParent;
  if (!target) {
    if (const qint64 bp = attrGetInt(FieldDefInt::bp)) {
      const Ptr stored = co_await Note::g()->load(txn, 0, bp);
      target = stored.get();
    }
    if (!target && !memo && !attrGetInt(FieldDefInt::bp)) target = Note::g()->env().root(0)->note;
  }
  if (!target) throw std::runtime_error("no parent to restore to");
  co_await _changeParent(txn, target, -1);
  attrSetInt(FieldDefInt::bp, 0);
  co_await doUpdate(txn);
}

QCoro::Task<> NoteItem::changeBinItem(Txn txn, bool flag) {
  attrSetBool(FieldDefBool::binItem, flag);
  co_await doUpdate(txn, false);
  co_await childLoad(txn);
  const Children list = *children;
  for (const auto &c : list)
    if (c->rec.ktype != NoteType::sp) {
      auto *child = static_cast<NoteItem *>(c.get());
      co_await child->changeBinItem(txn, flag);
    }
}

QCoro::Task<> NoteItem::doDelete(Txn txn) {
  co_await checkMyShareNote(txn);
  co_await childLoad(txn);
  // Separators are no rows: they go with the list.
  children->eraseIf([](const auto &c) { return c->rec.ktype == NoteType::sp; });
  while (!children->empty()) {
    const size_t before = children->size();
    Ptr first = std::static_pointer_cast<NoteItem>(children->front());
    co_await first->doDelete(txn);
    if (children->size() != before - 1) throw std::runtime_error("no deleted child item error");
  }
  Ptr keep = self();  // the lists below may hold the last other reference
  co_await dataDelete(txn, false, true);
  if (NoteItem *p = parentItem(); p && p->children) p->childRemove(this);
  Note::g()->env().markNeedsSync(rec.groupUid);
  co_await onUpdate(txn, false, HistoryAct::dt);
}

QCoro::Task<> NoteItem::dataDelete(Txn txn, bool isDelParent, bool leaveHis) {
  logger.w(QStringLiteral("dataDelete - %1[%2] - leaveHis:%3, isDelParent:%4")
               .arg(getName(), strId(), logBool(leaveHis), logBool(isDelParent)));
  Ptr keep = self();
  noteRowDelete(txn, rec.groupUid, rec.id);
  Db::g()->historyDelete(txn, rec.groupUid, DataType::ki, rec.id);
  if (leaveHis && isServerId()) Note::g()->historyAdd(txn, rec.groupUid, rec.id, rec.uid, HistoryAct::dt);
  getRoom().idMap.erase(rec.id);
  if (isDelParent) {
    NoteItem *p = co_await retrieveParent(txn);
    if (p) {
      co_await p->childLoad(txn);
      p->childRemove(this);
    }
  }
}

QCoro::Task<bool> NoteItem::archiveToggle() {
  const bool now = !flagHas();
  if (now)
    flagAdd();
  else
    flagRemove();
  Ptr keep = self();
  auto update = [&](Txn txn) { return keep->doUpdate(txn); };
  co_await Db::g()->trans(update);
  co_await Note::g()->env().syncGroup(keep->rec.groupUid);
  co_return now;
}

QCoro::Task<> NoteItem::checkMyShareNote(Txn txn) {
  Note *store = Note::g();
  if (store->myShareGsId(attrGetStr(FieldDefStr::shareGsId).value_or("")))
    throw std::runtime_error(
        ml("Shared notes cannot be moved to the trash until the sharing is canceled.").toStdString());
  auto notShared = [&store](NoteItem &c) -> QCoro::Task<bool> {
    co_return !store->myShareGsId(c.attrGetStr(FieldDefStr::shareGsId).value_or(""));
  };
  const bool clean = co_await visitChildren(txn, notShared);
  if (!clean) throw std::runtime_error(ml("The note contains shared notes as a subgroup.").toStdString());
}
