#pragma once
// The small buttons inside lines: an optional icon and a label in a rounded outline, with the
// gestures the inline items and trailing controls use (press, double press, long press,
// secondary press, hover).
#include <functional>
#include <optional>

#include "render/recognizers.h"
#include "vxedit/items/icon_table.h"
#include "vxedit/views/label_box.h"

/// How a button looks. `outlinedStyle` and `qnaStyle` are the two shared styles.
struct ItemButtonStyle {
  std::optional<QColor> border = QColor::fromRgba(0xFFE0E0E0);  // none: no outline
  qreal radius = 4;
  EdgeInsets padding;
  QColor text = Qt::black;
  std::optional<QColor> background;
  qreal fontSize = 14;
  int weight = QFont::Normal;
};
/// Grey 300 outline, corner radius 4.
ItemButtonStyle outlinedStyle();
/// The same with padding 4 on every side.
ItemButtonStyle qnaStyle();

struct ItemButtonSpec {
  std::optional<IconGlyph> icon;
  qreal iconSize = 15;
  qreal iconBox = 10;      // the width the icon takes in the row (it may draw wider)
  bool iconAfter = false;  // the label before the icon
  QString label;
  ItemButtonStyle style;
  qreal height = 20;
  qreal minWidth = 0;
};

class ItemButton : public RenderBox {
 public:
  explicit ItemButton(ItemButtonSpec spec);
  ~ItemButton() override;
  const ItemButtonSpec &spec() const { return spec_; }
  /// Changes the outline colour alone (the web link's hover), repainting only.
  void setBorder(std::optional<QColor> border);

  /// Called with the press's modifiers; each gesture is offered only when its callback is set.
  std::function<void(Qt::KeyboardModifiers)> onPressed;
  std::function<void()> onDoubleTap, onLongPress, onSecondaryTap, onHoverChanged;
  bool hovered() const { return hovered_; }

  void paint(QPainter &p, QPointF offset) override;
  void handleEvent(const PointerEvent &e) override;
  bool tracksHover() const override { return true; }
  std::optional<Qt::CursorShape> cursor() const override { return Qt::PointingHandCursor; }

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  QSizeF natural() const;
  void wire();
  ItemButtonSpec spec_;
  LabelBox *label_ = nullptr;
  TapRecognizer tap_;
  DoubleTapRecognizer double_;
  LongPressRecognizer long_;
  Qt::KeyboardModifiers pressModifiers_;
  bool hovered_ = false;
};
