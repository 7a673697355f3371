#pragma once
// Small boxes the editor's controls are made of: a text in one style, a fixed opacity over a
// child, and a plain tooltip shown after the pointer rests on a box.
#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <functional>
#include <memory>

#include "cobase/clock.h"
#include "render/recognizers.h"
#include "render/render_proxy.h"

/// A text in one font and colour; wraps at the width it is given when `wrap` is set, otherwise
/// one line as wide as the text (clipped by nothing: the parent gives it room).
class LabelBox : public RenderBox {
 public:
  LabelBox(QString text, QFont font, QColor color, bool wrap = false);
  const QString &text() const { return text_; }
  QColor color() const { return color_; }
  const QFont &font() const { return font_; }
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  /// Lays the text out `width` wide into `layout` and answers its size.
  QSizeF layoutText(QTextLayout &layout, qreal width) const;
  QString text_;
  QFont font_;
  QColor color_;
  bool wrap_;
  QTextLayout layout_;
};

/// A font of `pixelSize` logical pixels (the editor sizes text in pixels) and `weight`.
QFont pixelFont(qreal pixelSize, int weight = QFont::Normal);

/// A leaf box of one size (kept inside its constraints), whatever it paints.
class FixedSizeBox : public RenderBox {
 public:
  explicit FixedSizeBox(QSizeF size) : fixed_(size) {}

 protected:
  void performLayout() override { setSize(constraints().constrain(fixed_)); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(fixed_); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? fixed_.width() : fixed_.height();
  }

 private:
  QSizeF fixed_;
};

/// Paints its child at a fixed opacity.
class OpacityBox : public RenderProxyBox {
 public:
  OpacityBox(qreal opacity, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), opacity_(opacity) {}
  qreal opacity() const { return opacity_; }
  void paint(QPainter &p, QPointF offset) override;

 private:
  qreal opacity_;
};

/// Hands each press to one long-press recogniser; the child keeps its own gestures.
class LongPressBox : public RenderProxyBox {
 public:
  LongPressBox(std::function<void()> onLong, std::unique_ptr<RenderBox> child);
  void handleEvent(const PointerEvent &e) override;

 private:
  LongPressRecognizer long_;
};

/// Shows a tooltip over its child once the pointer has rested on it for 800 ms; the text (rich
/// text allowed) is made when it opens. A press hides it.
class TooltipBox : public RenderProxyBox {
 public:
  using TextBuilder = std::function<QString()>;
  static constexpr int kWaitMs = 800;
  TooltipBox(TextBuilder text, std::unique_ptr<RenderBox> child);
  ~TooltipBox() override;
  /// The tooltip's text as it would open now.
  QString tooltipText() const { return text_ ? text_() : QString(); }
  bool tracksHover() const override { return true; }
  void handleEvent(const PointerEvent &e) override;

 protected:
  void detached() override;

 private:
  void open();
  TextBuilder text_;
  CoTimer wait_;
  QPointF at_;
};
