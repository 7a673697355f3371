#pragma once
// The edit toolbar's fade: it fades in over 200 ms when it is shown, and afterwards brightens
// to full opacity while it is in use and dims to 30 % while it is not. Whether it is in use is
// asked again each time the mouse enters or leaves it, once the move that crossed its edge is
// through (so the line the mouse went on to counts).
#include <QObject>
#include <functional>

#include "coui/co_animation.h"

class QGraphicsOpacityEffect;
class QWidget;

class VxeEditToolFade : public QObject {
 public:
  static constexpr int kFadeMs = 200;
  static constexpr double kDimmed = 0.3;

  /// Fades `bar` in; `inUse(hovered)` tells at each later change whether it stands bright.
  VxeEditToolFade(QWidget *bar, std::function<bool(bool hovered)> inUse);
  /// The bar's opacity now.
  double opacity() const;
  bool hovered() const { return hovered_; }
  /// Brightens or dims from where the fade stands now.
  void refresh();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void apply();

  QGraphicsOpacityEffect *effect_;
  std::function<bool(bool)> inUse_;
  CoAnimation start_{kFadeMs, kFadeMs};  // 0 to 1, at the first build
  CoAnimation enter_{kFadeMs, kFadeMs};  // from 0.3 (at 0) to 1, at later changes
  CoAnimation *current_ = &start_;
  bool hovered_ = false;
};
