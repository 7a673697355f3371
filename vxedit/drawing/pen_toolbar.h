#pragma once
// The pen layer's toolbar: a column of small round buttons that its placer puts at the top
// right of the editor view. Always the activation button ("Pen Toolbar"); while the layer is
// active also "Clear", the pointer-mode switch, the eraser ("Erase"), the five colours and,
// below a divider, the four widths. Its texts are not translated. Every action rebuilds the
// toolbar; activating and switching the mode also ask the placer to rebuild (`onRebuild`).
#include <functional>
#include <memory>

#include "render/render_box.h"

class PenWidgetState;

class PenToolbar : public RenderBox {
 public:
  static constexpr qreal kButton = 28, kGap = 4;
  static constexpr QRgb kIconColor = 0xFF607D8B, kButtonFill = 0xFFF7FBFF;
  inline static const QRgb kColors[] = {0xFF000000, 0xFFF44336, 0xFF4CAF50, 0xFF2196F3, 0xFFFFEB3B};

  PenToolbar(std::shared_ptr<PenWidgetState> pen, std::function<void()> onRebuild);
  /// Makes the buttons anew from the layer's state.
  void rebuild();
  /// The tooltip of each button from the top, "" for none (what the tests read).
  std::vector<QString> tooltips() const;

 protected:
  void performLayout() override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  std::shared_ptr<PenWidgetState> pen_;
  std::function<void()> onRebuild_;
  std::vector<QString> tooltips_;
};
