#pragma once
// A sub note under a note, and the events a note's frame reports to its owner.
#include <qcoro/qcorotask.h>
#include <QString>

#include "vxnote/note_item.h"

class QWidget;

/// What a note frame tells its owner: the note was locked or unlocked (the owner rebuilds), its
/// password changed (the owner calls the editing state's follow-up), the mouse entered it.
enum class NoteEditEvent { encRefresh, encChangedPw, mouseEnter };
/// "NoteEditEvent." and the value's name.
QString toString(NoteEditEvent event);

/// Stores a sub note named `name` under `parent` ("memoSub" under a memo, else "noteSub"), its
/// one line holding the name, in one transaction, then synchronises the group.
QCoro::Task<NoteItem::Ptr> subNoteCreate(NoteItem *parent, QString name);
/// Asks for the name ("Create a sub note", "New note name"; "Create" or "Cancel"; an empty name
/// is accepted) and creates the sub note; null when cancelled.
QCoro::Task<NoteItem::Ptr> popupInsertChildDoc(QWidget *context, NoteItem *parent);
