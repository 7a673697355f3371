#pragma once
// How a note's page is shown: its edit mode, the width of its document column and its left
// padding. A note keeps them in its attributes ("editMode", "docWidth", "docPadding"), the
// settings keep the ones of a new note, and the editor lays the page out by them.
#include <QString>
#include <span>

#include "cobase/code_value.h"

/// How a note is shown: "edit", "view" or "study" (the last two are read-only alike).
class DocEditMode : public CodeValue<DocEditMode> {
 public:
  static const DocEditMode edit, view, study;
  static std::span<const DocEditMode *const> listed();
};

/// The width of the document column: the whole view, "normal" (700 px) or "wide" (1200 px).
class DocWidth : public CodeValue<DocWidth> {
 public:
  static const DocWidth infinite, normal, wide;
  static std::span<const DocWidth *const> listed();
};

/// "normal" puts a gap of 30 px left of the document column; "compact" does not.
class DocPadding : public CodeValue<DocPadding> {
 public:
  static const DocPadding compact, normal;
  static std::span<const DocPadding *const> listed();
};

inline const DocEditMode DocEditMode::edit = make("edit", true);
inline const DocEditMode DocEditMode::view = make("view", true);
inline const DocEditMode DocEditMode::study = make("study", true);
inline const DocWidth DocWidth::infinite = make("infinite", true);
inline const DocWidth DocWidth::normal = make("normal", true);
inline const DocWidth DocWidth::wide = make("wide", true);
inline const DocPadding DocPadding::compact = make("compact", true);
inline const DocPadding DocPadding::normal = make("normal", true);

/// The translated label of a document mode: "Edit", "View", "Study", or "Unknown value[key]".
QString docEditModeDesc(const DocEditMode &mode);
