#pragma once
// The application-wide holder of the notes open in the main window's editor area (`Share`,
// with its list of open notes `NoteDataBulk`), and two small pieces of screen state that
// subsystems hand to each other: the editor line whose tags the line tag dialog edits, and the
// name of the page route shown last. It has nothing to do with sharing notes with other users.
// One per application core: the core makes it among its singletons and a restart drops it.
#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>
#include <vector>

#include "app/note/note_line_ref.h"

class NoteData;

/// The open notes in the order the note area shows them, with the position of the current one.
/// It only refers to its `NoteData`: the note tab makes them, puts them in and takes them out
/// before it ends them.
class NoteDataBulk {
 public:
  const std::vector<NoteData *> &notes() const { return notes_; }
  int index() const { return index_; }
  /// The current note, or null when none is open.
  NoteData *noteCur() const;

  /// The note opening rule: `data` replaces the current note when there is one, else it is
  /// appended and becomes current.
  void put(NoteData *data);
  /// Takes `data` out: the note tab is about to end it.
  void remove(NoteData *data);

 private:
  std::vector<NoteData *> notes_;
  int index_ = 0;
};

class Share {
 public:
  /// Registers the new holder in its process-wide slot.
  Share();
  ~Share();
  Share(const Share &) = delete;
  Share &operator=(const Share &) = delete;
  /// The holder of the running core, or null.
  static Share *g();

  /// The main bulk: the note tab's editor area shows its notes.
  NoteDataBulk noteBulk;
  /// The bulk whose current note is the application's current note: the main bulk.
  NoteDataBulk *const noteBulkActive = &noteBulk;
  /// The line whose tags the line tag dialog edits; written just before the dialog opens. Named
  /// by note and uid: the note may be reloaded or closed while the dialog is open.
  NoteLineRef tagLine;
  /// The name of the page route shown last ("main", "search", ...); none before the first.
  std::optional<QString> routeName;

  /// The current note of the active bulk, or null.
  NoteData *noteCur() const { return noteBulkActive->noteCur(); }
  /// Saves the current note without finishing: true when something was stored; false when no
  /// note or no editor of it is open.
  QCoro::Task<bool> saveCur();
};
