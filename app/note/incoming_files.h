#pragma once
// Files that reach an editor from outside: the local files a drag carries, and the size limit
// every upload of a dropped or pasted file keeps, for notes and club posts alike.
#include <QStringList>

class QMimeData;

/// The local files a drag carries, in order; none when it carries anything else.
QStringList droppedLocalFiles(const QMimeData *mime);
/// Whether the file at `path` is over the upload limit (NoteEditState::kUploadMaxBytes); when
/// it is, the user is told "File upload" / "You cannot upload files over 10Mb.".
bool uploadRefused(const QString &path);
