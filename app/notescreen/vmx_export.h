#pragma once
// The note export file ".vmx": a ZIP archive with one deflated entry "json" holding the note's
// attribute map and the open document's root line map.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "cobase/json.h"

class NoteItem;

/// `name` reduced to a plain file name: path separators, characters a file name cannot hold and
/// control characters become "_", leading and trailing dots and blanks go; what is left empty
/// (or only dots) becomes "note". The result never leaves the folder it is joined to.
QString plainFileName(const QString &name);

/// A ZIP archive of one deflated entry `entryName` with `content`, file mode 0644, dated `mtime`.
QByteArray zipOneEntry(const QString &entryName, const QByteArray &content, const QDateTime &mtime);

struct VmxContent {
  QByteArray json;         // UTF-8: {"attr": ..., "document": ...}
  bool decrypted = false;  // an unlocked encrypted note: the file holds its content in plain
};

/// The entry's text. An unlocked encrypted note is written in plain, so its exported attributes
/// say "enc" false (the file must not claim to be encrypted) and `decrypted` tells the caller to
/// warn the user.
VmxContent vmxContent(const NoteItem &note, const Json &document);

/// Writes "<plain name>.vmx" into `folder` (replacing one of that name) and answers its path.
/// Throws std::runtime_error when the file cannot be written.
QString vmxWrite(const QString &folder, const QString &noteName, const QByteArray &json,
                 const QDateTime &now);
