#pragma once
// List rows of ordinary screens and menus (Qt widgets). ConListTile reacts to taps, double taps,
// long presses, secondary clicks and hovering, with the render tree's recognisers so both worlds
// decide gestures alike (a tap waits for a possible double tap when both are asked for).
// ConCheckTile puts a check box in front of its children.
#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <optional>

#include "render/recognizers.h"

class ConListTile : public QWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<QColor> tileColor;
    std::optional<QMargins> padding;
    std::optional<QColor> hoverColor;  // none: a faint shade while any gesture is wanted
    std::function<void()> onTap, onDoubleTap, onLongPress, onSecondaryTap;
    std::function<void(QPointF)> onSecondaryTapDown;  // the press position in the row
    std::function<void(bool)> onHover;                // entered (true) or left
    QString key;                                      // the row's object name
  };
  /// The row takes `child`.
  ConListTile(QWidget *child, Props props, QWidget *parent = nullptr);
  bool isHovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override { mousePressEvent(e); }
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;

 private:
  void send(PointerKind kind, QMouseEvent *e, int pointer);
  /// Cancels the press in progress when `e` shows that its release never came here.
  void cancelLostPointer(QMouseEvent *e);
  void setHovered(bool on);
  bool wantsGestures() const;

  Props props_;
  // Destroyed in reverse: the tap goes first, so a double tap that stops waiting on its way out
  // leaves no tap behind to fire for a row that is gone.
  DoubleTapRecognizer doubleTap_;
  LongPressRecognizer longPress_;
  TapRecognizer tap_;
  int pointer_ = 0;
  bool hovered_ = false;
};

class ConCheckTile : public ConListTile {
  Q_OBJECT
 public:
  struct Props {
    QList<QWidget *> children;
    bool value = false;
    std::function<void(bool)> onChanged;  // none: the check box is disabled and taps do nothing
    bool fullWidth = true;                // take the whole width (else as wide as the content)
    std::optional<QMargins> padding;
    std::function<void(bool)> onHover;
  };
  explicit ConCheckTile(Props props, QWidget *parent = nullptr);
  /// Shows a new value (the tile does not change it by itself: onChanged asks its owner to).
  void setValue(bool v);
  bool value() const { return value_; }
  QCheckBox *checkBox() const { return box_; }

 private:
  void change();
  QCheckBox *box_;
  bool value_;
  std::function<void(bool)> onChanged_;
};
