#pragma once
// The padding a line view puts around a line with insets. It is an ordinary padding box; the
// selection overlay's hit test recognises it, so a click in a line's padding places the caret
// in that line.
#include "coui/co_padding.h"

class ClickablePadding : public CoPadding {
 public:
  explicit ClickablePadding(EdgeInsets insets, std::unique_ptr<RenderBox> child = nullptr)
      : CoPadding(insets, std::nullopt, std::move(child)) {}
};
