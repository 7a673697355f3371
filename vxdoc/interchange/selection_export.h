#pragma once
// A selection of the main sub-document exported for the clipboard: plain text with list signs,
// an HTML fragment, and the editor's own form, a list of line maps; a rectangle of table cells
// as text and as an HTML table. Byte for byte the forms other programs and older copies read.
//
// Nothing here changes the document: the legacy indent attributes "i" and "c" that the line
// maps carry are computed for the copied maps only, and lines cut at their start get fresh uids
// from the sub-document's counter (the one thing a copy advances).
#include <QString>
#include <optional>

#include "cobase/json.h"

class VxeDoc;
class VxeLine;

/// A colour without alpha.
struct VxColor {
  int red = 0;
  int green = 0;
  int blue = 0;
  /// 6 or 7 characters get "ff" in front; the first "#" goes and the rest is one hexadecimal
  /// number whose low three bytes are red, green and blue (a leading alpha byte is ignored, a
  /// three-digit form is not expanded). Throws std::runtime_error when it is not hexadecimal.
  static VxColor fromHex(const QString &text);
  bool operator==(const VxColor &) const = default;
};

/// The colour of a font colour marker's value: "#..." through `VxColor::fromHex`, "r", "b",
/// "gn", "g"; none for anything else.
std::optional<VxColor> str2fg(const QString &value);

/// The cells of a rectangle as text and as an HTML table.
struct SelectionResult {
  QString text;
  QString html;
};

/// The plain text of the positions [start, end) of the main sub-document (start not after end,
/// both on lines); several lines get indentation and list signs, one per line, "\n" between.
QString selectionText(const VxeDoc &doc, int start, int end);
/// The same as an HTML fragment, "<br/>\n" between lines. Throws std::runtime_error for a font
/// size or colour marker whose value does not read.
QString selectionHtml(const VxeDoc &doc, int start, int end);
/// The selection as line maps: the first line with its subtree, then the following siblings of
/// it and of its ancestors with theirs, up to the map of the last line (cut at the end offset).
/// Lines cut at their start, and the last line, get fresh uids.
Json selectionJson(const VxeDoc &doc, int start, int end);
/// The visible cells of the rectangle between two cells of a table.
SelectionResult selectionCells(VxeLine *anchorCell, VxeLine *focusCell);
/// Appends one line as HTML, from `start` up to `end` (-1: the line's end).
void htmlGet(const VxeLine *line, QString &out, int start = 0, int end = -1);
