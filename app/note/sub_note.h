#pragma once
// A sub note under a note.
#include <qcoro/qcorotask.h>
#include <QString>

#include "vxnote/note_item.h"

class QWidget;

/// Stores a sub note named `name` under `parent` ("memoSub" under a memo, else "noteSub"), its
/// one line holding the name, in one transaction, then synchronises the group.
QCoro::Task<NoteItem::Ptr> subNoteCreate(NoteItem *parent, QString name);
/// Asks for the name ("Create a sub note", "New note name"; "Create" or "Cancel"; an empty name
/// is accepted) and creates the sub note; null when cancelled.
QCoro::Task<NoteItem::Ptr> popupInsertChildDoc(QWidget *context, NoteItem *parent);
