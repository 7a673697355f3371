#pragma once
// The small controls after a line's content: the fold button of a line with children, the
// line's tag buttons, the study buttons of a question card, the buttons of a card's answer line,
// and the developer's uid tag. None of them takes a position of the line.
#include <functional>
#include <memory>
#include <vector>

#include "render/render_box.h"
#include "vxdoc/qna.h"
#include "vxedit/view_api.h"

class VxeLine;
class VxeScope;

/// Turns a tag's note id into the name its button shows; the note store puts its own lookup
/// here. The default answers the id.
extern std::function<QString(const QString &tagId)> noteNameFromId;

/// The controls of `line`, in order. `scope` is none for read-only renderings (contents, titles),
/// which get only the tag buttons, the "Hide answer" button and the developer tag.
std::vector<std::unique_ptr<RenderBox>> lineTrailingControls(VxeLine *line, VxeScope *scope,
                                                            VxeViewContext context = nullptr);

/// Sets attribute `key` of `line` to `value` as one local record under `undoUid`, caret `caret`.
void lineAttrSet(VxeLine *line, const char *key, Json value, qint64 undoUid, std::optional<int> caret);

/// What a study result does to its question line: the status stored, the answer shown, the
/// card's change time stamped.
void qnaStudied(VxeLine *question, const QnaStatus &status);
