#pragma once
// The collection rows of `comCollect` that go with an item (a note or a chat message) by its
// group and id. Every function runs on the transaction it is handed; every value is bound.
#include "codb/co_sqlite.h"

/// Deletes the item's rows; whether there was one.
bool collectRemove(Txn txn, qint64 groupUid, qint64 id);
/// Deletes every row of the group; whether there was one.
bool collectRemoveGroup(Txn txn, qint64 groupUid);
/// The item's rows follow it to its new id (a local id replaced by the server's).
void collectUpdateId(Txn txn, qint64 groupUid, qint64 oldId, qint64 newId);
