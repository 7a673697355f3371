#pragma once
// The small red text a block shows instead of its content when it cannot be built:
// "<BROKEN GRID - ...>". With a tap callback the text responds to a tap.
#include <functional>

#include "render/recognizers.h"
#include "vxedit/views/label_box.h"

class ErrorTextWidget : public RenderProxyBox {
 public:
  /// The standard red of error texts.
  static constexpr QRgb kRed = 0xFFF44336;
  ErrorTextWidget(const QString &text, std::function<void()> onTap = nullptr,
                  std::optional<QColor> color = {});
  /// The text shown, brackets included.
  const QString &shownText() const;
  QColor color() const;
  void handleEvent(const PointerEvent &e) override;

 private:
  TapRecognizer tap_;
};
