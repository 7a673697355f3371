#pragma once
// What one row of the note list says and offers, apart from drawing it: its name text, count,
// badges, preview lines and whether it has a menu.
#include <QDate>
#include <QStringList>
#include <optional>

#include "app/notetab/note_list_item.h"
#include "app/notetab/tree_group.h"

/// The name line: "Shared list**" for the package in the shared list, a folder's own row with
/// "**" ("Trash**" for the personal note bin), the today entry ("Daily memo", or "  TODAY MEMO -
/// MM.dd"), else the item's name.
QString rowNameText(const NoteListItem &row, const TreeGroup *shown, bool dailyMemo, QDate today);
/// The row is a folder's own row or the package in the shared list (shown in blue, no count).
bool rowIsGroupHeader(const NoteListItem &row, const TreeGroup *shown);
/// "(n)" of "chCnt" (-1 shown as 0) for an ordinary note in view modes "2" and "preview".
std::optional<QString> rowCountText(const NoteListItem &row, const TreeGroup *shown, const QString &viewMode);
/// The Q&A badge: "a / b" over the last attempt (b the entries with "x"), else "q&a".
QString qnaBadgeText(const NoteItem &item);
/// Whether the row at `index` has a menu in the list of `shown`.
bool rowHasMenu(const NoteListItem &row, int index, const TreeGroup *shown);
/// The view mode of a list: the change list's for type all, the other lists' otherwise.
QString listViewMode(const TreeGroup *shown);
/// The preview lines: content lines 2 to 4 of the first four non-empty ones (none for an
/// encrypted, pinned, folder or mg item).
QStringList rowPreview(NoteItem &item);
