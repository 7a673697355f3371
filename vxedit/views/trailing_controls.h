#pragma once
// The small controls after a line's content: the fold button of a line with children, the
// line's tag buttons, the study buttons of a question card, the buttons of a card's answer line,
// and the developer's uid tag. They are spans of the line (placeholders after its text), so they
// flow and wrap with it; none of them takes a position of the line.
#include <functional>
#include <memory>
#include <vector>

#include "render/render_box.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/lines/span.h"

class VxeLine;
class VxeScope;

/// Turns a tag's note id into the name its button shows; the note store puts its own lookup
/// here. The default answers the id.
extern std::function<QString(const QString &tagId)> noteNameFromId;

/// The controls of `line`, in order, as control spans (each one's text tells what it shows).
/// `scope` is none for read-only renderings (contents, titles), which get only the tag buttons,
/// the "Hide answer" button and the developer tag.
std::vector<VxeTextSpan> lineTrailingControls(VxeLine *line, VxeScope *scope,
                                              VxeViewContext context = nullptr);

/// Sets attribute `key` of `line` to `value` as one local record under `undoUid`, caret `caret`.
void lineAttrSet(VxeLine *line, const char *key, Json value, qint64 undoUid, std::optional<int> caret);
