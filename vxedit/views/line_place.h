#pragma once
// Where the document view shows a line, for what points at lines from outside the text (the
// scroll bar's marks). Read from the laid-out views and, for the lines lazy display keeps
// unbuilt, from the empty boxes that stand for them and the runs' height index: a place costs
// the line's depth (a search per level), never a walk over the lines before it.
#include <QtGlobal>
#include <optional>

class RenderHost;
class VxeLineUi;

/// The top of `line` in `host`'s coordinates: its own view's when that is laid out there; else
/// the place of the nearest view of the host that holds it (an ancestor's group, built or
/// standing as an empty box, or the empty box of a run's hidden stretch at the place of the
/// child in it), lowered by the document's mean line height for every line shown between that
/// place and `line`. None when no view of the host holds it.
std::optional<qreal> lineTopInHost(VxeLineUi *line, const RenderHost *host);
