#include "vxedit/views/error_text.h"

ErrorTextWidget::ErrorTextWidget(const QString &text, std::function<void()> onTap,
                                 std::optional<QColor> color)
    : RenderProxyBox(std::make_unique<LabelBox>("<" + text + ">", pixelFont(14),
                                                color.value_or(QColor::fromRgba(kRed)), true)) {
  tap_.onTap = std::move(onTap);
  setHitBehavior(tap_.onTap ? HitBehavior::opaque : HitBehavior::deferToChild);
}

const QString &ErrorTextWidget::shownText() const {
  return static_cast<const LabelBox *>(child())->text();
}

QColor ErrorTextWidget::color() const {
  return static_cast<const LabelBox *>(child())->color();
}

void ErrorTextWidget::handleEvent(const PointerEvent &e) {
  if (e.isDown() && tap_.onTap) tap_.addPointer(e);
}
