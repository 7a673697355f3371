// A pulled change applied in memory whose transaction rolled back (its item failed, or the
// batch's commit did): the items it touched are read again, so the tree and the id map say what
// the database does.
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"

void Note::repairOnRollback(Txn txn, qint64 groupUid, qint64 id, std::vector<qint64> parentIds) {
  txn.onRollback([this, groupUid, id, parentIds = std::move(parentIds)](Txn t) {
    return reloadTouched(t, groupUid, id, parentIds);
  });
}

QCoro::Task<> Note::reloadTouched(Txn txn, qint64 groupUid, qint64 id, std::vector<qint64> parentIds) {
  NoteRoot *root = env_.root(groupUid);
  if (!root) co_return;
  std::optional<RecordNote> row = noteRowLoad(txn, groupUid, id);
  if (NoteItem *found = root->registered(id)) {
    const NoteItem::Ptr item = found->self();
    if (row) {
      item->attr = Json::object();
      item->data.reset();
      item->extra.reset();
      item->rec = std::move(*row);
      item->recLoad();
      item->parent = nullptr;  // found again from its row's parent
    } else {
      root->idMap.erase(id);
      if (NoteItem *p = item->parentItem()) p->childRemove(item.get());
      changedItems.remove(item.get());
      std::erase(pinItems, item);
      if (NoteHelper *helper = NoteHelper::g(); helper && helper->memoList)
        std::erase(*helper->memoList, item);
      for (NoteItem **package : {&root->memo, &root->note, &root->dayData, &root->noteSp, &root->noteBin,
                                 &root->memoBin, &root->memoTag, &root->memoLineTag})
        if (*package == item.get()) *package = nullptr;
      if (root->dayMemoCur == item) root->dayMemoCur.reset();
    }
  }
  // The children lists that are loaded take their rows again: the item leaves a list it joined
  // and comes back to one it left.
  for (qint64 pid : parentIds) {
    NoteItem *p = pid == 0 ? root : root->registered(pid);
    if (p && p->children) co_await p->childLoad(txn, true);
  }
}
