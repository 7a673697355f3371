#pragma once
// How the note tree is built in memory: the children loader installed as every item's
// `ifChildLoad`, the folders-first order, and the maker of every new item.
#include "vxnote/note_item.h"

/// The children of item `id` of the group in their stored order ("childOrder" of `parent`),
/// separators made anew, folders first; each gets `parent` as its parent. A malformed element
/// of the stored order is logged and skipped: the load goes on.
QCoro::Task<NoteItem::List> noteChildLoad(Txn txn, qint64 groupUid, qint64 id, NoteItem *parent);
/// Folders ("grp") before the rest, each part in its order.
void noteSortGroup(NoteItem::List &list);
/// A new item of this device: id -1, fresh uid, owner the signed-in user, "ver" 5. Not
/// registered, stored or attached.
NoteItem::Ptr noteItemGen(qint64 groupUid, qint64 pid, const QString &puid, const NoteType &kind,
                          std::optional<NoteClass> cls, const QString &name, bool isGroup);
