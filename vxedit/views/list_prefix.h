#pragma once
// The narrow column before a list line's content: the number of a numbered list, the bullet of
// a bulleted one, the tick of an outline, the extra margin of top-level lines in a document of
// unbounded width and the indent of table-of-contents paragraphs. The group view asks for it
// with the line's measured height and gap and places the boxes in a row before the content.
#include <memory>
#include <optional>
#include <vector>

#include "render/render_box.h"
#include "vxedit/lines/span.h"
#include "vxedit/views/group_painters.h"

class VxeLine;
class VxeScope;

/// What the group view measured of the line.
struct ListPrefixMetrics {
  qreal lineHeight = 20;  // the height of the line's first row
  qreal fontHeight = 14;  // the font size of the group's line
  qreal gapTop = 0;       // the gap above the line's paragraph
};

/// One item of the column, before it becomes a box.
struct ListPrefixItem {
  enum class Kind { wideMargin, space, tick, number, bullet };
  Kind kind = Kind::space;
  qreal width = 0;           // wideMargin, space, tick
  QString text;              // number
  int depth = 1;             // number, bullet
  bool halfOpacity = false;  // number, bullet: the mark of an empty focused line
  bool block = false;        // number, bullet: aligned to the top of a block line
  bool operator==(const ListPrefixItem &) const = default;
};

/// The items for `line` (which has a parent) in `scope`'s editor, in order.
std::vector<ListPrefixItem> listPrefixPlan(const VxeScope &scope, const VxeLine &line);

/// Appends the boxes of `listPrefixPlan` to `out`: `style` is the line's paragraph style (none
/// for block lines), merged over the theme's line style for numbers. The tick of a line under a
/// general group stands on `tickKey` (the group's, kept for its life; a new key when none is
/// given), a dash on a key of its own.
void listPreWidget(const VxeScope &scope, std::vector<std::unique_ptr<RenderBox>> &out, const VxeLine &line,
                   const std::optional<VxeTextStyle> &style, const ListPrefixMetrics &metrics,
                   std::shared_ptr<VxeTickKey> tickKey = {});
/// The label of the tick key of a line under a general group.
QString listTickKeyLabel(const VxeLine &line);

/// The 0-based number of a numbered line among its numbered paragraph siblings; -1 when the line
/// takes no number (an empty paragraph without a check box, a line shown without its number).
int listNumberIndex(const VxeLine &line);
/// How many consecutive ancestors, from the parent up, are lists of group type `type` ("" the
/// general group).
int listDepth(const VxeLine &line, const QString &type);
/// Whether an empty focused line of a list shows the mark it will take.
bool prefixFocus(const VxeScope &scope, const VxeLine &line);
