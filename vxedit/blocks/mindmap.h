#pragma once
// The mind-map block: the block line's first child and its subtree as a tree growing to the
// right, in a viewport the user pans by dragging the empty space. A press on the map's empty
// space neither moves the caret nor selects; a press on a line box still places the caret.
#include "vxedit/views/group.h"

/// The map of the block line `line`; an empty frame when the line has no child.
std::unique_ptr<RenderBox> vxeMindmap(VxeLineUi *line, const VxeGroupEnv &env);
