#pragma once
// Character formatting as edit records: style markers inserted, a range of one line given a
// value or toggled, and a range of document positions across lines formatted.
//
// Every marker change is a "styleApply" record applied through `VxeDoc::charOpDo` as the local
// user under the caller's undo id, so one undo takes back the whole format step and peers
// replay it. The applier normalises the content after each record and its inverse carries the
// content as it was, so undo gives back the markers exactly.
//
// Free functions over lines, like the grid operations, so that the line class stays small.
#include <functional>
#include <string>

#include "vxdoc/core/opt_int.h"

class TxtStyle;
class VxeDoc;
class VxeLine;

/// A per-line worker of `doFormat`: (line, start offset, end offset, style, value, caret,
/// undo id).
using FormatFunc =
    std::function<void(VxeLine *, int, int, const TxtStyle &, const std::string &, OptInt, OptInt)>;

/// Inserts the marker style = value before the character at `pos` (-1 or the length: the end
/// of the line). Without `replace` nothing is inserted when a marker of the style already stands
/// right before that character.
void opStyleInsert(VxeLine *line, int pos, const TxtStyle &style, const std::string &value, OptInt caret,
                   OptInt undoUid, bool replace);
/// The characters [start, end) (end -1: the line's end) take `value` for `style`; the text after
/// the range keeps the value it had. An empty range changes nothing.
void opStyleApply(VxeLine *line, int start, int end, const TxtStyle &style, const std::string &value,
                  OptInt caret, OptInt undoUid);
/// `opStyleApply` with "" when the whole range already has `value`, else with `value`.
void opStyleToggle(VxeLine *line, int start, int end, const TxtStyle &style, const std::string &value,
                   OptInt caret, OptInt undoUid);
/// Formats `length` positions from document position `pos` (-1: the whole line of `pos`),
/// toggling (`apply` false: switched off when all of the range already has the value) or
/// applying; `formatFunc` (default `opStyleApply`) does each line's segment. The caret recorded
/// is `pos`. Answers the number of lines handed to the worker. Throws std::runtime_error for a
/// position past the document's end, before anything changes.
int doFormat(VxeDoc &doc, int pos, int length, const TxtStyle &style, std::string value, OptInt undoUid,
             bool apply, const FormatFunc &formatFunc = {});
