#pragma once
// A line of an open note named so that the name outlives the line object. A reload of the note
// (a change from elsewhere, a joint edit's copy) reads the tree again into new line objects with
// the same uids, and closing the note ends its data: whoever keeps a line while the event loop
// runs (a dialog) keeps this instead and looks the line up again before each read or write.
#include <QPointer>

class NoteData;
class VxeLine;

class NoteLineRef {
 public:
  NoteLineRef() = default;
  /// `line` of `note`'s body or title; names nothing when either is null.
  NoteLineRef(NoteData *note, VxeLine *line);
  /// `line` of whichever open note's body or title holds it; nothing for a line of a document
  /// bound to no open note.
  static NoteLineRef of(VxeLine *line);

  /// The line with that uid in the same sub-document now; null when the note was closed or its
  /// document holds no such line any more (or the reference names nothing).
  VxeLine *line() const;
  /// Whether a line was named, gone or not.
  bool named() const { return named_; }

 private:
  QPointer<NoteData> note_;
  bool named_ = false;
  bool inTitle_ = false;
  qint64 subDocId_ = 0;
  qint64 uid_ = 0;
};
