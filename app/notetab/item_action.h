#pragma once
// The one shape of every change a panel makes to a note item: the model operation in one
// transaction, then the synchronisation of the item's group, and a failure shown under a short
// title. The synchronisation opens short transactions of its own, so it runs right after the
// change's transaction has committed, never inside it.
#include <functional>

#include "codb/co_sqlite.h"
#include "vxnote/note_item.h"

/// Runs `work` in one transaction, then synchronises group `groupUid` (none: no sync). True on
/// success; on a failure of either, shows it under `title` (when given, else passes it on) and
/// answers false. `work` is called exactly once and may be a capturing lambda of the caller.
QCoro::Task<bool> itemAction(std::optional<QString> title, std::optional<qint64> groupUid,
                             const std::function<QCoro::Task<>(Txn)> &work);

/// The same for an operation on `item`, synchronising the item's own group.
QCoro::Task<bool> itemActionOn(std::optional<QString> title, NoteItem &item,
                               const std::function<QCoro::Task<>(Txn)> &work);
