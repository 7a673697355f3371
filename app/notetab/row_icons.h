#pragma once
// The icons of a note list row and where they sit: the icon before the name, the marks after
// it (published, shared) and the trailing slot (a folder's arrow, a pinned note's pin, the menu
// button under the pointer). Apart from drawing, so the list's paint and its pointer handling
// read one layout.
#include <QColor>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "app/notetab/note_list_item.h"
#include "vxedit/items/icon_table.h"

/// One icon of a row: its glyph, its colour (none: the row's text colour), its size, and the
/// tooltip it shows (none for most).
struct RowIcon {
  IconGlyph glyph;
  std::optional<QColor> color;
  int size = 17;
  QString tooltip;
};

/// The icon before the name: none for the today entry and separators; a blue star for a note
/// with the system tag; the note's own icon ("icon", drawn in "iconCr"); else its default icon
/// (a folder, a lock for an encrypted note, a page), grey but in view mode "1".
std::optional<RowIcon> rowLeftIcon(const NoteListItem &row, const QString &viewMode);
/// The marks after the name: a published note's icon, then a shared note's (grey when the share
/// is the user's own, `ownShare`, blue with its owner's address otherwise).
std::vector<RowIcon> rowMarks(const NoteItem &item, bool ownShare);
/// The trailing slot: the menu button while the pointer is over a row that has a menu, else a
/// folder's arrow or a pinned note's pin; none otherwise.
std::optional<RowIcon> rowTrailingIcon(const NoteItem &item, bool hovered, bool hasMenu);

/// Where the parts of a row lie in its rectangle `r`.
struct RowLayout {
  static constexpr int kBar = 5, kIconSlot = 24, kSlotWidth = 38, kSlotHeight = 16, kTextColumn = 46;
  explicit RowLayout(const QRect &r);
  QRect row;
  QRect icon;    // the left icon's square
  QRect name;    // the whole width the name line may take, marks included
  QRect column;  // the modification time and count, right-aligned
  QRect slot;    // the trailing slot
  /// The squares of `count` marks after a name drawn `nameWidth` wide, and the name's width
  /// left to it so that they fit.
  std::vector<QRect> marks(int nameWidth, int count) const;
  int nameRoom(int count) const;
};
