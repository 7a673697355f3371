#pragma once
// The command buttons of the toolbars and of the side panel. A RawVxeButton is the bare button
// (an icon or a label in a 35-wide box with 1 px beside and 2 px above and below it); a
// VxeButton stands for one command and takes its colours from the toolbar theme above it. A
// button without a press handler is disabled: it draws in the disabled colour and does nothing.
#include <QAbstractButton>
#include <QFont>
#include <functional>
#include <optional>

#include "vxedit/controller/vx_action.h"
#include "vxedit/items/icon_table.h"

class RawVxeButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kBoxWidth = 35;
  explicit RawVxeButton(QWidget *parent = nullptr);

  /// An icon of `size` in `color`, or a label in `font` and `color`.
  void setIcon(IconGlyph glyph, qreal size);
  void setLabel(QString text, std::optional<QFont> font);
  /// An invalid colour (the default) draws in the palette's text colour, so the button
  /// follows a change of theme.
  void setColor(QColor c);
  /// An empty text shows no tooltip.
  void setTooltipText(const QString &text);
  void setOnPressed(std::function<void()> onPressed);
  bool hasHandler() const { return bool(onPressed_); }

  const std::optional<IconGlyph> &glyph() const { return glyph_; }
  qreal iconSize() const { return iconSize_; }
  const QString &label() const { return label_; }
  QColor color() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent *) override {
    paintIn(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
  }
  /// Paints the button with its content in `color`.
  void paintIn(QColor color);
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }

 private:
  std::optional<IconGlyph> glyph_;
  qreal iconSize_ = 20;
  QString label_;
  std::optional<QFont> font_;
  QColor color_;
  std::function<void()> onPressed_;
};

/// What a command button shows and does.
struct VxeButtonSpec {
  VxeAction action = VxeAction::confirm;
  std::optional<IconGlyph> icon;
  std::optional<qreal> size;
  std::optional<QColor> color;  // none: the toolbar theme's icon colour
  QString label;                // shown without an icon
  QString tooltip;
  std::optional<QFont> labelStyle;
  std::function<void()> onPressed;  // none: disabled
};

class VxeButton : public RawVxeButton {
  Q_OBJECT
 public:
  explicit VxeButton(VxeButtonSpec spec, QWidget *parent = nullptr);
  const VxeButtonSpec &spec() const { return spec_; }
  VxeAction action() const { return spec_.action; }
  /// The colour it draws in: the theme's disabled colour without a handler, else its own or the
  /// theme's icon colour.
  QColor resolvedColor() const;

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  VxeButtonSpec spec_;
};
