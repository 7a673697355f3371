#pragma once
// The check box of check-list lines and of check-box items: two states, or three with an
// "in progress" state, cycling empty -> checked -> in progress -> empty as a tap changes it.
#include <functional>
#include <optional>

#include "render/recognizers.h"
#include "render/render_box.h"

/// Colours of the box (the theme's check colour fills it).
struct CheckBoxColors {
  QColor check;                 // the fill of a checked box
  std::optional<QColor> unsel;  // the border, and the fill of the third state, when given
};

class VxeCheckBox : public RenderBox {
 public:
  static constexpr qreal kSide = 13;
  static constexpr QRgb kTriBorder = 0xFF66BB6A;    // green 400
  static constexpr QRgb kPlainBorder = 0xFF42A5F5;  // blue 400
  static constexpr QRgb kTriFill = 0xFF2E7D32;      // green 800

  /// `state`: 0 empty, 1 checked, 2 in progress (shown only when `tristate`).
  VxeCheckBox(bool tristate, int state, CheckBoxColors colors);
  /// Called with the value a tap changes the box to: true checked, false empty, none in
  /// progress. Without it the box reacts to nothing.
  std::function<void(std::optional<bool>)> onChanged;

  /// The shown value: none for the third state.
  std::optional<bool> value() const;
  /// The value a tap moves to.
  std::optional<bool> nextValue() const;
  QColor borderColor() const;
  QColor fillColor() const;

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;
  std::optional<Qt::CursorShape> cursor() const override {
    return onChanged ? Qt::ArrowCursor : Qt::IBeamCursor;
  }

 protected:
  void performLayout() override { setSize(constraints().constrain({kSide + 2, kSide + 2})); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override {
    return c.constrain({kSide + 2, kSide + 2});
  }
  qreal computeIntrinsic(Intrinsic, qreal) const override { return kSide + 2; }

 private:
  bool tristate_;
  int state_;
  CheckBoxColors colors_;
  TapRecognizer tap_;
};

/// The check state a changed value gives: three states 1 for empty, 2 for checked, 0 for none
/// (so taps go 0 -> 2 -> 1 -> 0); two states 1 for checked, 0 otherwise.
int checkStateOf(bool tristate, std::optional<bool> value);
