#pragma once
// What the note tab needs of the note editing core to show a note in the main window. The
// editing core implements it over its open-notes holder; the tab reaches the editor no other way.
#include <QString>
#include <optional>

#include "vxnote/note_item.h"

class NoteOpener {
 public:
  virtual ~NoteOpener() = default;
  /// Saves the note open in the main window without finishing, then releases it (also when the
  /// save failed; that failure is passed on after the release). Nothing when none is open.
  virtual QCoro::Task<> releaseCurrent() = 0;
  /// Prepares the note of `strId` (none: a new note in `groupStrId`; "dailyMemo": the daily
  /// memos), puts it into the active bulk and initialises it with the caret at `lineId`.
  /// Answers the item shown (the new-note or daily placeholder for those two).
  virtual QCoro::Task<NoteItem *> showNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                           std::optional<qint64> lineId) = 0;
  /// The note shown in the main window's editor, or null.
  virtual NoteItem *currentNote() const = 0;
  /// Opens the find bar of the current note's editor with `text`.
  virtual void findBarShow(const QString &text) = 0;
  /// Refreshes the main window's title after a note was shown.
  virtual void titleRefresh() = 0;
  /// Saves the note open in the main window without finishing; nothing when none is open.
  virtual QCoro::Task<> saveCurrent() = 0;
  /// Opens `item` in a note window of its own (or brings forward the one that shows it).
  virtual QCoro::Task<> popupNote(NoteItem::Ptr item) = 0;
};
