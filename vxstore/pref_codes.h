#pragma once
// The small value classes of the typed preferences: the order and presentation of the note
// lists and the kinds of those lists (the page settings of a new note are the note's
// `DocPadding` and `DocWidth`). Constants are single objects compared by identity; a key that no
// constant holds is kept in an unknown value.
#include <QString>
#include <memory>

#include "cobase/code_value.h"
#include "cobase/layout_mode.h"
#include "vxproto/note_display.h"

/// The top-level lists of the notes screen.
enum class TreeGroupType { all, trash, sharedList, root, group };

/// The order of a note list.
class NoteListSortMode {
 public:
  static const NoteListSortMode modificationDesc, modificationAsc, creationDesc, creationAsc, user;

  const QString &sort() const { return node_->sort; }
  const QString &label() const { return node_->label; }
  const QString &shortLabel() const { return node_->shortLabel; }
  bool known() const { return node_->known; }

  /// The constant of `key`, else an unknown value labelled "unknown sort type[key]", "X".
  static NoteListSortMode fromStr(const QString &key);
  /// The order after this one when the sort button is pressed, in a list of `kind`.
  NoteListSortMode next(TreeGroupType kind) const;

  friend bool operator==(const NoteListSortMode &a, const NoteListSortMode &b) { return a.node_ == b.node_; }

 private:
  struct Node {
    QString sort, label, shortLabel;
    bool known;
  };
  explicit NoteListSortMode(Node node) : node_(std::make_shared<const Node>(std::move(node))) {}
  std::shared_ptr<const Node> node_;
};

/// The presentation of a note list: "1", "2" or "preview".
class NoteListViewMode : public CodeValue<NoteListViewMode> {
 public:
  static const NoteListViewMode one, two, preview;
  static std::span<const NoteListViewMode *const> listed();
  const QString &name() const { return code(); }
};

inline const NoteListViewMode NoteListViewMode::one = make("1", true);
inline const NoteListViewMode NoteListViewMode::two = make("2", true);
inline const NoteListViewMode NoteListViewMode::preview = make("preview", true);
