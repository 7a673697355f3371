#pragma once
// The full-text search's answer as the search page shows it: one group per found note with its
// found lines, ordered for reading, and the page's result. The note search keeps no documents
// of what it found; a group's note and document are loaded when the page shows or opens it.
#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "vxnote/note_helper.h"

class MyNoteDoc;

/// One found line of a note: its uid and plain text.
struct MySearchLine {
  qint64 uid = 0;
  QString text;
};

/// One note in the search page's list.
struct MySearchGroup {
  /// The found note as the search saw it (name, change time, attributes, parent).
  std::shared_ptr<const SearchItem> found;
  /// The found lines in document order; empty for a note listed because its name matches.
  std::vector<MySearchLine> lines;

  const QString &strId() const { return found->strId; }
  bool isFolder() const;
};

/// What the search page closes with: the note, the chosen line (none: the note's top) and the
/// searched text.
struct ResultSearch {
  NoteItem::Ptr item;
  std::optional<qint64> lineUid;
  QString text;
};
Q_DECLARE_METATYPE(ResultSearch)

/// The groups of a search's results, for `text`: newest change first, every group without
/// found lines dropped, and in front of them, newest first, one line-less group for each note
/// whose name holds the text (case ignored). A note named after the text that also has found
/// lines is therefore listed twice.
std::vector<MySearchGroup> searchGroupsArrange(std::vector<SearchItem> results, const QString &text);

/// Loads the note of a group and builds its document (a preview, bound to no open note); none
/// when the note is gone. Opens its own transaction.
struct LoadedSearchNote {
  NoteItem::Ptr item;
  std::shared_ptr<MyNoteDoc> doc;
};
QCoro::Task<std::optional<LoadedSearchNote>> searchNoteLoad(QString strId);

/// What a result row shows after the name: "(", "folder" or the line count, ") / " and the
/// path of the folder holding the note.
QString searchRowDetail(const SearchItem &found);
