#pragma once
// Adding a floating picture to the paper or grid block around the caret: the insert-file
// dialog's "as a widget", the contents' "Insert widget into block" and an inline picture's
// "Make floating" make the same object.
#include <QString>

class VxeLine;
class VxeLineUi;

/// The paper or version-1 grid block around `line` that takes floating objects; null elsewhere.
VxeLine *vxeFloatingBlockOf(VxeLine *line);
/// Adds to `block` a floating picture of the attached file `fileId`, whose own size is
/// `origW` x `origH`, shown at `scale` of it (whole pixels) and clipped, as one undo step with
/// `caret` as the place undo restores; marks the note changed. The new object line.
VxeLine *widgetInsertImg(VxeLineUi *block, int caret, const QString &fileId, int origW, int origH,
                         double scale = 0.3);
