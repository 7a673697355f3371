// Text style operations: style markers changed through "styleApply" records.
#include "vxdoc/ops/text_style.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/records/char_op.h"

namespace {

// Character positions of the markers of `kind` strictly inside (start, end): the ones that
// would change the style inside the range.
std::vector<int> markerPositionsInside(const VxeLine *line, int start, int end, std::string_view kind) {
  std::vector<int> out;
  int pos = 0;
  for (const CNode &n : line->content()) {
    if (pos >= end) break;
    if (n.tyIs(kind) && pos > start) out.push_back(pos);
    pos += n.width();
  }
  return out;
}

// The value of `kind` in effect at the character at `pos` (an inline item takes a position of
// its own): the last such marker before it in the list, "" when none.
std::string valueAt(const VxeLine *line, int pos, std::string_view kind) {
  std::string value;
  int at = 0;
  for (const CNode &n : line->content()) {
    if (n.isStyle() && n.tyIs(kind)) value = n.value();
    at += n.width();
    if (at > pos) break;
  }
  return value;
}

// Where the value of `kind` must read as it does now once [start, end) changed: the end of the
// range, then each later marker of the kind, with the value in effect there.
std::vector<std::pair<int, std::string>> boundariesAfter(const VxeLine *line, int end,
                                                         std::string_view kind) {
  std::vector<std::pair<int, std::string>> out;
  if (end >= line->length()) return out;
  out.emplace_back(end, valueAt(line, end, kind));
  int pos = 0;
  for (const CNode &n : line->content()) {
    if (pos >= line->length()) break;
    if (pos > end && n.isStyle() && n.tyIs(kind)) {
      if (out.back().first == pos)
        out.back().second = n.value();
      else
        out.emplace_back(pos, n.value());
    }
    pos += n.width();
  }
  return out;
}

// The line that follows in document positions: folded children and structure lines skipped.
VxeLine *nextCounted(VxeLine *line) {
  return line->lineNext(true, true);
}

// A separator line takes one position and is neither examined nor formatted by a toggle's check.
bool isSeparator(const VxeLine *line) {
  const Json *sp = line->attrFind(LineAttr::sp.key);
  return sp && !(sp->is_number() && sp->get<double>() == -1);
}

}  // namespace

void opStyleInsert(VxeLine *line, int pos, const TxtStyle &style, const std::string &value, OptInt caret,
                   OptInt undoUid, bool replace) {
  qint64 cid = pos == -1 || pos >= int(line->ids().size()) ? qint64(-1) : line->ids()[pos];
  CharOp op = CharOp::styleInsert(line->subDoc->id, line->uid, cid, style, value, replace);
  line->doc()->charOpDo(OpFrom::local(), op, caret, undoUid);
}

void opStyleApply(VxeLine *line, int start, int end, const TxtStyle &style, const std::string &value,
                  OptInt caret, OptInt undoUid) {
  if (end == -1) end = line->length();
  const std::string kind(style.ty);
  if (start < end) {
    // The applier normalises after every record, and normalising drops a marker that repeats
    // the value in effect. So the start marker goes first; then the text after the range is given
    // back what it had, from the range's end on: the first later marker of the kind drops when
    // it repeats the applied value, and the closing marker can drop the one after it. Once a
    // place reads right, all after it do. At the line's end nothing follows to keep a value; a
    // marker there would only linger (toggles would pile them up).
    const std::vector<std::pair<int, std::string>> after = boundariesAfter(line, end, kind);
    std::vector<int> inside = markerPositionsInside(line, start, end, kind);
    opStyleInsert(line, start, style, value, caret, undoUid, true);
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
      opStyleInsert(line, *it, style, value, caret, undoUid, true);
    for (const auto &[pos, was] : after) {
      if (valueAt(line, pos, kind) == was) break;
      opStyleInsert(line, pos, style, was, caret, undoUid, true);
    }
  }
  line->updateMts();
}

void opStyleToggle(VxeLine *line, int start, int end, const TxtStyle &style, const std::string &value,
                   OptInt caret, OptInt undoUid) {
  if (end == -1) end = line->length();
  std::optional<std::string> common = line->styleGetRange(start, end - start, std::string(style.ty));
  opStyleApply(line, start, end, style, common == value ? std::string() : value, caret, undoUid);
}

int doFormat(VxeDoc &doc, int pos, int length, const TxtStyle &style, std::string value, OptInt undoUid,
             bool apply, const FormatFunc &formatFunc) {
  std::optional<LinePos> at = doc.lineByPos(pos);
  if (!at)
    throw std::runtime_error("doFormat: position " + std::to_string(pos) + " is past the document's end");
  VxeLine *line = at->line;
  int offset = int(at->offset);
  line->subDoc->changeMark();
  if (!undoUid) undoUid = doc.genUndoUid();
  const FormatFunc &fn = formatFunc ? formatFunc : FormatFunc(opStyleApply);
  if (length == -1) {
    offset = 0;
    length = line->length();
  }
  if (offset + length <= line->length()) {
    if (apply)
      fn(line, offset, offset + length, style, value, pos, undoUid);
    else
      opStyleToggle(line, offset, offset + length, style, value, pos, undoUid);
    return 1;
  }
  const std::string kind(style.ty);
  if (!apply) {
    // Decided once for the whole range: fully styled means every covered part has the value.
    bool styled = line->styleGetRange(offset, line->length() - offset, kind) == value;
    int left = length + offset - line->length() - 1;
    for (VxeLine *l = nextCounted(line); styled && left >= 1 && l; l = nextCounted(l)) {
      if (isSeparator(l)) {
        left -= 1;
        continue;
      }
      int covered = std::min(left, l->length());
      if (covered > 0 && l->styleGetRange(0, covered, kind) != value) styled = false;
      left -= covered + 1;
    }
    if (styled) value.clear();
  }
  int remaining = length, count = 1;
  for (VxeLine *l = line; l; l = nextCounted(l), offset = 0) {
    int covered = std::min(remaining, l->length() - offset);
    fn(l, offset, offset + covered, style, value, pos, undoUid);
    remaining -= covered;
    if (remaining <= 1) return count;
    remaining -= 1;
    ++count;
  }
  return count;
}
