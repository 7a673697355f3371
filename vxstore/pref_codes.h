#pragma once
// The small value classes of the typed preferences: the page settings of a new note, the order
// and presentation of the note lists, and the kinds of those lists. Constants are single objects
// compared by identity; a key that no constant holds is kept in an unknown value.
#include <QString>
#include <memory>

#include "vxproto/code_value.h"

/// A note's document padding: "compact" or "normal".
class DocPadding : public CodeValue<DocPadding> {
 public:
  static const DocPadding compact, normal;
  static std::span<const DocPadding *const> listed();
};

/// A note's document width: "infinite", "normal" (700 px) or "wide" (1200 px).
class DocWidth : public CodeValue<DocWidth> {
 public:
  static const DocWidth infinite, normal, wide;
  static std::span<const DocWidth *const> listed();
};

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

inline const DocPadding DocPadding::compact = make("compact", true);
inline const DocPadding DocPadding::normal = make("normal", true);
inline const DocWidth DocWidth::infinite = make("infinite", true);
inline const DocWidth DocWidth::normal = make("normal", true);
inline const DocWidth DocWidth::wide = make("wide", true);
inline const NoteListViewMode NoteListViewMode::one = make("1", true);
inline const NoteListViewMode NoteListViewMode::two = make("2", true);
inline const NoteListViewMode NoteListViewMode::preview = make("preview", true);
