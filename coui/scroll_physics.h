#pragma once
// The scrolling rule of the desktop layout's scroll views: they move by a user's gesture only
// while the wheel acceleration lets them (a pointer is down on an accelerated view, or one of its
// wheel or trackpad steps runs), so an unaccelerated wheel event never scrolls them behind the
// acceleration's back.
#include <optional>

#include "cobase/layout_mode.h"

class MyScrollableScrollPhysics {
 public:
  /// Whether a scroll view takes a scroll offset the user asks for now.
  bool shouldAcceptUserOffset() const;
};

/// The rule for the scroll views of `mode`: the one above on the desktop, none (the toolkit's
/// own) otherwise.
std::optional<MyScrollableScrollPhysics> scrollPhysics(LayoutMode mode);
