#pragma once
// The main window's store of what its note windows send back: a saved note record
// ("mainKnowUpdate") and a note window's extra data ("mainUpdateExtra"). Both look the note up
// by its string id in the note store of the running core, so a restart in between is safe.
#include <qcoro/qcorotask.h>

#include <QString>

#include "engine/method_channel.h"

class PiWinMng;

/// Writes a note window's saved record into the note store: the item's maps from the record,
/// its update, the changed items announced. Answers "ok", or an error when the text is not a
/// note record or the note is not in the store.
QCoro::Task<MethodReply> noteWindowStoreNote(QString sender, QString record);
/// Writes a note window's extra data into its note's extra map and row.
QCoro::Task<> noteWindowStoreExtra(QString noteId, QString extra);
/// Sets both as the main window's store of `winMng`.
void noteWindowStoreInstall(PiWinMng &winMng);
