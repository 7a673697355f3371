#pragma once
// The document's text position under a point: the innermost editable line box on the hit path
// answers; a click into the empty space of a gap is looked up once more at the gap's retry point,
// so it lands on the line just before or after the gap.
#include <optional>

#include "render/render_host.h"
#include "vxedit/lines/editable.h"

std::optional<TextPosition> vxeTextPositionAt(RenderHost &host, QPointF hostPoint);
