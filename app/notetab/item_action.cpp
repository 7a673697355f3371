#include "app/notetab/item_action.h"

#include "app/notetab/panel_dialogs.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

QCoro::Task<bool> itemAction(std::optional<QString> title, std::optional<qint64> groupUid,
                             const std::function<QCoro::Task<>(Txn)> &work) {
  try {
    auto run = [&work](Txn txn) -> QCoro::Task<> { co_await work(txn); };
    co_await Db::g()->trans(run);
    if (groupUid) {
      const qint64 uid = *groupUid;
      co_await Note::g()->env().syncGroup(uid);
    }
  } catch (const std::exception &e) {
    if (!title) throw;
    const QString shown = ml(*title);
    PanelDialogs::g().failure(shown, QString(), e);
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> itemActionOn(std::optional<QString> title, NoteItem &item,
                               const std::function<QCoro::Task<>(Txn)> &work) {
  const qint64 uid = item.rec.groupUid;
  const bool ok = co_await itemAction(title, uid, work);
  co_return ok;
}
