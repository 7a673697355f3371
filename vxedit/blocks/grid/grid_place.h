#pragma once
// Where a grid block stands in its row. The margins ("gMarginL", "gMarginR") count on the side
// the block is aligned to ("blkHa" "l", the default, or "r"), both with "fillH". A block wider
// than its room sits in a sideways scroll view whose thumb alone moves it; otherwise the free
// room its alignment leaves ("l": right of it, "c": both sides, "r": left of it) stands beside it;
// which of the two is decided at each layout.
// Margins and free room are tap areas: a press left of the block puts the caret on the block line
// (a secondary press on the free room also shows the edit toolbar); a press right of it puts the
// caret into an empty description line, else on the text 10 px left of the area, at the press's
// height.
#include <functional>
#include <memory>

#include "render/render_box.h"

class VxeLine;
class VxeLineUi;
class VxeScope;

struct GridPlaceArgs {
  VxeScope *scope = nullptr;
  VxeLineUi *line = nullptr;  // the block line
  /// The block's description line now; none without one.
  std::function<VxeLine *()> desc;
  /// Told at every layout whether the block is wider than its room (never with "fillH").
  std::function<void(bool)> onScrolls;
  /// How far the scroll view is moved, kept by the block through its rebuilds.
  qreal *scrollPos = nullptr;
};

std::unique_ptr<RenderBox> gridPlacement(std::unique_ptr<RenderBox> block, const GridPlaceArgs &args);
