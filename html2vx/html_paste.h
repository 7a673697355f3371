#pragma once
// Pasting HTML into a document: the imported lines put in at a position as one undo step.
#include <QString>
#include <optional>

class VxeDoc;
class VxeLine;

/// Imports `html` (Html2vx) and puts its lines into `doc` at document position `pos` under one
/// undo id (`undoUid`, else a fresh one: a paste over a selection passes the one its deletion
/// took, so one undo takes back both), every pasted line with a fresh uid and without colour or highlight
/// markers: a single line goes into the line at the position; text the document's `ovrCodeDetect` names a
/// language for (outside tables) becomes a code box before the line; other lines go before an
/// empty line at the position, else after the line. Answers the parent of the lines that
/// changed. Throws std::runtime_error when the import refuses the HTML or `pos` names no line,
/// the document then unchanged.
VxeLine *htmlPaste(VxeDoc &doc, int pos, const QString &html, std::optional<qint64> undoUid = std::nullopt);
